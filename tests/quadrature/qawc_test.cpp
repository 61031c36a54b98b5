/*
 * Checks the Cauchy principal value of f(x) / (x - c) over [a, b] at three levels: the single rule
 * qc25c, the bisecting qawce with storage from the caller, and qawc, which takes no storage. Two
 * wrappers gather the output arguments into an Outcome, and qawce also fills a Workspace that the
 * test can inspect after the call. Expected values come from logarithms in closed form for a
 * constant integrand, or from reference::principal_value in double precision. The evaluation
 * counts matter as much as the values, because they show which rule ran on each piece.
 */
#include "quadrature/qawc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "weighted_reference.hpp"

namespace {

using quadrature::qawc;
using quadrature::qawce;
using quadrature::qc25c;

// Sizes the Workspace arrays, so a lim passed to run_qawce together with a Workspace must not
// exceed it.
constexpr int limit = 500;

// Holds the subintervals left by qawce: piece k runs from alist[k] to blist[k], and the first last
// entries are in use. The tests assume no left-to-right order among them.
struct Workspace {
  std::array<float, limit> alist{}, blist{}, rlist{}, elist{};
  std::array<int, limit> iord{};
  int last = 0;
};

struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  // Starts at -1, a code no test expects, so a call that leaves ier unwritten cannot pass for
  // success.
  int ier = -1;
};

template <class F>
Outcome run_qawc(F&& f, float a, float b, float c, float epsabs, float epsrel) {
  Outcome o;
  qawc(f, a, b, c, epsabs, epsrel, o.result, o.abserr, o.neval, o.ier);
  return o;
}

// lim is separate from the array size, so a test can stop the bisection after one or two pieces
// while the arrays keep their full length.
template <class F>
Outcome run_qawce(F&& f, float a, float b, float c, float epsabs, float epsrel, int lim,
                  Workspace& w) {
  Outcome o;
  qawce(f, a, b, c, epsabs, epsrel, lim, o.result, o.abserr, o.neval, o.ier, w.alist, w.blist,
        w.rlist, w.elist, w.iord, w.last);
  return o;
}

// With f = 1 the principal value is log|(b - c) / (a - c)|, for example log(1.5 / 0.5) = log 3 on
// [0, 2] with c = 0.5.
float one(float) { return 1.0f; }

// ---------------------------------------------------------------------------
// qc25c

TEST(Qc25c, PoleWellOutsideUsesTheFifteenPointRule) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  float result = 0.0f;
  float abserr = 0.0f;
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int krul = 1;
  int neval = 0;
  // cc = (2 * 2 - 1 - 0) / 1 = 3.
  qc25c(f, 0.0f, 1.0f, 2.0f, result, abserr, krul, neval);
  EXPECT_EQ(neval, 15);
  EXPECT_EQ(calls, 15);
  EXPECT_EQ(krul, 0);  // estimate not capped
  EXPECT_NEAR(result, std::log(0.5), 1e-6);
}

TEST(Qc25c, PoleInsideUsesTheClenshawCurtisRule) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  float result = 0.0f;
  // Starts well above the bound checked below, so an estimate left unwritten fails the test.
  float abserr = 1.0f;
  int krul = 1;
  int neval = 0;
  // Here cc = (2 * 0.5 - 2 - 0) / 2 = -0.5, so the pole is inside the range.
  qc25c(f, 0.0f, 2.0f, 0.5f, result, abserr, krul, neval);
  EXPECT_EQ(neval, 25);
  EXPECT_EQ(calls, 25);
  EXPECT_EQ(krul, 1);
  EXPECT_NEAR(result, std::log(3.0), 1e-6);
  EXPECT_LT(abserr, 1e-6f);
}

TEST(Qc25c, ModifiedMomentsIntegratePolynomialsExactly) {
  // For a polynomial of degree <= 12 both series are exact and agree.
  const auto f = [](float x) { return 1.0f + x * (2.0f - x * x * x); };
  // The last two poles lie outside [0, 1], but cc is 1.08 and -1.08, still within the 1.1 that
  // selects the 25-point rule.
  for (float c : {0.1f, 0.5f, 0.93f, 1.04f, -0.04f}) {
    const double exact = reference::principal_value(
        [](double x) { return 1.0 + x * (2.0 - x * x * x); }, 0.0, 1.0, c);
    float result = 0.0f;
    float abserr = 0.0f;
    int krul = 1;
    int neval = 0;
    qc25c(f, 0.0f, 1.0f, c, result, abserr, krul, neval);
    EXPECT_EQ(neval, 25) << c;
    // The tolerance is absolute while the exact value is below 1 in size and relative above it, so
    // a value near 0 does not demand an impossible match.
    EXPECT_NEAR(result, exact, 3e-6 * std::max(1.0, std::abs(exact))) << c;
    EXPECT_LT(abserr, 1e-5f) << c;
  }
}

TEST(Qc25c, PoleRoundingOntoAnEndStaysFinite) {
  // The pole lies so close to an end that cc rounds onto it (cc = -1 or 1
  // exactly), where log|(1 - cc) / (1 + cc)| would be infinite. The
  // principal value of 1/(x - c) is log((b - c) / (c - a)).
  const struct {
    float a, b, c;
  } cases[] = {{0.0f, 1.0f, 1e-30f}, {-1e6f, 1.0f, std::nextafter(1.0f, 0.0f)}};
  for (const auto& pc : cases) {
    float result = 0.0f;
    float abserr = 0.0f;
    int krul = 1;
    int neval = 0;
    qc25c(one, pc.a, pc.b, pc.c, result, abserr, krul, neval);
    // The exact values are about 69.1 and -30.5. They are finite because the distances to the ends
    // are taken directly, without going through the rounded cc.
    const double exact =
        std::log((static_cast<double>(pc.b) - pc.c) / (pc.c - static_cast<double>(pc.a)));
    EXPECT_EQ(neval, 25);
    EXPECT_NEAR(result, exact, 1e-5 * std::abs(exact)) << pc.c;
  }
}

// ---------------------------------------------------------------------------
// qawc / qawce: documented behaviour

TEST(Qawc, LogThreeForTheConstantOnZeroTwoWithPoleAtOneHalf) {
  const Outcome o = run_qawc(one, 0.0f, 2.0f, 0.5f, 0.0f, 1e-3f);
  EXPECT_EQ(o.ier, 0);
  // 25 calls mean that the first rule was accepted without bisection.
  EXPECT_EQ(o.neval, 25);
  EXPECT_NEAR(o.result, 1.0986123f, 2e-6);
  EXPECT_LT(o.abserr, 1e-6f);
}

TEST(Qawc, PrincipalValueOfOneOverXOnSymmetricRangeIsZero) {
  // The result 0 is never accepted after the first rule (the estimate must
  // be below 1% of |result|); the halves [-1, 0.5] and [0.5, 1] meet an
  // absolute request above their roundoff floor.
  const Outcome o = run_qawc(one, -1.0f, 1.0f, 0.0f, 1e-5f, 1e-3f);
  EXPECT_EQ(o.ier, 0);
  // The midpoint 0 is the pole, so the split moves to 0.5. The whole range and [-1, 0.5] contain
  // the pole and cost 25 calls each; on [0.5, 1] cc = (0 - 1.5) / 0.5 = -3, which costs 15.
  EXPECT_EQ(o.neval, 25 + 25 + 15);
  EXPECT_NEAR(o.result, 0.0, 1e-5);
}

TEST(Qawc, PoleFarOutsideIsAcceptedAfterTheFifteenPointRule) {
  const Outcome o = run_qawc(one, 0.0f, 1.0f, 2.0f, 0.0f, 1e-3f);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.neval, 15);
  EXPECT_NEAR(o.result, std::log(0.5), 1e-6);
}

TEST(Qawc, InvalidInputComputesNothing) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  const struct {
    // The cases put the pole on a, on b and on the start of a reversed range, then make both
    // tolerances negative.
    float a, b, c, epsabs, epsrel;
  } cases[] = {{0.0f, 1.0f, 0.0f, 0.0f, 1e-3f},
               {0.0f, 1.0f, 1.0f, 0.0f, 1e-3f},
               {2.0f, -1.0f, 2.0f, 0.0f, 1e-3f},
               {0.0f, 1.0f, 0.5f, -1.0f, -1.0f}};
  for (const auto& c : cases) {
    const Outcome o = run_qawc(f, c.a, c.b, c.c, c.epsabs, c.epsrel);
    EXPECT_EQ(o.ier, 6);
    EXPECT_EQ(o.result, 0.0f);
    EXPECT_EQ(o.abserr, 0.0f);
    EXPECT_EQ(o.neval, 0);
  }
  // The counter runs across all the cases, so a single evaluation in one of them fails here.
  EXPECT_EQ(calls, 0);
}

TEST(Qawc, ZeroLengthRangeGivesZero) {
  // The pole is kept at 2, away from the range, because a pole equal to an end is invalid input
  // and would give code 6 instead.
  const Outcome o = run_qawc(one, 1.0f, 1.0f, 2.0f, 0.0f, 1e-3f);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.result, 0.0f);
  EXPECT_EQ(o.abserr, 0.0f);
}

// Rejection takes two negative tolerances; with one negative, the other still sets the accuracy.
TEST(Qawc, OneNegativeToleranceIsAccepted) {
  const Outcome rel = run_qawc(one, 0.0f, 2.0f, 0.5f, -1.0f, 1e-3f);
  EXPECT_EQ(rel.ier, 0);
  const Outcome abs = run_qawc(one, 0.0f, 2.0f, 0.5f, 1e-3f, -1.0f);
  EXPECT_EQ(abs.ier, 0);
}

TEST(Qawc, ReversedRangeNegatesTheResult) {
  const auto f = [](float x) { return quadrature::exp(x); };
  const Outcome fwd = run_qawc(f, 0.0f, 1.0f, 0.3f, 0.0f, 1e-5f);
  const Outcome bwd = run_qawc(f, 1.0f, 0.0f, 0.3f, 0.0f, 1e-5f);
  ASSERT_EQ(fwd.ier, 0);
  EXPECT_EQ(bwd.ier, 0);
  // Exact equality holds only if both directions bisect the same pieces and add them up alike, so
  // a change that treats a and b differently shows up here.
  EXPECT_EQ(bwd.result, -fwd.result);
  EXPECT_EQ(bwd.abserr, fwd.abserr);
  EXPECT_EQ(bwd.neval, fwd.neval);
}

TEST(Qawce, LimitOneStopsAfterOneRuleWhateverTheAccuracy) {
  Workspace w;
  const Outcome o = run_qawce(one, 0.0f, 2.0f, 0.5f, 0.0f, 1e-3f, 1, w);
  // The same integral returns code 0 through qawc after the same 25 calls; here the limit of one
  // piece takes precedence over the accuracy reached.
  EXPECT_EQ(o.ier, 1);
  EXPECT_EQ(o.neval, 25);
  EXPECT_EQ(w.last, 1);
  EXPECT_NEAR(o.result, std::log(3.0), 2e-6);
}

TEST(Qawce, SplitPointIsMovedAwayFromThePole) {
  const auto f = [](float x) { return quadrature::exp(x); };
  // The rule on each piece is Clenshaw-Curtis (25 calls) where the pole is
  // within 1.1 half-lengths of the centre, 15-point otherwise.
  const struct {
    // A pole at or left of the midpoint moves the split to (c + b) / 2, one right of it to (a + c)
    // / 2: 0.25 gives 0.625 and 0.75 gives 0.375. A pole outside leaves the midpoint 0.5. The
    // counts include the first rule: 25 + 25 + 15 = 65 with the pole inside, 3 * 15 = 45 for c =
    // 1.5.
    float c, split;
    int neval;
  } cases[] = {{0.25f, 0.625f, 65}, {0.75f, 0.375f, 65}, {0.5f, 0.75f, 65}, {1.5f, 0.5f, 45}};
  for (const auto& c : cases) {
    Workspace w;
    // Zero tolerances keep the first rule from being accepted, and a limit of 2 then allows
    // exactly one bisection.
    const Outcome o = run_qawce(f, 0.0f, 1.0f, c.c, 0.0f, 0.0f, 2, w);
    EXPECT_EQ(o.ier, 1);
    ASSERT_EQ(w.last, 2);
    // The smaller right end and the larger left end are both the split point, whichever piece is
    // stored first.
    EXPECT_EQ(std::min(w.blist[0], w.blist[1]), c.split) << "c = " << c.c;
    EXPECT_EQ(std::max(w.alist[0], w.alist[1]), c.split) << "c = " << c.c;
    EXPECT_EQ(std::min(w.alist[0], w.alist[1]), 0.0f);
    EXPECT_EQ(std::max(w.blist[0], w.blist[1]), 1.0f);
    EXPECT_EQ(o.neval, c.neval) << "c = " << c.c;
  }
}

TEST(Qawce, ZeroToleranceNeverAcceptsTheFirstRule) {
  Workspace w;
  const auto f = [](float x) { return quadrature::exp(x); };
  const Outcome o = run_qawce(f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 20, w);
  EXPECT_GT(w.last, 1);
  // How a zero request ends is left open: at the limit, with code 2 or 3, or with an error
  // estimate of exactly 0. It must not be taken for invalid input.
  EXPECT_TRUE(o.ier == 1 || o.ier == 2 || o.ier == 3 || o.abserr == 0.0f) << o.ier;
  EXPECT_NE(o.ier, 6);
}

TEST(Qawce, SubdivisionNeverPutsThePoleOnAnEnd) {
  // A peak of width 0.01 next to the pole makes the bisection close in on
  // it.
  const float c = 0.3f;
  const auto peak = [](double x) { return 1.0 / ((x - 0.31) * (x - 0.31) + 1e-4); };
  // The peak is defined in double so that the reference integrates the same function without the
  // rounding of the float version.
  const auto f = [&](float x) { return static_cast<float>(peak(x)); };
  Workspace w;
  const Outcome o = run_qawce(f, 0.0f, 1.0f, c, 0.0f, 1e-4f, limit, w);
  // Requires more than ten pieces, so that the check of the ends below covers a bisection that
  // really went deep.
  ASSERT_GT(w.last, 10);
  for (int k = 0; k < w.last; ++k) {
    EXPECT_NE(w.alist[k], c) << k;
    EXPECT_NE(w.blist[k], c) << k;
  }
  const double exact = reference::principal_value(peak, 0.0, 1.0, c, 2000);
  EXPECT_EQ(o.ier, 0);
  EXPECT_NEAR(o.result, exact, 1e-4 * std::abs(exact));
}

// ---------------------------------------------------------------------------
// Accuracy over a table of principal values

struct PvCase {
  std::string name;
  // A plain function pointer suffices because the integrands in the table are lambdas without
  // captures.
  double (*f)(double);
  float a, b, c, epsabs, epsrel;
};

TEST(Qawc, AccuracyTable) {
  const auto expx = [](double x) { return std::exp(x); };
  const auto cosx = [](double x) { return std::cos(x); };
  const auto runge = [](double x) { return 1.0 / (1.0 + 25.0 * x * x); };
  const auto peak = [](double x) { return 1.0 / (x * x + 0.01); };
  const auto root = [](double x) { return std::sqrt(x + 1.0); };
  const auto cubic = [](double x) { return x * x * x - 2.0 * x + 0.5; };
  const std::vector<PvCase> cases = {
      {"exp middle", expx, 0.0f, 1.0f, 0.5f, 0.0f, 1e-5f},
      {"exp off-centre", expx, 0.0f, 1.0f, 0.3f, 0.0f, 1e-5f},
      {"exp near left end", expx, 0.0f, 1.0f, 1e-3f, 0.0f, 1e-5f},
      {"exp near right end", expx, 0.0f, 1.0f, 0.999f, 0.0f, 1e-5f},
      {"exp very near left end", expx, 0.0f, 1.0f, 1e-6f, 0.0f, 1e-5f},
      {"exp very near right end", expx, -1.0f, 1.0f, 0.99999f, 0.0f, 1e-5f},
      {"cos on [0, pi]", cosx, 0.0f, 3.1415927f, 1.0f, 0.0f, 1e-4f},
      {"cos near end", cosx, 0.0f, 3.1415927f, 3.14f, 0.0f, 1e-4f},
      {"runge", runge, -1.0f, 1.0f, 0.2f, 0.0f, 1e-4f},
      {"peak", peak, -1.0f, 1.0f, 0.3f, 0.0f, 1e-4f},
      {"peak absolute", peak, -1.0f, 1.0f, -0.05f, 1e-3f, 0.0f},
      {"root pole outside", root, 0.0f, 3.0f, -0.5f, 0.0f, 1e-5f},
      {"root pole just outside", root, 0.0f, 3.0f, 3.05f, 0.0f, 1e-5f},
      {"cubic", cubic, -2.0f, 3.0f, 1.7f, 0.0f, 1e-5f},
      {"wide range", expx, -5.0f, 5.0f, 2.5f, 0.0f, 1e-4f},
  };
  for (const PvCase& pc : cases) {
    const auto f = [&pc](float x) { return static_cast<float>(pc.f(x)); };
    const Outcome o = run_qawc(f, pc.a, pc.b, pc.c, pc.epsabs, pc.epsrel);
    const double exact = reference::principal_value(pc.f, pc.a, pc.b, pc.c, 200);
    // The larger of the two requests applies: "peak absolute" has epsrel 0 and is held to 1e-3.
    const double tol = std::max<double>(pc.epsabs, pc.epsrel * std::abs(exact));
    EXPECT_EQ(o.ier, 0) << pc.name;
    if (o.ier == 0) {
      // The small relative term allows for rounding in the float result on top of the requested
      // accuracy.
      EXPECT_NEAR(o.result, exact, tol + 2e-7 * std::abs(exact)) << pc.name;
    }
  }
}

}  // namespace

// An integrand that returns NaN leaves the error sum NaN, which is never
// within the bound: the bisection must still end at the limit (ier 1 or 3)
// and never use more subintervals than the workspace holds.
TEST(Qawce, NotANumberIntegrandEndsAtTheLimit) {
  // Hides the file-wide limit of 500 within this test.
  constexpr int limit = 20;
  // Exactly `limit` elements on the heap, so a sanitizer sees any step past.
  std::vector<float> alist(limit), blist(limit), rlist(limit), elist(limit);
  std::vector<int> iord(limit);
  float result = 0.0f, abserr = 0.0f;
  int neval = 0, ier = 0, last = 0;
  quadrature::qawce([](float) { return std::numeric_limits<float>::quiet_NaN(); }, 0.0f, 1.0f, 0.5f,
                    0.0f, 1.0e-3f, limit, result, abserr, neval, ier, alist, blist, rlist, elist,
                    iord, last);
  EXPECT_TRUE(ier == 1 || ier == 3) << ier;
  // last counts the pieces in use, so a value above limit would mean entries beyond the vectors.
  EXPECT_LE(last, limit);
}
