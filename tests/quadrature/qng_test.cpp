#include "quadrature/qng.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <vector>

#include "quadrature/detail/qng_tables.hpp"

namespace {

using quadrature::qng;
namespace tables = quadrature::detail::qng_tables;

// Published values carry 8 significant digits.
constexpr double published_digits_tolerance = 1.0e-7;
// 50 epmach as the float 5.9604645e-06 holds it (exactly 50 * 2^-23).
constexpr double roundoff_floor_factor = 5.9604645e-06f;
// Float results of well-resolved integrals: a few units in the last place.
constexpr double result_rounding = 8 * 0x1p-23;
// Relative rounding of a table entry to float.
constexpr double float_rounding = 0x1p-24;

struct Outcome {
  float result = -99.0f, abserr = -99.0f;
  int neval = -99, ier = -99;
  std::vector<float> calls;
};

template <class F>
Outcome run(F f, float a, float b, float epsabs, float epsrel) {
  Outcome o;
  auto recorded = [&](float x) {
    o.calls.push_back(x);
    return f(x);
  };
  qng(recorded, a, b, epsabs, epsrel, o.result, o.abserr, o.neval, o.ier);
  return o;
}

struct TableCase {
  const char* name;
  std::span<const float> values;
  float first, last;
};

TEST(Qng, TablesStartAndEndWithThePublishedValues) {
  const TableCase cases[] = {
      {"x1", tables::x1, 0.97390652f, 0.14887434f},
      {"x2", tables::x2, 0.99565715f, 0.29439285f},
      {"x3", tables::x3, 0.99933338f, 0.074650615f},
      {"x4", tables::x4, 0.99990296f, 0.037352122f},
      {"w10", tables::w10, 0.066671342f, 0.29552424f},
      {"w21a", tables::w21a, 0.032558162f, 0.1477391f},
      {"w21b", tables::w21b, 0.011694639f, 0.14944555f},
      {"w43a", tables::w43a, 0.016296735f, 0.071387269f},
      {"w43b", tables::w43b, 0.0018444776f, 0.074722148f},
      {"w87a", tables::w87a, 0.0081483778f, 0.037253875f},
      {"w87b", tables::w87b, 0.00027414557f, 0.037361074f},
  };
  const std::size_t sizes[] = {5, 5, 11, 22, 5, 5, 6, 10, 12, 21, 23};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TableCase& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.values.size(), sizes[i]);
    EXPECT_NEAR(c.values.front(), c.first, published_digits_tolerance * c.first);
    EXPECT_NEAR(c.values.back(), c.last, published_digits_tolerance * c.last);
  }
}

// Each nested rule, assembled from the tables as qng combines them,
// integrates even monomials on [-1, 1] exactly up to its degree (the
// 10-point Gauss rule 19, the 21-point rule 31, the 43-point rule 64, the
// 87-point rule 130), up to the rounding of the tables to float.
TEST(Qng, NestedRulesIntegrateMonomialsExactlyUpToTheirDegree) {
  struct Node {
    double x, w;
  };
  auto pairs = [](std::span<const float> x, std::span<const float> w) {
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < x.size(); ++i) nodes.push_back({x[i], w[i]});
    return nodes;
  };
  auto join = [](std::vector<Node> a, const std::vector<Node>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<float> x12(tables::x1.begin(), tables::x1.end());
  x12.insert(x12.end(), tables::x2.begin(), tables::x2.end());
  std::vector<float> x123 = x12;
  x123.insert(x123.end(), tables::x3.begin(), tables::x3.end());

  struct Rule {
    const char* name;
    std::vector<Node> positive;  // nodes > 0, counted twice
    double centre_weight;
    int degree;
  };
  const Rule rules[] = {
      {"10-point", pairs(tables::x1, tables::w10), 0.0, 19},
      {"21-point",
       join(pairs(tables::x1, tables::w21a), pairs(tables::x2, std::span(tables::w21b).first(5))),
       tables::w21b[5], 31},
      {"43-point",
       join(pairs(x12, tables::w43a), pairs(tables::x3, std::span(tables::w43b).first(11))),
       tables::w43b[11], 64},
      {"87-point",
       join(pairs(x123, tables::w87a), pairs(tables::x4, std::span(tables::w87b).first(22))),
       tables::w87b[22], 130},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.name);
    for (int k = 0; k <= r.degree; k += 2) {
      double sum = k == 0 ? r.centre_weight : 0.0;
      double bound = std::abs(sum) * float_rounding;
      for (const Node& n : r.positive) {
        const double term = 2.0 * n.w * std::pow(n.x, k);
        sum += term;
        bound += term * (1 + k) * float_rounding;
      }
      EXPECT_NEAR(sum, 2.0 / (k + 1), 1.5 * bound) << "x^" << k;
    }
  }
}

TEST(Qng, IntegrandIsCalledInTheNestedOrderAndNeverTwiceAtOnePoint) {
  const float a = 1.0f, b = 3.0f;
  const Outcome o = run([](float x) { return std::sqrt(x - 1.0f); }, a, b, 0.0f, 0.0f);
  ASSERT_EQ(o.neval, 87);
  ASSERT_EQ(o.calls.size(), 87u);
  const float c = 2.0f, h = 1.0f;
  std::vector<float> expected{c};
  auto right_then_left = [&](std::span<const float> x) {
    for (const float node : x) {
      const float d = h * node;
      expected.push_back(c + d);
      expected.push_back(c - d);
    }
  };
  right_then_left(tables::x1);
  right_then_left(tables::x2);
  right_then_left(tables::x3);
  right_then_left(tables::x4);
  EXPECT_EQ(o.calls, expected);
  EXPECT_EQ(std::set<float>(o.calls.begin(), o.calls.end()).size(), 87u);
  for (const float x : o.calls) {
    EXPECT_GT(x, a);
    EXPECT_LT(x, b);
  }
}

// x^3 on [0, 2]: the 21-point rule is exact, the raw estimate at rounding
// level, so the estimate is the roundoff floor 5.9604645e-06 * 4 and the
// first level is accepted.
TEST(Qng, LowDegreePolynomialIsAcceptedAtTheFirstLevel) {
  const Outcome o = run([](float x) { return x * x * x; }, 0.0f, 2.0f, 0.0f, 1.0e-3f);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.neval, 21);
  EXPECT_EQ(o.calls.size(), 21u);
  EXPECT_NEAR(o.result, 4.0, 4.0 * result_rounding);
  EXPECT_NEAR(o.abserr, roundoff_floor_factor * 4.0, result_rounding * roundoff_floor_factor * 4.0);
}

// On [-1, 1]: the 10-point rule misses x^32 by about 5e-4 while the 21-point
// rule is exact to 4e-12, so level 1 sees a large difference and level 2 a
// negligible one. For x^100 the 21-point rule is off by 4e-5 and the
// 43-point rule by 8e-15: only level 3 sees agreement.
TEST(Qng, EachLevelIsReachedWhenTheLowerRulesDisagree) {
  struct Case {
    int power;
    int neval;
  };
  for (const Case c : {Case{32, 43}, Case{100, 87}}) {
    SCOPED_TRACE(c.power);
    const Outcome o = run([&](float x) { return static_cast<float>(std::pow(double{x}, c.power)); },
                          -1.0f, 1.0f, 0.0f, 1.0e-3f);
    const double exact = 2.0 / (c.power + 1);
    EXPECT_EQ(o.ier, 0);
    EXPECT_EQ(o.neval, c.neval);
    EXPECT_EQ(o.calls.size(), static_cast<std::size_t>(c.neval));
    EXPECT_NEAR(o.result, exact, 1.0e-6 * exact);
    EXPECT_LE(o.abserr, 1.0e-3 * std::abs(o.result));
  }
}

TEST(Qng, ZeroToleranceEndsWithTheEightySevenPointRule) {
  const Outcome o = run([](float x) { return std::exp(x); }, 0.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(o.ier, 1);
  EXPECT_EQ(o.neval, 87);
  EXPECT_EQ(o.calls.size(), 87u);
  EXPECT_NEAR(o.result, std::exp(1.0) - 1.0, result_rounding * 2.0);
  EXPECT_GT(o.abserr, 0.0f);
}

// sqrt on [0, 1] with a request no rule meets: the last level is reported.
TEST(Qng, EndPointSingularityMissesATightRequest) {
  const Outcome o = run([](float x) { return std::sqrt(x); }, 0.0f, 1.0f, 0.0f, 1.0e-6f);
  EXPECT_EQ(o.ier, 1);
  EXPECT_EQ(o.neval, 87);
  EXPECT_GT(o.abserr, 1.0e-6 * std::abs(o.result));
  EXPECT_GE(o.abserr, std::abs(o.result - 2.0 / 3.0));
}

TEST(Qng, EmptyRangeIsAcceptedAtTheFirstLevelForAnyValidRequest) {
  for (const auto& [epsabs, epsrel] :
       {std::pair{0.0f, 0.0f}, std::pair{-1.0f, 0.0f}, std::pair{1.0e-3f, -1.0f}}) {
    const Outcome o = run([](float x) { return 1.0f + x; }, 0.5f, 0.5f, epsabs, epsrel);
    EXPECT_EQ(o.result, 0.0f);
    EXPECT_EQ(o.abserr, 0.0f);
    EXPECT_EQ(o.ier, 0);
    EXPECT_EQ(o.neval, 21);
  }
}

TEST(Qng, TwoNegativeTolerancesAreRejectedWithoutEvaluating) {
  const Outcome o = run([](float x) { return x; }, 0.0f, 1.0f, -1.0f, -1.0f);
  EXPECT_EQ(o.ier, 6);
  EXPECT_EQ(o.result, 0.0f);
  EXPECT_EQ(o.abserr, 0.0f);
  EXPECT_EQ(o.neval, 0);
  EXPECT_TRUE(o.calls.empty());

  const Outcome relative_only = run([](float x) { return x; }, 0.0f, 1.0f, -1.0f, 1.0e-3f);
  EXPECT_EQ(relative_only.ier, 0);
  EXPECT_NEAR(relative_only.result, 0.5, 0.5 * result_rounding);
}

TEST(Qng, ReversedRangeNegatesTheResult) {
  auto f = [](float x) { return std::exp(x) * std::cos(4.0f * x); };
  const Outcome forward = run(f, -1.0f, 2.0f, 0.0f, 1.0e-5f);
  const Outcome backward = run(f, 2.0f, -1.0f, 0.0f, 1.0e-5f);
  EXPECT_EQ(backward.result, -forward.result);
  EXPECT_EQ(backward.abserr, forward.abserr);
  EXPECT_EQ(backward.neval, forward.neval);
  EXPECT_EQ(backward.ier, forward.ier);
}

}  // namespace
