#include "quadrature/qag.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "quadrature/constants.hpp"
#include "quadrature/elementary_functions.hpp"

namespace {

using quadrature::qag;
using quadrature::qage;

// 50 epmach as the float 5.9604645e-06 holds it (exactly 50 * 2^-23).
constexpr double roundoff_floor_factor = 5.9604645e-06f;
// Float results of well-resolved integrals: a few units in the last place.
constexpr double result_rounding = 8 * 0x1p-23;

// Wraps an integrand and counts its calls, to check neval against them.
template <class F>
struct Counted {
  F f;
  int calls = 0;
  float operator()(float x) {
    ++calls;
    return f(x);
  }
};
template <class F>
Counted(F) -> Counted<F>;

struct Outcome {
  float result = -99.0f, abserr = -99.0f;
  int neval = -99, ier = -99, last = -99;
  int calls = 0;
  std::vector<float> alist, blist, rlist, elist;
  std::vector<int> iord;
};

// qage with a workspace of exactly `limit` elements (so that the sanitizer
// build sees any access beyond it).
template <class F>
Outcome run_qage(F f, float a, float b, float epsabs, float epsrel, int key, int limit) {
  Outcome o;
  o.alist.assign(limit, 0.0f);
  o.blist.assign(limit, 0.0f);
  o.rlist.assign(limit, 0.0f);
  o.elist.assign(limit, 0.0f);
  o.iord.assign(limit, -1);
  Counted counted{f};
  qage(counted, a, b, epsabs, epsrel, key, limit, o.result, o.abserr, o.neval, o.ier, o.alist,
       o.blist, o.rlist, o.elist, o.iord, o.last);
  o.calls = counted.calls;
  return o;
}

template <class F>
Outcome run_qag(F f, float a, float b, float epsabs, float epsrel, int key) {
  Outcome o;
  Counted counted{f};
  qag(counted, a, b, epsabs, epsrel, key, o.result, o.abserr, o.neval, o.ier);
  o.calls = counted.calls;
  return o;
}

int points_of(int key) {
  const int k = std::clamp(key, 1, 6);
  return k == 1 ? 15 : 10 * k + 1;
}

TEST(Qag, SmoothPolynomialIsAcceptedAfterOneRule) {
  // x^5 on [0, 1] with the 21-point rule: the estimate is the roundoff floor
  // 5.9604645e-06 * (1/6), about 9.9e-07, below the bound 0.001 / 6.
  const Outcome o = run_qag([](float x) { return x * x * x * x * x; }, 0.0f, 1.0f, 0.0f, 0.001f, 2);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.neval, 21);
  EXPECT_EQ(o.calls, 21);
  EXPECT_NEAR(o.result, 1.0 / 6.0, result_rounding / 6.0);
  EXPECT_NEAR(o.abserr, roundoff_floor_factor / 6.0, 1e-3 * roundoff_floor_factor / 6.0);
  EXPECT_LT(o.abserr, 1.67e-4);
}

TEST(Qag, ZeroIntegrandReturnsAfterOneRuleForEveryKey) {
  for (const int key : {-3, 0, 1, 2, 3, 4, 5, 6, 7, 9}) {
    SCOPED_TRACE(key);
    const Outcome o = run_qag([](float) { return 0.0f; }, -1.0f, 3.0f, 0.0f, 0.0f, key);
    EXPECT_EQ(o.result, 0.0f);
    EXPECT_EQ(o.abserr, 0.0f);
    EXPECT_EQ(o.ier, 0);
    EXPECT_EQ(o.neval, points_of(key));
    EXPECT_EQ(o.calls, o.neval);
  }
}

TEST(Qag, KeyOutsideOneToSixIsClampedToTheNearestRule) {
  // An integrand that needs bisection, so that the whole run must agree.
  auto f = [](float x) { return std::sqrt(x); };
  struct Case {
    int key, same_as;
  };
  for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{7, 6}, Case{9, 6}}) {
    SCOPED_TRACE(c.key);
    const Outcome o = run_qag(f, 0.0f, 1.0f, 0.0f, 1.0e-5f, c.key);
    const Outcome expected = run_qag(f, 0.0f, 1.0f, 0.0f, 1.0e-5f, c.same_as);
    EXPECT_GT(expected.neval, points_of(c.same_as));
    EXPECT_EQ(o.result, expected.result);
    EXPECT_EQ(o.abserr, expected.abserr);
    EXPECT_EQ(o.neval, expected.neval);
    EXPECT_EQ(o.ier, expected.ier);
  }
}

TEST(Qag, LimitOfOneSubintervalReportsTheLimitEvenWhenAccurate) {
  for (const int key : {1, 6}) {
    SCOPED_TRACE(key);
    const Outcome o = run_qage([](float x) { return x * x; }, 0.0f, 1.0f, 0.0f, 0.001f, key, 1);
    EXPECT_EQ(o.ier, 1);
    EXPECT_EQ(o.last, 1);
    EXPECT_EQ(o.neval, points_of(key));
    EXPECT_EQ(o.calls, o.neval);
    EXPECT_NEAR(o.result, 1.0 / 3.0, result_rounding / 3.0);
    EXPECT_EQ(o.rlist[0], o.result);
    EXPECT_EQ(o.elist[0], o.abserr);
    EXPECT_EQ(o.iord[0], 0);
  }
}

struct RequestCase {
  float epsabs, epsrel;
  bool valid;
};

TEST(Qag, OnlyTwoNegativeTolerancesAreRejected) {
  for (const RequestCase c : {RequestCase{-1.0f, -1.0f, false}, RequestCase{-1.0f, 0.001f, true},
                              RequestCase{0.001f, -1.0f, true}, RequestCase{0.0f, 0.001f, true}}) {
    SCOPED_TRACE(testing::Message() << c.epsabs << " " << c.epsrel);
    const Outcome o =
        run_qage([](float x) { return x * x; }, 0.0f, 3.0f, c.epsabs, c.epsrel, 6, 10);
    if (c.valid) {
      EXPECT_EQ(o.ier, 0);
      EXPECT_NEAR(o.result, 9.0, 9.0 * result_rounding);
      EXPECT_EQ(o.neval, 61);
      EXPECT_EQ(o.last, 1);
    } else {
      EXPECT_EQ(o.ier, 6);
      EXPECT_EQ(o.result, 0.0f);
      EXPECT_EQ(o.abserr, 0.0f);
      EXPECT_EQ(o.neval, 0);
      EXPECT_EQ(o.calls, 0);
      EXPECT_EQ(o.last, 0);
    }
  }
}

// A constant needs no bisection, but its estimate is the roundoff floor
// 50 epmach * 1, which no zero or tiny tolerance accepts: roundoff at the
// first step. (The floor is formed from the rule's resabs, a weight sum that
// need not be 1 exactly: the test must recognise it whichever way it rounds.)
TEST(Qag, FirstApproximationAtTheRoundoffFloorAboveTheBoundIsRoundoff) {
  for (const float epsrel : {0.0f, 1.0e-8f}) {
    const Outcome o = run_qag([](float) { return 1.0f; }, 0.0f, 1.0f, 0.0f, epsrel, 6);
    EXPECT_EQ(o.ier, 2);
    EXPECT_EQ(o.neval, 61);
    EXPECT_NEAR(o.result, 1.0, result_rounding);
    // The floor 50 epmach * resabs, with resabs = 1 up to the rounding of
    // the weight sum.
    EXPECT_NEAR(o.abserr, roundoff_floor_factor, result_rounding * roundoff_floor_factor);
  }
}

// With a zero request the bisection runs until something stops it; every
// rule application is counted.
TEST(Qag, ZeroToleranceBisectsUntilStoppedAndCountsEveryEvaluation) {
  for (const int key : {1, 3, 6}) {
    SCOPED_TRACE(key);
    // sqrt has an unbounded derivative at 0, so even the first rule is off
    // by more than its roundoff floor.
    const Outcome o = run_qage([](float x) { return std::sqrt(x); }, 0.0f, 1.0f, 0.0f, 0.0f, key,
                               quadrature::qag_limit);
    EXPECT_TRUE(o.ier == 1 || o.ier == 2 || o.ier == 3) << o.ier;
    ASSERT_GE(o.last, 2);
    ASSERT_LE(o.last, quadrature::qag_limit);
    const int bisections = o.last - 1;
    const int expected = key == 1 ? 30 * bisections + 15 : points_of(key) * (2 * bisections + 1);
    EXPECT_EQ(o.neval, expected);
    EXPECT_EQ(o.calls, expected);
    EXPECT_NEAR(o.result, 2.0 / 3.0, 4 * result_rounding);
  }
}

// 1 / |x - 1.3| is not integrable: the bisection closes in on 1.3 until the
// pair it forms from [x, x + w] fails the tiny-interval test,
// w <= 2 d x / (1 - d) with d = 1000 key epmach, that is w <= 2.3844700e-04 x
// for key 1 and w <= 1.4315354e-03 x for key 6. The intervals around 1.3 are
// dyadic, so the first parent to fail has a width in (bound / 2, bound] and
// the narrowest subinterval left is half of that.
TEST(Qag, TooSmallIntervalEndsWithBadIntegrandBehaviour) {
  struct Case {
    int key;
    double relative_bound;
  };
  for (const Case c : {Case{1, 2.3844700e-04}, Case{6, 1.4315354e-03}}) {
    SCOPED_TRACE(c.key);
    const Outcome o = run_qage([](float x) { return static_cast<float>(1.0 / std::abs(x - 1.3)); },
                               1.0f, 2.0f, 0.0f, 1.0e-3f, c.key, quadrature::qag_limit);
    EXPECT_EQ(o.ier, 3);
    ASSERT_LT(o.last, quadrature::qag_limit);
    int narrowest = 0;
    for (int k = 1; k < o.last; ++k) {
      if (o.blist[k] - o.alist[k] < o.blist[narrowest] - o.alist[narrowest]) narrowest = k;
    }
    const double width = double{o.blist[narrowest]} - o.alist[narrowest];
    const double bound = c.relative_bound * o.alist[narrowest];
    EXPECT_LE(width, bound / 2);
    EXPECT_GT(width, bound / 4);
    EXPECT_LE(o.alist[narrowest], 1.3);
    EXPECT_GE(o.blist[narrowest] + width, 1.3);
    EXPECT_EQ(o.calls, o.neval);
  }
}

TEST(Qag, ReversedRangeNegatesTheResult) {
  auto f = [](float x) {
    const double d = x - 0.3;
    return static_cast<float>(quadrature::cos(5.0f * x) / (d * d + 1.0e-3));
  };
  for (const int key : {1, 2, 6}) {
    SCOPED_TRACE(key);
    const Outcome forward = run_qag(f, -0.5f, 2.0f, 0.0f, 1.0e-6f, key);
    const Outcome backward = run_qag(f, 2.0f, -0.5f, 0.0f, 1.0e-6f, key);
    EXPECT_GT(forward.neval, points_of(key));  // the bisection ran
    EXPECT_FLOAT_EQ(backward.result, -forward.result);
    EXPECT_FLOAT_EQ(backward.abserr, forward.abserr);
    EXPECT_EQ(backward.neval, forward.neval);
    EXPECT_EQ(backward.ier, forward.ier);
  }
}

// After a bisection run the workspace describes the final subdivision: the
// subintervals tile [a, b], the result and the error are their sums, and
// iord lists them by decreasing error.
TEST(Qag, WorkspaceDescribesTheFinalSubdivision) {
  auto peak = [](float x) {
    const double d = x - 0.3;
    return static_cast<float>(1.0 / (d * d + 1.0e-4));
  };
  constexpr int limit = 40;
  const Outcome o = run_qage(peak, 0.0f, 1.0f, 0.0f, 1.0e-4f, 2, limit);
  ASSERT_GE(o.last, 5);
  ASSERT_LE(o.last, limit);

  std::vector<int> by_position(o.last);
  std::iota(by_position.begin(), by_position.end(), 0);
  std::sort(by_position.begin(), by_position.end(),
            [&](int x, int y) { return o.alist[x] < o.alist[y]; });
  EXPECT_EQ(o.alist[by_position.front()], 0.0f);
  EXPECT_EQ(o.blist[by_position.back()], 1.0f);
  for (int k = 0; k + 1 < o.last; ++k) {
    EXPECT_EQ(o.blist[by_position[k]], o.alist[by_position[k + 1]]);
    EXPECT_LT(o.alist[by_position[k]], o.blist[by_position[k]]);
  }

  double rsum = 0.0, esum = 0.0;
  for (int k = 0; k < o.last; ++k) {
    rsum += o.rlist[k];
    esum += o.elist[k];
  }
  EXPECT_EQ(o.result, static_cast<float>(rsum));
  // The error sum is updated, not re-added: each update may round at the
  // size of the sum at that time, which is at most about the first estimate.
  float first = 0.0f, first_error = 0.0f, resabs = 0.0f, resasc = 0.0f;
  quadrature::qk21(peak, 0.0f, 1.0f, first, first_error, resabs, resasc);
  EXPECT_NEAR(o.abserr, esum, 2.0 * o.last * quadrature::epmach * first_error);

  // The ordered part is the whole list while last <= limit / 2 + 2.
  const int ordered = o.last > limit / 2 + 2 ? limit + 3 - o.last : o.last;
  std::vector<int> seen(o.iord.begin(), o.iord.begin() + ordered);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  for (int p = 0; p < ordered; ++p) {
    ASSERT_GE(o.iord[p], 0);
    ASSERT_LT(o.iord[p], o.last);
    if (p > 0) {
      EXPECT_GE(o.elist[o.iord[p - 1]], o.elist[o.iord[p]]);
    }
  }
  EXPECT_EQ(o.elist[o.iord[0]], *std::max_element(o.elist.begin(), o.elist.begin() + o.last));

  // The integral itself: (atan(70) + atan(30)) / 0.01.
  const double exact = (std::atan(70.0) + std::atan(30.0)) / 0.01;
  if (o.ier == 0) {
    EXPECT_NEAR(o.result, exact, 1.0e-4 * exact);
  }
}

// An integrand that returns NaN never meets the bound; the run must still
// stop within its workspace and report the failure.
TEST(Qag, NotANumberIntegrandStopsWithinTheLimitAndReportsFailure) {
  constexpr int limit = 20;
  const Outcome o =
      run_qage([](float x) { return x < 0.5f ? x : std::numeric_limits<float>::quiet_NaN(); }, 0.0f,
               1.0f, 0.0f, 1.0e-3f, 6, limit);
  EXPECT_NE(o.ier, 0);
  EXPECT_LE(o.last, limit);
  EXPECT_TRUE(std::isnan(o.result));
  EXPECT_EQ(o.calls, o.neval);
}

}  // namespace
