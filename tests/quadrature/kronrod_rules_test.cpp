#include "quadrature/kronrod_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "quadrature/constants.hpp"

namespace {

using Integrand = std::function<float(float)>;
using Rule = void (*)(Integrand&, float, float, float&, float&, float&, float&);

// A table of one pair seen through spans, so the six pairs fit in one list.
struct PairCase {
  const char* name;
  Rule rule;
  int gauss_points;
  std::span<const float> x;
  std::span<const float> wk;
  std::span<const float> wg;
  // First and last entries of X, WK and WG as published to 8 digits.
  float x_first, wk_first, wk_last, wg_first, wg_last;
};

template <class Table>
PairCase make_case(const char* name, Rule rule, int gauss_points, const Table& t, float x_first,
                   float wk_first, float wk_last, float wg_first, float wg_last) {
  return {name, rule, gauss_points, t.x, t.wk, t.wg, x_first, wk_first, wk_last, wg_first, wg_last};
}

std::vector<PairCase> all_pairs() {
  namespace d = quadrature::detail;
  return {
      make_case("qk15", &quadrature::qk15<Integrand&>, 7, d::qk15_table, 0.99145538f, 0.022935322f,
                0.20948215f, 0.12948497f, 0.41795918f),
      make_case("qk21", &quadrature::qk21<Integrand&>, 10, d::qk21_table, 0.99565715f, 0.011694639f,
                0.14944555f, 0.066671342f, 0.29552424f),
      make_case("qk31", &quadrature::qk31<Integrand&>, 15, d::qk31_table, 0.99800229f,
                0.0053774798f, 0.10133f, 0.030753242f, 0.20257825f),
      make_case("qk41", &quadrature::qk41<Integrand&>, 20, d::qk41_table, 0.99885905f,
                0.0030735838f, 0.076600716f, 0.017614007f, 0.15275338f),
      make_case("qk51", &quadrature::qk51<Integrand&>, 25, d::qk51_table, 0.99926209f,
                0.0019873839f, 0.061580818f, 0.011393799f, 0.12317605f),
      make_case("qk61", &quadrature::qk61<Integrand&>, 30, d::qk61_table, 0.99948442f,
                0.0013890137f, 0.051494729f, 0.0079681929f, 0.10285265f),
  };
}

// Published values carry 8 significant digits (0.10133 stands for 0.10133000).
constexpr double published_digits_tolerance = 1.0e-7;
// 50 epmach, as the float 5.9604645e-06 holds it (exactly 50 * 2^-23).
constexpr double roundoff_floor_factor = 5.9604645e-06f;
// Relative rounding of a table entry to float.
constexpr double float_rounding = 0x1p-24;

struct RuleOutput {
  float result = 0.0f, abserr = 0.0f, resabs = 0.0f, resasc = 0.0f;
};

RuleOutput apply(const PairCase& c, Integrand f, float a, float b) {
  RuleOutput out;
  c.rule(f, a, b, out.result, out.abserr, out.resabs, out.resasc);
  return out;
}

// Nodes (decreasing, non-negative) and weights of the n-point Gauss-Legendre
// rule, by Newton's method on the three-term recurrence, in double.
struct GaussRule {
  std::vector<double> x, w;
};
GaussRule gauss_legendre(int n) {
  GaussRule g;
  const double pi = std::acos(-1.0);
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    double x = std::cos(pi * (i - 0.25) / (n + 0.5));
    double dp = 1.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0, p1 = x;
      for (int k = 1; k < n; ++k) {
        const double p2 = ((2 * k + 1) * x * p1 - k * p0) / (k + 1);
        p0 = p1;
        p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / dp;
      x -= step;
      if (std::abs(step) < 1e-16) break;
    }
    g.x.push_back(x);
    g.w.push_back(2.0 / ((1.0 - x * x) * dp * dp));
  }
  return g;
}

TEST(KronrodRules, TablesStartAndEndWithThePublishedValues) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.x.size(), static_cast<std::size_t>(c.gauss_points + 1));
    ASSERT_EQ(c.wg.size(), static_cast<std::size_t>((c.gauss_points + 1) / 2));
    EXPECT_NEAR(c.x.front(), c.x_first, published_digits_tolerance * c.x_first);
    EXPECT_EQ(c.x.back(), 0.0f);
    EXPECT_NEAR(c.wk.front(), c.wk_first, published_digits_tolerance * c.wk_first);
    EXPECT_NEAR(c.wk.back(), c.wk_last, published_digits_tolerance * c.wk_last);
    EXPECT_NEAR(c.wg.front(), c.wg_first, published_digits_tolerance * c.wg_first);
    EXPECT_NEAR(c.wg.back(), c.wg_last, published_digits_tolerance * c.wg_last);
  }
  // Orientation: the second node of the 21-point table is the largest node
  // of the 10-point Gauss rule, with the first Gauss weight.
  EXPECT_NEAR(quadrature::detail::qk21_table.x[1], 0.97390652f,
              published_digits_tolerance * 0.97390652f);
}

TEST(KronrodRules, GaussNodesAndWeightsSitAtTheEvenPositions) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const GaussRule g = gauss_legendre(c.gauss_points);
    ASSERT_EQ(g.x.size(), c.wg.size());
    for (std::size_t j = 0; j < g.x.size(); ++j) {
      SCOPED_TRACE(j);
      const std::size_t i = 2 * j + 1;  // 1-based even position 2(j+1)
      const double node = i < c.x.size() ? c.x[i] : -1.0;
      EXPECT_NEAR(node, g.x[j], float_rounding * 1.0 + 1e-15);
      EXPECT_NEAR(c.wg[j], g.w[j], float_rounding * g.w[j] + 1e-15);
    }
    for (std::size_t i = 1; i < c.x.size(); ++i) EXPECT_LT(c.x[i], c.x[i - 1]);
  }
}

// Error of the g-point Gauss-Legendre rule for x^(2g) on [-1, 1]:
// 2^(2g+1) (g!)^4 / ((2g+1) ((2g)!)^2).
double gauss_remainder(int g) {
  return std::exp((2 * g + 1) * std::log(2.0) + 4 * std::lgamma(g + 1.0) - std::log(2.0 * g + 1.0) -
                  2 * std::lgamma(2 * g + 1.0));
}

// Sum of w * x^k over the full symmetric rule, in double from the float
// tables, and the first-order bound of its error due to the rounding of the
// tables to float: each term may be off by (1 + k) * 2^-24 relatively.
struct MomentSum {
  double value = 0.0, rounding_bound = 0.0;
};
MomentSum moment(std::span<const float> x, std::span<const float> w, bool centre, int k) {
  MomentSum s;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const bool is_centre = centre && i + 1 == w.size();
    const double term = (is_centre ? 1.0 : 2.0) * w[i] * std::pow(static_cast<double>(x[i]), k);
    s.value += k == 0 || !is_centre ? term : 0.0;
    s.rounding_bound += std::abs(term) * (1 + k) * float_rounding;
  }
  return s;
}

TEST(KronrodRules, RulesIntegrateMonomialsExactlyUpToTheirDegree) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const int g = c.gauss_points;
    std::vector<float> gauss_x;
    for (std::size_t i = 1; i + 1 < c.x.size(); i += 2) gauss_x.push_back(c.x[i]);
    const bool gauss_centre = g % 2 == 1;
    if (gauss_centre) gauss_x.push_back(0.0f);
    ASSERT_EQ(gauss_x.size(), c.wg.size());

    // Kronrod: degree 3g + 1, Gauss: degree 2g - 1 (odd powers vanish by
    // symmetry and are not informative).
    for (int k = 0; k <= 3 * g + 1; k += 2) {
      const double exact = 2.0 / (k + 1);
      const MomentSum kronrod = moment(c.x, c.wk, true, k);
      EXPECT_NEAR(kronrod.value, exact, 1.5 * kronrod.rounding_bound) << "Kronrod, x^" << k;
      if (k <= 2 * g - 1) {
        const MomentSum gauss = moment(gauss_x, c.wg, gauss_centre, k);
        EXPECT_NEAR(gauss.value, exact, 1.5 * gauss.rounding_bound) << "Gauss, x^" << k;
      }
    }
    // One degree beyond, the Gauss rule misses x^(2g) by its classical
    // remainder.
    const MomentSum beyond = moment(gauss_x, c.wg, gauss_centre, 2 * g);
    EXPECT_NEAR(2.0 / (2 * g + 1) - beyond.value, gauss_remainder(g), 1.5 * beyond.rounding_bound);
  }
}

TEST(KronrodRules, EvaluationOrderIsCentreGaussPairsThenKronrodPairs) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const float a = 0.0f, b = 1.0f;
    std::vector<float> calls;
    Integrand f = [&calls](float x) {
      calls.push_back(x);
      return x;
    };
    float result, abserr, resabs, resasc;
    c.rule(f, a, b, result, abserr, resabs, resasc);

    std::vector<float> expected{0.5f};
    auto pair = [&](std::size_t i) {
      const float d = static_cast<float>(0.5 * c.x[i]);
      expected.push_back(static_cast<float>(0.5 - d));
      expected.push_back(static_cast<float>(0.5 + d));
    };
    for (std::size_t i = 1; i + 1 < c.x.size(); i += 2) pair(i);  // Gauss nodes, outermost first
    for (std::size_t i = 0; i + 1 < c.x.size(); i += 2) pair(i);  // added Kronrod nodes
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(2 * c.gauss_points + 1));
    for (const float x : calls) {
      EXPECT_GT(x, a);
      EXPECT_LT(x, b);
    }
  }
  // The first three abscissae of qk15 on [0, 1].
  std::vector<float> calls;
  Integrand f = [&calls](float x) {
    calls.push_back(x);
    return 1.0f;
  };
  float result, abserr, resabs, resasc;
  quadrature::qk15(f, 0.0f, 1.0f, result, abserr, resabs, resasc);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], 0.5f);
  EXPECT_NEAR(calls[1], 0.5 - 0.5 * 0.94910789, 1e-7);
  EXPECT_NEAR(calls[2], 0.5 + 0.5 * 0.94910789, 1e-7);
}

// x^(2g - 1) on [0, 1] is integrated exactly by both rules, so the raw
// estimate is at rounding level and the reported one is the roundoff floor
// 50 epmach * resabs.
TEST(KronrodRules, ExactlyIntegratedPolynomialReportsTheRoundoffFloor) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const int degree = 2 * c.gauss_points - 1;
    const double exact = 1.0 / (degree + 1);
    const RuleOutput out = apply(
        c, [degree](float x) { return static_cast<float>(std::pow(double{x}, degree)); }, 0.0f,
        1.0f);
    EXPECT_NEAR(out.result, exact, 8 * quadrature::epmach * exact);
    EXPECT_NEAR(out.resabs, exact, 8 * quadrature::epmach * exact);
    EXPECT_EQ(out.abserr, static_cast<float>(roundoff_floor_factor * out.resabs));
    EXPECT_GT(out.resasc, 0.0f);
  }
}

// On [-1, 1] the Kronrod rule integrates x^(2g) exactly while the Gauss
// rule misses it by its classical remainder, so the raw estimate is known and
// the scaling
// resasc * min(1, (200 raw / resasc)^1.5) can be checked.
TEST(KronrodRules, RawEstimateIsScaledByTheSpread) {
  for (const auto& c : all_pairs()) {
    if (c.gauss_points > 10) continue;  // beyond, the raw estimate drowns in rounding
    SCOPED_TRACE(c.name);
    const int g = c.gauss_points;
    const double raw = gauss_remainder(g);
    const RuleOutput out = apply(
        c, [g](float x) { return static_cast<float>(std::pow(double{x}, 2 * g)); }, -1.0f, 1.0f);
    EXPECT_NEAR(out.result, 2.0 / (2 * g + 1), 8 * quadrature::epmach);
    const double scaled = out.resasc * std::min(1.0, std::pow(200.0 * raw / out.resasc, 1.5));
    ASSERT_LT(scaled, out.resasc);  // the case exercises the scaling, not saturation
    EXPECT_NEAR(out.abserr, scaled, 1e-2 * scaled);
  }
}

TEST(KronrodRules, UnresolvedIntegrandSaturatesAtTheSpread) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    // A jump inside the interval: the rules disagree by far more than
    // resasc / 200.
    const RuleOutput out = apply(
        c, [](float x) { return x < 0.3f ? 0.0f : 1.0f; }, 0.0f, 1.0f);
    EXPECT_GT(out.resasc, 0.0f);
    EXPECT_EQ(out.abserr, out.resasc);
  }
}

TEST(KronrodRules, ConstantIntegrandHasNoSpreadAndTheFloorAsEstimate) {
  const float c0 = 3.0f;
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const RuleOutput out = apply(
        c, [c0](float) { return c0; }, 0.0f, 1.0f);
    EXPECT_NEAR(out.result, c0, 4 * quadrature::epmach * c0);
    EXPECT_NEAR(out.resabs, c0, 4 * quadrature::epmach * c0);
    EXPECT_LT(out.resasc, 4 * quadrature::epmach * c0);
    EXPECT_EQ(out.abserr, static_cast<float>(roundoff_floor_factor * out.resabs));
  }
}

TEST(KronrodRules, FloorIsNotAppliedToAnIntegrandBelowTheUnderflowThreshold) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    // resabs = 1e-35 < uflow / (50 epmach) = 1.97e-33.
    const RuleOutput out = apply(
        c, [](float) { return 1.0e-35f; }, 0.0f, 1.0f);
    EXPECT_NEAR(out.resabs, 1.0e-35f, 1.0e-41f);
    EXPECT_LT(out.abserr, static_cast<float>(roundoff_floor_factor * out.resabs));
  }
}

TEST(KronrodRules, ZeroIntegrandGivesZeroEverywhere) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const RuleOutput out = apply(
        c, [](float) { return 0.0f; }, -2.0f, 5.0f);
    EXPECT_EQ(out.result, 0.0f);
    EXPECT_EQ(out.abserr, 0.0f);
    EXPECT_EQ(out.resabs, 0.0f);
    EXPECT_EQ(out.resasc, 0.0f);
  }
}

TEST(KronrodRules, ZeroLengthIntervalGivesZeroButEvaluatesEveryPoint) {
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    std::vector<float> calls;
    const RuleOutput out = apply(
        c,
        [&calls](float x) {
          calls.push_back(x);
          return 2.0f + x;
        },
        0.75f, 0.75f);
    EXPECT_EQ(out.result, 0.0f);
    EXPECT_EQ(out.abserr, 0.0f);
    EXPECT_EQ(out.resabs, 0.0f);
    EXPECT_EQ(out.resasc, 0.0f);
    EXPECT_EQ(calls, std::vector<float>(2 * c.gauss_points + 1, 0.75f));
  }
}

TEST(KronrodRules, SwappingTheEndsNegatesOnlyTheResult) {
  auto f = [](float x) { return std::exp(x) * std::sin(3.0f * x); };
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const RuleOutput forward = apply(c, f, -0.5f, 2.0f);
    const RuleOutput backward = apply(c, f, 2.0f, -0.5f);
    EXPECT_EQ(backward.result, -forward.result);
    EXPECT_EQ(backward.abserr, forward.abserr);
    EXPECT_EQ(backward.resabs, forward.resabs);
    EXPECT_EQ(backward.resasc, forward.resasc);
  }
}

// exp on [0, 1]: every rule resolves it to float precision, and the error
// estimate covers the true error.
TEST(KronrodRules, SmoothIntegrandIsAccurateAndItsErrorIsBounded) {
  const double exact = std::exp(1.0) - 1.0;
  for (const auto& c : all_pairs()) {
    SCOPED_TRACE(c.name);
    const RuleOutput out = apply(
        c, [](float x) { return std::exp(x); }, 0.0f, 1.0f);
    EXPECT_NEAR(out.result, exact, 8 * quadrature::epmach * exact);
    EXPECT_GE(out.abserr, std::abs(out.result - exact));
    EXPECT_NEAR(out.resabs, exact, 8 * quadrature::epmach * exact);
  }
}

}  // namespace
