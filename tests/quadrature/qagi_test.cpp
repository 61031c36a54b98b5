// Integration over infinite ranges and the transformed 15-point rule.
#include "quadrature/qagi.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "quadrature/constants.hpp"

namespace {

using quadrature::qagi;
using quadrature::qk15i;

struct Outcome {
  float result = -1.0f;
  float abserr = -1.0f;
  int neval = -1;
  int ier = -1;
};

template <class F>
Outcome run_qagi(F&& f, float bound, int inf, float epsabs, float epsrel) {
  Outcome r;
  qagi(f, bound, inf, epsabs, epsrel, r.result, r.abserr, r.neval, r.ier);
  return r;
}

// Two units in the last place of a float in [1, 2): "to single precision".
constexpr double two_ulp_at_1 = 0x1p-22;

struct RuleOutputs {
  float result = 0.0f;
  float abserr = 0.0f;
  float resabs = 0.0f;
  float resasc = 0.0f;
  std::vector<float> calls;
};

template <class F>
RuleOutputs apply_qk15i(F&& f, float bound, int inf, float a, float b) {
  RuleOutputs o;
  auto recorded = [&](float x) {
    o.calls.push_back(x);
    return f(x);
  };
  qk15i(recorded, bound, inf, a, b, o.result, o.abserr, o.resabs, o.resasc);
  return o;
}

// With x = bound + (1 - t) / t the distance 1 + |x - bound| is 1 / t, so
// f(x) = 1 / (1 + |x - bound|)^4 is t^4 and the rule integrates f(x) / t^2 =
// t^2, which both the 15-point and the embedded 7-point rule integrate
// exactly: the raw error estimate is rounding, and the reported one is the
// roundoff floor 50 * epmach * resabs.
float quartic_tail(float x, float bound) {
  const double u = 1.0 + std::abs(static_cast<double>(x) - bound);
  return static_cast<float>(1.0 / (u * u * u * u));
}

struct TailCase {
  const char* name;
  float bound;
  int inf;
  float a, b;
  double exact;  // integral of t^2 (twice that when both tails are folded)
  int calls;
};

TEST(Qk15i, polynomial_in_t_is_integrated_exactly) {
  const TailCase cases[] = {
      {"[3, inf) on [0, 1]", 3.0f, 1, 0.0f, 1.0f, 1.0 / 3.0, 15},
      {"[3, inf) on [0.25, 0.5]", 3.0f, 1, 0.25f, 0.5f, (0.125 - 0.015625) / 3.0, 15},
      {"(-inf, -2] on [0, 1]", -2.0f, -1, 0.0f, 1.0f, 1.0 / 3.0, 15},
      {"(-inf, -2] on [0.5, 1]", -2.0f, -1, 0.5f, 1.0f, (1.0 - 0.125) / 3.0, 15},
      {"whole line on [0, 1]", 0.0f, 2, 0.0f, 1.0f, 2.0 / 3.0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float bound = c.inf == 2 ? 0.0f : c.bound;
    const RuleOutputs o =
        apply_qk15i([&](float x) { return quartic_tail(x, bound); }, c.bound, c.inf, c.a, c.b);
    EXPECT_NEAR(o.result, c.exact, 1.0e-6 * c.exact);
    EXPECT_NEAR(o.resabs, c.exact, 1.0e-6 * c.exact);  // the integrand is positive
    EXPECT_EQ(o.abserr, static_cast<float>(double{quadrature::roundoff_floor} * o.resabs));
    EXPECT_GT(o.resasc, 0.0f);
    EXPECT_LT(o.resasc, o.resabs);
    EXPECT_EQ(static_cast<int>(o.calls.size()), c.calls);
    for (float x : o.calls) {
      if (c.inf == 1) {
        EXPECT_GT(x, c.bound);
      } else if (c.inf == -1) {
        EXPECT_LT(x, c.bound);
      }
    }
  }
}

// The spread of t^2 about its mean 1/3 on [0, 1] is 4 / (9 sqrt 3); the
// 15-point rule sees the kink of |t^2 - 1/3| only approximately.
TEST(Qk15i, spread_measures_distance_from_the_mean) {
  const RuleOutputs o =
      apply_qk15i([](float x) { return quartic_tail(x, 0.0f); }, 0.0f, 1, 0.0f, 1.0f);
  EXPECT_NEAR(o.resasc, 4.0 / (9.0 * std::sqrt(3.0)), 5.0e-3);
}

// Centre t = 1/2 maps to x = 1; the outermost node pair t = 1/2 -+ 1/2 *
// 0.99145538 maps to x = (1 - t) / t, about 233.06 and 0.0042906. For the
// whole line each pair is evaluated at x1, x2, then -x1, -x2.
TEST(Qk15i, evaluation_order_and_mapping) {
  const double t1 = 0.5 - 0.5 * 0.99145538;
  const double t2 = 0.5 + 0.5 * 0.99145538;
  const double x1 = (1.0 - t1) / t1;
  const double x2 = (1.0 - t2) / t2;

  const RuleOutputs line = apply_qk15i([](float) { return 1.0f; }, 0.0f, 2, 0.0f, 1.0f);
  ASSERT_EQ(line.calls.size(), 30u);
  EXPECT_EQ(line.calls[0], 1.0f);
  EXPECT_EQ(line.calls[1], -1.0f);
  EXPECT_NEAR(line.calls[2], x1, 1.0e-5 * x1);
  EXPECT_NEAR(line.calls[3], x2, 1.0e-5 * x2);
  EXPECT_EQ(line.calls[4], -line.calls[2]);
  EXPECT_EQ(line.calls[5], -line.calls[3]);

  const RuleOutputs right = apply_qk15i([](float) { return 1.0f; }, 10.0f, 1, 0.0f, 1.0f);
  ASSERT_EQ(right.calls.size(), 15u);
  EXPECT_EQ(right.calls[0], 11.0f);
  EXPECT_NEAR(right.calls[1], 10.0 + x1, 1.0e-5 * x1);
  EXPECT_NEAR(right.calls[2], 10.0 + x2, 2.0e-6);

  const RuleOutputs left = apply_qk15i([](float) { return 1.0f; }, 10.0f, -1, 0.0f, 1.0f);
  EXPECT_EQ(left.calls[0], 9.0f);
  EXPECT_NEAR(left.calls[1], 10.0 - x1, 1.0e-5 * x1);
}

// qagi folds the whole line about 0 whatever bound it is given.
TEST(Qagi, whole_line_starts_at_plus_and_minus_one) {
  std::vector<float> calls;
  const Outcome r = run_qagi(
      [&](float x) {
        calls.push_back(x);
        return 1.0f / (1.0f + x * x);
      },
      7.0f, 2, 0.0f, 1.0e-3f);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], 1.0f);
  EXPECT_EQ(calls[1], -1.0f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_NEAR(r.result, std::numbers::pi, 1.0e-3 * std::numbers::pi);
}

TEST(Qagi, exponential_tail_in_either_direction) {
  const Outcome right = run_qagi([](float x) { return std::exp(-x); }, 0.0f, 1, 0.0f, 1.0e-3f);
  EXPECT_NEAR(right.result, 1.0, two_ulp_at_1);
  EXPECT_EQ(right.ier, 0);
  EXPECT_EQ(right.neval, 75);

  // The mirrored map evaluates e^x at exactly the negated abscissae.
  const Outcome left = run_qagi([](float x) { return std::exp(x); }, 0.0f, -1, 0.0f, 1.0e-3f);
  EXPECT_EQ(left.result, right.result);
  EXPECT_EQ(left.abserr, right.abserr);
  EXPECT_EQ(left.ier, 0);
  EXPECT_EQ(left.neval, 75);
}

TEST(Qagi, gaussian_over_the_whole_line_ignores_bound) {
  const double root_pi = std::sqrt(std::numbers::pi);
  const Outcome r = run_qagi([](float x) { return std::exp(-x * x); }, 0.0f, 2, 0.0f, 1.0e-3f);
  EXPECT_NEAR(r.result, root_pi, two_ulp_at_1);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 150);
  const Outcome shifted =
      run_qagi([](float x) { return std::exp(-x * x); }, 5.0f, 2, 0.0f, 1.0e-3f);
  EXPECT_EQ(shifted.result, r.result);
  EXPECT_EQ(shifted.neval, 150);
}

// 1/x^2 on [1, inf) becomes the constant 1 over t: exact at once.
TEST(Qagi, inverse_square_is_exact_after_one_rule) {
  const Outcome r = run_qagi([](float x) { return 1.0f / (x * x); }, 1.0f, 1, 0.0f, 1.0e-3f);
  EXPECT_NEAR(r.result, 1.0, two_ulp_at_1);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 15);
}

// log(x) / (1 + 100 x^2) over [0, inf): -pi ln(10) / 20, with a logarithmic
// singularity at 0 and a peak near x = 0.1.
TEST(Qagi, logarithmic_singularity_with_tail) {
  const double exact = -std::numbers::pi * std::log(10.0) / 20.0;
  const Outcome r = run_qagi([](float x) { return std::log(x) / (1.0f + 100.0f * x * x); }, 0.0f, 1,
                             0.0f, 1.0e-3f);
  EXPECT_NEAR(r.result, exact, 1.0e-3 * std::abs(exact));
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 285);
}

TEST(Qagi, zero_integrand_costs_one_rule) {
  for (int inf : {-1, 1, 2}) {
    SCOPED_TRACE(inf);
    int calls = 0;
    const Outcome r = run_qagi(
        [&](float) {
          ++calls;
          return 0.0f;
        },
        2.0f, inf, 0.0f, 0.0f);
    EXPECT_EQ(r.result, 0.0f);
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.neval, inf == 2 ? 30 : 15);
    EXPECT_EQ(calls, r.neval);
  }
}

TEST(Qagi, invalid_request_computes_nothing) {
  int calls = 0;
  const Outcome r = run_qagi(
      [&](float x) {
        ++calls;
        return std::exp(-x);
      },
      0.0f, 1, -1.0f, -1.0f);
  EXPECT_EQ(r.ier, 6);
  EXPECT_EQ(r.result, 0.0f);
  EXPECT_EQ(r.abserr, 0.0f);
  EXPECT_EQ(r.neval, 0);
  EXPECT_EQ(calls, 0);
}

// 30 calls per rule application over the whole line, 15 otherwise; the
// slowly decaying 1/(1 + x^2) needs bisection and extrapolation.
TEST(Qagi, evaluation_count_matches_the_calls) {
  for (int inf : {-1, 1, 2}) {
    SCOPED_TRACE(inf);
    int calls = 0;
    const Outcome r = run_qagi(
        [&](float x) {
          ++calls;
          return 1.0f / (1.0f + std::abs(x) * std::sqrt(std::abs(x)));
        },
        0.0f, inf, 0.0f, 1.0e-5f);
    EXPECT_EQ(r.neval, calls);
    const int per_rule = inf == 2 ? 30 : 15;
    EXPECT_EQ((r.neval / per_rule) % 2, 1);
    EXPECT_GT(r.neval, per_rule);
  }
}

TEST(Qagi, divergent_tail_reports_a_failure) {
  const Outcome r = run_qagi([](float x) { return 1.0f / x; }, 1.0f, 1, 0.0f, 1.0e-3f);
  EXPECT_TRUE(r.ier == 3 || r.ier == 4 || r.ier == 5) << r.ier;
}

}  // namespace
