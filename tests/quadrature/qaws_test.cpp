/*
 * Checks adaptive integration of f(x) (x - a)^alfa (b - x)^beta, optionally times logarithms that
 * are singular at the ends. The modified Chebyshev moments from qmomo are tested first, against
 * integrals worked out in double precision, and then qawse and qaws, which are compared with
 * closed forms or with the reference quadrature. Small wrappers gather the many output arguments
 * into structs whose starting values show whether a call wrote them. Each test builds its own
 * moments and workspace, so no test depends on another having run.
 */
#include "quadrature/qaws.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "weighted_reference.hpp"

namespace {

using quadrature::qaws;
using quadrature::qawse;
using quadrature::qmomo;

// Serves both as the capacity of the workspace arrays and as the usual subdivision limit. A lim
// passed to run_qawse must not exceed it, or the arrays would be too short for the subintervals.
constexpr int limit = 500;

// One entry per Chebyshev degree 0 to 24: ri and rj hold the left and right moments of the plain
// power weight, rg and rh the same with the logarithm.
struct Moments {
  std::array<float, 25> ri{}, rj{}, rg{}, rh{};
};

// The logarithmic arrays are filled with a chosen value before the call, so a caller can tell
// afterwards which of them qmomo wrote. ri and rj need no such mark because the tests expect them
// for every integr.
Moments moments(float alfa, float beta, int integr, float fill = 0.0f) {
  Moments m;
  m.rg.fill(fill);
  m.rh.fill(fill);
  qmomo(alfa, beta, m.ri, m.rj, m.rg, m.rh, integr);
  return m;
}

// Integral over [-1, 1] of (1 + t)^gamma T_k(t), times log((1 + t) / 2) when
// with_log: with 1 + t = 2 v^(1 / (gamma + 1)) it is 2^(gamma+1) / (gamma+1)
// times the integral over [0, 1] of T_k(2 v^(1/(gamma+1)) - 1), and
// log((1 + t) / 2) = log(v) / (gamma + 1).
double left_moment(double gamma, int k, bool with_log) {
  // gamma must be above -1, otherwise g1 is not positive and the integral diverges. For gamma =
  // -0.5, g1 is 0.5 and the factor below is sqrt(2) / 0.5 = 2.828, which is already the whole
  // moment for k = 0 without the logarithm, since T_0 = 1.
  const double g1 = gamma + 1.0;
  const auto g = [&](double v) {
    const double t = 2.0 * std::pow(v, 1.0 / g1) - 1.0;
    return reference::chebyshev_t(k, t) * (with_log ? std::log(v) / g1 : 1.0);
  };
  return std::pow(2.0, g1) / g1 * reference::graded(g, 0.0, 1.0);
}

// The same for (1 - t)^gamma, mapped from the other end.
double right_moment(double gamma, int k, bool with_log) {
  // Here 1 - t = 2 v^(1/g1), so v = 0 falls on the singular end t = 1 and log((1 - t) / 2) is
  // again log(v) / g1. That is why only the formula for t differs from left_moment.
  const double g1 = gamma + 1.0;
  const auto g = [&](double v) {
    const double t = 1.0 - 2.0 * std::pow(v, 1.0 / g1);
    return reference::chebyshev_t(k, t) * (with_log ? std::log(v) / g1 : 1.0);
  };
  return std::pow(2.0, g1) / g1 * reference::graded(g, 0.0, 1.0);
}

// ier starts at -1 so that a routine which never sets it cannot pass for a success, which is ier =
// 0.
struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  int ier = -1;
};

// Owned by the test rather than the wrapper, so the subinterval lists can be examined after the
// call. last starts at -1, which makes a reported count of 0 distinguishable from an untouched
// one.
struct Workspace {
  std::array<float, limit> alist{}, blist{}, rlist{}, elist{};
  std::array<int, limit> iord{};
  int last = -1;
};

template <class F>
Outcome run_qawse(F&& f, float a, float b, float alfa, float beta, int integr, float epsabs,
                  float epsrel, int lim, Workspace& w) {
  Outcome o;
  qawse(f, a, b, alfa, beta, integr, epsabs, epsrel, lim, o.result, o.abserr, o.neval, o.ier,
        w.alist, w.blist, w.rlist, w.elist, w.iord, w.last);
  return o;
}

template <class F>
Outcome run_qaws(F&& f, float a, float b, float alfa, float beta, int integr, float epsabs,
                 float epsrel) {
  // No lists are passed here, so tests that examine the subdivision or choose its limit have to go
  // through run_qawse.
  Outcome o;
  qaws(f, a, b, alfa, beta, integr, epsabs, epsrel, o.result, o.abserr, o.neval, o.ier);
  return o;
}

float one(float) { return 1.0f; }

// ---------------------------------------------------------------------------
// qmomo

TEST(Qmomo, MomentsAgreeWithTheirDefiningIntegrals) {
  // The exponents cover one-sided singularities, two smooth weights, and values close to -1, where
  // the first moment becomes very large.
  const struct {
    float alfa, beta;
  } cases[] = {{-0.5f, 0.0f}, {0.0f, -0.5f}, {0.7f, 1.5f}, {-0.9f, 2.5f}, {-0.999f, -0.25f}};
  for (const auto& c : cases) {
    // integr 4 is the kind that needs both logarithmic sets, so all four arrays can be checked
    // from one call.
    const Moments m = moments(c.alfa, c.beta, 4);
    // Errors of a forward recurrence grow with k in proportion to the size
    // of the first moments.
    const double si = std::abs(left_moment(c.alfa, 0, false));
    const double sj = std::abs(right_moment(c.beta, 0, false));
    const double sg = std::abs(left_moment(c.alfa, 0, true));
    const double sh = std::abs(right_moment(c.beta, 0, true));
    // The first term allows for the error carried up from degree 0, the second for relative
    // rounding. With alfa = -0.9 the first moment is 2^0.1 / 0.1 = 10.7, so the first term alone
    // allows about 5.4e-6 at every k, even where the moment itself is small.
    const auto tol = [](double scale, double v) { return 5e-7 * scale + 2e-6 * std::abs(v); };
    for (int k = 0; k < 25; ++k) {
      const double ri = left_moment(c.alfa, k, false);
      const double rj = right_moment(c.beta, k, false);
      const double rg = left_moment(c.alfa, k, true);
      const double rh = right_moment(c.beta, k, true);
      EXPECT_NEAR(m.ri[k], ri, tol(si, ri)) << "alfa " << c.alfa << " k " << k;
      EXPECT_NEAR(m.rj[k], rj, tol(sj, rj)) << "beta " << c.beta << " k " << k;
      EXPECT_NEAR(m.rg[k], rg, tol(sg, rg)) << "alfa " << c.alfa << " k " << k;
      EXPECT_NEAR(m.rh[k], rh, tol(sh, rh)) << "beta " << c.beta << " k " << k;
    }
  }
}

TEST(Qmomo, ZeroExponentGivesThePlainChebyshevIntegrals) {
  // Integral of T_k over [-1, 1]: 2 / (1 - k^2) for even k, 0 for odd k.
  const Moments m = moments(0.0f, 0.0f, 1);
  EXPECT_FLOAT_EQ(m.ri[0], 2.0f);
  EXPECT_EQ(m.ri[1], 0.0f);
  for (int k = 0; k < 25; ++k) {
    // The odd branch also keeps k = 1 away from the division by 1 - k^2 = 0. For k = 2 the value
    // is 2 / (1 - 4) = -0.667.
    const double exact = k % 2 == 1 ? 0.0 : 2.0 / (1.0 - k * k);
    EXPECT_NEAR(m.ri[k], exact, 1e-6) << k;
    EXPECT_NEAR(m.rj[k], exact, 1e-6) << k;
  }
}

TEST(Qmomo, EqualExponentsMirrorEachOther) {
  for (float g : {-0.5f, 0.3f, 1.7f}) {
    const Moments m = moments(g, g, 4);
    for (int k = 0; k < 25; ++k) {
      // Replacing t by -t swaps the two weights, and T_k(-t) = (-1)^k T_k(t), so only odd degrees
      // change sign. The comparisons are exact: right-hand moments that were rounded separately
      // from the left-hand ones could fail here.
      const float sign = k % 2 == 0 ? 1.0f : -1.0f;
      EXPECT_EQ(m.rj[k], sign * m.ri[k]) << k;
      EXPECT_EQ(m.rh[k], sign * m.rg[k]) << k;
    }
  }
}

TEST(Qmomo, OnlyTheLogarithmicMomentsThatAreNeededAreFormed) {
  // A marker far from any moment of these weights, so an entry still equal to it was not written.
  // The log arrays should be written for integr 2 on the left only, for 3 on the right only, and
  // for 1 on neither side.
  const float unset = 12345.0f;
  const Moments m1 = moments(0.5f, 0.5f, 1, unset);
  const Moments m2 = moments(0.5f, 0.5f, 2, unset);
  const Moments m3 = moments(0.5f, 0.5f, 3, unset);
  for (int k = 0; k < 25; ++k) {
    EXPECT_EQ(m1.rg[k], unset);
    EXPECT_EQ(m1.rh[k], unset);
    EXPECT_NE(m2.rg[k], unset);
    EXPECT_EQ(m2.rh[k], unset);
    EXPECT_EQ(m3.rg[k], unset);
    EXPECT_NE(m3.rh[k], unset);
  }
}

// ---------------------------------------------------------------------------
// qawse / qaws: documented behaviour

TEST(Qawse, InvalidInputComputesNothing) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  // Each row breaks one requirement: a < b, alfa and beta strictly above -1, integr from 1 to 4, a
  // usable tolerance, and a limit of at least 2, because the first step already makes two
  // subintervals.
  const struct {
    float a, b, alfa, beta;
    int integr;
    float epsabs, epsrel;
    int lim;
  } cases[] = {
      {1.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, 1e-3f, limit},
      {1.0f, 0.0f, 0.0f, 0.0f, 1, 0.0f, 1e-3f, limit},
      {0.0f, 1.0f, -1.0f, 0.0f, 1, 0.0f, 1e-3f, limit},
      {0.0f, 1.0f, 0.0f, -1.0f, 1, 0.0f, 1e-3f, limit},
      {0.0f, 1.0f, -1.5f, 0.0f, 1, 0.0f, 1e-3f, limit},
      {0.0f, 1.0f, 0.0f, 0.0f, 0, 0.0f, 1e-3f, limit},
      {0.0f, 1.0f, 0.0f, 0.0f, 5, 0.0f, 1e-3f, limit},
      {0.0f, 1.0f, 0.0f, 0.0f, 1, -1.0f, -1.0f, limit},
      {0.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, 1e-3f, 1},
  };
  for (const auto& c : cases) {
    Workspace w;
    const Outcome o =
        run_qawse(f, c.a, c.b, c.alfa, c.beta, c.integr, c.epsabs, c.epsrel, c.lim, w);
    EXPECT_EQ(o.ier, 6);
    EXPECT_EQ(o.result, 0.0f);
    EXPECT_EQ(o.abserr, 0.0f);
    EXPECT_EQ(o.neval, 0);
    EXPECT_EQ(w.last, 0);
  }
  // Checked after the loop, so it covers all rows: the arguments must be rejected before the
  // integrand is evaluated even once.
  EXPECT_EQ(calls, 0);
}

TEST(Qaws, ExponentJustAboveMinusOneIsAccepted) {
  // Integral of x^(-0.999) over [0, 1] = 1000.
  const Outcome o = run_qaws(one, 0.0f, 1.0f, -0.999f, 0.0f, 1, 0.0f, 1e-4f);
  EXPECT_EQ(o.ier, 0);
  // The tolerance of 0.1 leaves room for the rounding of the exponent. -0.999f can be off by 3e-8,
  // which is 3e-5 of alfa + 1 = 0.001 and shifts the integral by up to 0.03.
  EXPECT_NEAR(o.result, 1.0 / (1.0 - 0.999), 1e-4 * 1000.0);
}

TEST(Qawse, LimitTwoStopsAfterTheTwoHalves) {
  // Halves touching a singular end take the 25-point rule, the others the
  // 15-point rule.
  const auto f = [](float x) { return quadrature::exp(x); };
  // An end counts as singular if its exponent is nonzero or its logarithm is present. With both
  // exponents 0, integr 3 has a logarithm on the right only, giving 15 + 25 = 40, while integr 4
  // has one at each end, giving 25 + 25 = 50.
  const struct {
    float alfa, beta;
    int integr, neval;
  } cases[] = {{-0.5f, 0.5f, 1, 50}, {-0.5f, 0.0f, 1, 40}, {0.0f, 0.0f, 3, 40},
               {0.0f, 0.0f, 1, 30},  {0.0f, 0.0f, 4, 50},  {0.0f, 0.3f, 2, 50}};
  for (const auto& c : cases) {
    Workspace w;
    const Outcome o = run_qawse(f, 0.0f, 1.0f, c.alfa, c.beta, c.integr, 0.0f, 1e-3f, 2, w);
    // Expected in every row, even the smooth one with plain weight: reaching the limit of two is
    // reported as such.
    EXPECT_EQ(o.ier, 1);
    EXPECT_EQ(o.neval, c.neval) << c.alfa << " " << c.beta << " " << c.integr;
    EXPECT_EQ(w.last, 2);
  }
}

TEST(Qaws, InverseSquareRootAtTheLeftEnd) {
  // f = 1, w = x^(-1/2) on [0, 1]: the left half is integrated exactly by
  // the moments, the right half by the 15-point rule.
  const Outcome o = run_qaws(one, 0.0f, 1.0f, -0.5f, 0.0f, 1, 0.0f, 1e-4f);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.neval, 40);
  EXPECT_NEAR(o.result, 2.0, 2e-4);
}

TEST(Qaws, NoSingularityMeansTheFifteenPointRuleThroughout) {
  const auto f = [](float x) { return 1.0f / (1.0f + 100.0f * x * x); };
  const Outcome o = run_qaws(f, -1.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, 1e-5f);
  EXPECT_EQ(o.ier, 0);
  // Every step evaluates two halves at 15 points each, so the count is a multiple of 30. Exceeding
  // 30 proves that the peak at 0 forced at least one bisection after the initial split.
  EXPECT_EQ(o.neval % 30, 0);
  EXPECT_GT(o.neval, 30);
  const double exact = 2.0 * std::atan(10.0) / 10.0;
  EXPECT_NEAR(o.result, exact, 1e-5 * exact);
}

TEST(Qawse, ListDescribesASubdivisionOfTheRange) {
  const auto f = [](float x) { return quadrature::cos(20.0f * x); };
  Workspace w;
  const Outcome o = run_qawse(f, 0.0f, 2.0f, -0.3f, 0.4f, 4, 0.0f, 1e-5f, limit, w);
  EXPECT_EQ(o.ier, 0);
  ASSERT_GT(w.last, 2);
  // Accumulated in double so that the check does not add single-precision rounding of its own.
  double length = 0.0;
  double sum = 0.0;
  for (int k = 0; k < w.last; ++k) {
    EXPECT_LT(w.alist[k], w.blist[k]);
    length += static_cast<double>(w.blist[k]) - w.alist[k];
    sum += w.rlist[k];
  }
  EXPECT_NEAR(length, 2.0, 1e-6);
  EXPECT_NEAR(o.result, sum, 1e-6 * std::abs(sum) + 1e-7);
  // iord lists the subintervals by decreasing error.
  for (int k = 1; k < std::min(w.last, 10); ++k) {
    EXPECT_GE(w.elist[w.iord[k - 1]], w.elist[w.iord[k]]) << k;
  }
}

// ---------------------------------------------------------------------------
// Accuracy table

struct WeightCase {
  std::string name;
  // A plain function pointer, so only lambdas without captures can be stored here.
  double (*f)(double);
  float a, b, alfa, beta;
  // 1 is the power weight alone, 2 adds log(x - a), 3 adds log(b - x), and 4 adds both.
  int integr;
  float epsabs, epsrel;
};

TEST(Qaws, AccuracyTable) {
  const auto unit = [](double) { return 1.0; };
  const auto expx = [](double x) { return std::exp(x); };
  const auto lorentz = [](double x) { return 1.0 / (1.0 + x * x); };
  const auto wave = [](double x) { return std::cos(3.0 * x); };
  std::vector<WeightCase> cases;
  // Pairs of alfa and beta. Combined with four weight kinds and four integrands they give 64
  // cases.
  const float exponents[][2] = {{-0.5f, -0.5f}, {0.0f, -0.75f}, {0.6f, 0.0f}, {-0.9f, 1.5f}};
  for (int integr = 1; integr <= 4; ++integr) {
    for (const auto& e : exponents) {
      cases.push_back({"unit", unit, 0.0f, 1.0f, e[0], e[1], integr, 0.0f, 1e-5f});
      cases.push_back({"exp", expx, -1.0f, 2.0f, e[0], e[1], integr, 0.0f, 1e-5f});
      cases.push_back({"lorentz", lorentz, 1.0f, 5.0f, e[0], e[1], integr, 0.0f, 1e-4f});
      cases.push_back({"wave", wave, 0.0f, 4.0f, e[0], e[1], integr, 2e-4f, 0.0f});
    }
  }
  for (const WeightCase& wc : cases) {
    const auto f = [&wc](float x) { return static_cast<float>(wc.f(x)); };
    const Outcome o = run_qaws(f, wc.a, wc.b, wc.alfa, wc.beta, wc.integr, wc.epsabs, wc.epsrel);
    // The float exponents are passed on as stored, so the reference integrates the same rounded
    // weight as qaws, which matters most near -1.
    const double exact =
        reference::endpoint_weighted(wc.f, wc.a, wc.b, wc.alfa, wc.beta, wc.integr);
    // The looser of the two requests applies. For the wave cases epsrel is 0, so this is 2e-4
    // whatever the size of the integral.
    const double tol = std::max<double>(wc.epsabs, wc.epsrel * std::abs(exact));
    const std::string label = wc.name + " integr " + std::to_string(wc.integr) + " alfa " +
                              std::to_string(wc.alfa) + " beta " + std::to_string(wc.beta);
    EXPECT_EQ(o.ier, 0) << label;
    if (o.ier == 0) {
      EXPECT_NEAR(o.result, exact, tol + 2e-7 * std::abs(exact)) << label;
    }
  }
}

TEST(Qaws, ReferenceAgreesWithTheBetaFunction) {
  // Guards the test's own reference: the integral of x^alfa (1 - x)^beta
  // over [0, 1] is B(alfa + 1, beta + 1).
  for (double alfa : {-0.5, 0.6, -0.9}) {
    for (double beta : {-0.75, 0.0, 1.5}) {
      // For alfa = -0.5 and beta = 0 this is 1.7725 * 1 / 0.8862 = 2. The smallest argument of the
      // last gamma function is -0.9 - 0.75 + 2 = 0.35, so all arguments stay positive.
      const double beta_fn =
          std::tgamma(alfa + 1.0) * std::tgamma(beta + 1.0) / std::tgamma(alfa + beta + 2.0);
      EXPECT_NEAR(reference::endpoint_weighted([](double) { return 1.0; }, 0.0, 1.0, alfa, beta, 1),
                  beta_fn, 1e-12 * beta_fn);
      const Outcome o = run_qaws(one, 0.0f, 1.0f, static_cast<float>(alfa),
                                 static_cast<float>(beta), 1, 0.0f, 1e-5f);
      EXPECT_EQ(o.ier, 0);
      EXPECT_NEAR(o.result, beta_fn, 1e-5 * beta_fn);
    }
  }
}

}  // namespace

// An integrand that returns NaN leaves the error sum NaN, which is never
// within the bound: the bisection must still end at the limit (ier 1 or 3)
// and never use more subintervals than the workspace holds.
TEST(Qawse, NotANumberIntegrandEndsAtTheLimit) {
  // Hides the larger file-level constant inside this test, so the vectors and the argument passed
  // to qawse agree on 20.
  constexpr int limit = 20;
  // Exactly `limit` elements on the heap, so a sanitizer sees any step past.
  std::vector<float> alist(limit), blist(limit), rlist(limit), elist(limit);
  std::vector<int> iord(limit);
  float result = 0.0f, abserr = 0.0f;
  int neval = 0, ier = 0, last = 0;
  quadrature::qawse([](float) { return std::numeric_limits<float>::quiet_NaN(); }, 0.0f, 1.0f,
                    -0.5f, -0.5f, 1, 0.0f, 1.0e-3f, limit, result, abserr, neval, ier, alist, blist,
                    rlist, elist, iord, last);
  // ier starts at 0 above, so this fails unless qawse reports the trouble itself.
  EXPECT_TRUE(ier == 1 || ier == 3) << ier;
  EXPECT_LE(last, limit);
}
