// Adaptive integration with extrapolation on a finite interval.
#include "quadrature/qags.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "quadrature/constants.hpp"

namespace {

using quadrature::qags;

struct Outcome {
  float result = -1.0f;
  float abserr = -1.0f;
  int neval = -1;
  int ier = -1;
};

template <class F>
Outcome run_qags(F&& f, float a, float b, float epsabs, float epsrel) {
  Outcome r;
  qags(f, a, b, epsabs, epsrel, r.result, r.abserr, r.neval, r.ier);
  return r;
}

// Each bisection costs two 21-point rules on top of the first one.
bool is_rule_count(int neval) { return neval >= 21 && (neval - 21) % 42 == 0; }

struct SingularCase {
  const char* name;
  float (*f)(float);
  double exact;
};

// Integrable end-point singularities of the kind the extrapolation is built
// for: the bisection closes in on 0 and the epsilon algorithm takes over
// after five bisections (231 = 21 + 5 * 42 calls); bisection alone would
// need dozens of levels for 1e-3 at x^-0.9.
TEST(Qags, end_point_singularities_are_extrapolated) {
  const SingularCase cases[] = {
      {"x^-1/2", [](float x) { return 1.0f / std::sqrt(x); }, 2.0},
      {"log x", [](float x) { return std::log(x); }, -1.0},
      {"x^-0.9", [](float x) { return std::pow(x, -0.9f); }, 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run_qags(c.f, 0.0f, 1.0f, 0.0f, 1.0e-3f);
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.neval, 231);
    EXPECT_LE(std::abs(r.result - c.exact), 1.0e-3 * std::abs(c.exact));
    EXPECT_LE(r.abserr, 1.0e-3 * std::abs(r.result));
  }
}

TEST(Qags, inverse_square_root_reaches_single_precision) {
  int calls_at_zero = 0;
  auto f = [&](float x) {
    if (x == 0.0f) ++calls_at_zero;
    return 1.0f / std::sqrt(x);
  };
  const Outcome r = run_qags(f, 0.0f, 1.0f, 0.0f, 1.0e-3f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 231);
  EXPECT_NEAR(r.result, 2.0f, 4.0e-7f);  // a few units in the last place
  EXPECT_LE(r.abserr, 1.0e-5f);
  EXPECT_GE(r.abserr, std::abs(r.result - 2.0));
  EXPECT_EQ(calls_at_zero, 0);
}

TEST(Qags, zero_integrand_returns_after_one_rule) {
  int calls = 0;
  const Outcome r = run_qags(
      [&](float) {
        ++calls;
        return 0.0f;
      },
      -2.0f, 3.0f, 0.0f, 0.0f);
  EXPECT_EQ(r.result, 0.0f);
  EXPECT_EQ(r.abserr, 0.0f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 21);
  EXPECT_EQ(calls, 21);
}

TEST(Qags, smooth_integrand_is_accepted_after_one_rule) {
  const Outcome r = run_qags([](float x) { return x * x * x * x * x; }, 0.0f, 1.0f, 0.0f, 1.0e-3f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 21);
  EXPECT_NEAR(r.result, 1.0f / 6.0f, 1.0e-6f);
}

// The first estimate sits at the rule's roundoff floor 5.96e-6 * resabs
// (about 1.2e-5) above the bound 2e-6 but below 1.19e-5 * resabs.
TEST(Qags, accuracy_below_roundoff_is_reported_at_once) {
  const Outcome r =
      run_qags([](float x) { return std::sin(x); }, 0.0f, std::numbers::pi_v<float>, 0.0f, 1.0e-6f);
  EXPECT_EQ(r.ier, 2);
  EXPECT_EQ(r.neval, 21);
  EXPECT_NEAR(r.result, 2.0f, 1.0e-5f);
}

TEST(Qags, zero_request_ends_with_a_failure_code) {
  const Outcome r = run_qags([](float x) { return 1.0f / std::sqrt(x); }, 0.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_GE(r.ier, 1);
  EXPECT_LE(r.ier, 5);
  EXPECT_TRUE(is_rule_count(r.neval)) << r.neval;
  EXPECT_LE(r.neval, 42 * 500 - 21);
  EXPECT_NEAR(r.result, 2.0f, 1.0e-4f);
}

struct Request {
  float epsabs;
  float epsrel;
  int ier;
};

TEST(Qags, accuracy_request_is_rejected_only_when_both_parts_are_negative) {
  const Request requests[] = {
      {-1.0f, -1.0f, 6},
      {-1.0f, 1.0e-3f, 0},
      {1.0e-3f, -1.0f, 0},
      {0.0f, -0.5f, 0},  // epsabs = 0 with a negative epsrel asks for an exact answer
  };
  for (const auto& q : requests) {
    SCOPED_TRACE(q.epsabs);
    SCOPED_TRACE(q.epsrel);
    int calls = 0;
    const Outcome r = run_qags(
        [&](float x) {
          ++calls;
          return x * x;
        },
        0.0f, 3.0f, q.epsabs, q.epsrel);
    if (q.ier == 6) {
      EXPECT_EQ(r.ier, 6);
      EXPECT_EQ(r.result, 0.0f);
      EXPECT_EQ(r.abserr, 0.0f);
      EXPECT_EQ(r.neval, 0);
      EXPECT_EQ(calls, 0);
    } else {
      EXPECT_NE(r.ier, 6);
      EXPECT_EQ(r.neval, calls);
      EXPECT_NEAR(r.result, 9.0f, 1.0e-5f);
    }
  }
}

// Bisection, extrapolation and the final choice treat a negated range
// symmetrically, so the result is the exact negative.
TEST(Qags, reversed_range_negates_the_result) {
  const SingularCase cases[] = {
      {"x^-1/2", [](float x) { return 1.0f / std::sqrt(x); }, 2.0},
      {"log x", [](float x) { return std::log(x); }, -1.0},
      {"x^5", [](float x) { return x * x * x * x * x; }, 1.0 / 6.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome forward = run_qags(c.f, 0.0f, 1.0f, 0.0f, 1.0e-4f);
    const Outcome backward = run_qags(c.f, 1.0f, 0.0f, 0.0f, 1.0e-4f);
    EXPECT_EQ(backward.result, -forward.result);
    EXPECT_EQ(backward.abserr, forward.abserr);
    EXPECT_EQ(backward.neval, forward.neval);
    EXPECT_EQ(backward.ier, forward.ier);
    EXPECT_NEAR(backward.result, -c.exact, 1.0e-4 * std::abs(c.exact));
  }
}

TEST(Qags, evaluation_count_matches_the_calls) {
  struct CountCase {
    const char* name;
    float (*f)(float);
    float a, b;
  };
  const CountCase cases[] = {
      {"x^-1/2 log x", [](float x) { return std::log(x) / std::sqrt(x); }, 0.0f, 1.0f},
      {"|x|^-1/2", [](float x) { return 1.0f / std::sqrt(std::abs(x)); }, -1.0f, 1.0f},
      {"1/x", [](float x) { return 1.0f / x; }, 0.0f, 1.0f},
      {"x^5", [](float x) { return x * x * x * x * x; }, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    Outcome r;
    qags(
        [&](float x) {
          ++calls;
          return c.f(x);
        },
        c.a, c.b, 0.0f, 1.0e-4f, r.result, r.abserr, r.neval, r.ier);
    EXPECT_EQ(r.neval, calls);
    EXPECT_TRUE(is_rule_count(r.neval)) << r.neval;
  }
}

// 1/x diverges at 0: the bisection closes in on 0 until a pair fails the
// tiny-interval test (its ends within 1.0001192 of each other, or below
// about 1e-35), some 117 levels down, long before 500 subintervals.
TEST(Qags, divergent_integral_reports_a_failure) {
  const Outcome r = run_qags([](float x) { return 1.0f / x; }, 0.0f, 1.0f, 0.0f, 1.0e-3f);
  EXPECT_TRUE(r.ier == 3 || r.ier == 5) << r.ier;
  EXPECT_TRUE(is_rule_count(r.neval));
  EXPECT_LT(r.neval, 42 * 500 - 21);
}

}  // namespace
