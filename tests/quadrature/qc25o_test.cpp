#include "quadrature/qc25o.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "weighted_reference.hpp"

namespace {

using quadrature::qc25o;
using quadrature::qc25o_moments;

// Moment table of `rows` levels with its row count.
struct Table {
  explicit Table(int rows) : maxp1(rows), chebmo(static_cast<std::size_t>(rows) * qc25o_moments) {}
  float& at(int m, int k) { return chebmo[static_cast<std::size_t>((k - 1) * maxp1 + m - 1)]; }
  int maxp1;
  int momcom = 0;
  std::vector<float> chebmo;
};

struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  float resabs = 0.0f;
  float resasc = 0.0f;
};

template <class F>
Outcome run(F&& f, float a, float b, float omega, int integr, int nrmom, int ksave, Table& t) {
  Outcome o;
  qc25o(f, a, b, omega, integr, nrmom, t.maxp1, ksave, o.result, o.abserr, o.neval, o.resabs,
        o.resasc, t.momcom, t.chebmo);
  return o;
}

// Integral over [-1, 1] of T_(k-1)(t) cos(p t) (k odd) or sin(p t) (k even).
double moment(double p, int k) {
  const auto g = [&](double t) {
    const double w = k % 2 == 1 ? std::cos(p * t) : std::sin(p * t);
    return reference::chebyshev_t(k - 1, t) * w;
  };
  return reference::composite(g, -1.0, 1.0, 64);
}

float one(float) { return 1.0f; }

TEST(Qc25o, SmallParameterUsesTheFifteenPointRuleAndLeavesTheTable) {
  Table t(3);
  for (float& v : t.chebmo) v = 7.0f;
  // p = omega h = 1.5 * 1 <= 2.
  const Outcome o = run(one, 0.0f, 2.0f, 1.5f, 1, 0, 0, t);
  EXPECT_EQ(o.neval, 15);
  EXPECT_EQ(t.momcom, 0);
  for (float v : t.chebmo) EXPECT_EQ(v, 7.0f);
  EXPECT_NEAR(o.result, std::sin(3.0) / 1.5, 1e-6);
  EXPECT_LT(o.resasc, 1e30f);  // the 15-point rule's own resasc
}

TEST(Qc25o, MomentsAgreeWithTheirDefiningIntegrals) {
  // p = 10 and p = 30 are the documented cases (boundary value problem with
  // the closed sine relation, and forward recursions); the others probe the
  // ends of each range.
  for (float p : {2.5f, 5.0f, 10.0f, 24.0f, 24.5f, 30.0f, 100.0f}) {
    Table t(2);
    // [-1, 1] has half-length 1, so p = omega.
    const Outcome o = run(one, -1.0f, 1.0f, p, 1, 0, 0, t);
    ASSERT_EQ(o.neval, 25);
    ASSERT_EQ(t.momcom, 1);
    for (int k = 1; k <= 25; ++k) {
      const double exact = moment(p, k);
      EXPECT_NEAR(t.at(1, k), exact, 2e-6 + 2e-5 * std::abs(exact)) << "p = " << p << ", k = " << k;
    }
  }
}

TEST(Qc25o, ConstantAgainstCosineAndSine) {
  // f = 1: the integral of cos(omega x) over [a, b] is
  // (sin(omega b) - sin(omega a)) / omega, of sin(omega x) it is
  // (cos(omega a) - cos(omega b)) / omega.
  const struct {
    float a, b, omega;
  } cases[] = {{0.0f, 1.0f, 10.0f}, {0.3f, 2.0f, 7.0f}, {-3.0f, 5.0f, 13.0f}, {1.0f, 2.0f, 80.0f}};
  for (const auto& c : cases) {
    const double a = c.a;
    const double b = c.b;
    const double w = c.omega;
    Table tc(3);
    const Outcome oc = run(one, c.a, c.b, c.omega, 1, 0, 0, tc);
    EXPECT_EQ(oc.neval, 25);
    EXPECT_EQ(oc.resasc, std::numeric_limits<float>::max());
    EXPECT_NEAR(oc.result, (std::sin(w * b) - std::sin(w * a)) / w, 2e-6 * (b - a));
    Table ts(3);
    const Outcome os = run(one, c.a, c.b, c.omega, 2, 0, 0, ts);
    EXPECT_NEAR(os.result, (std::cos(w * a) - std::cos(w * b)) / w, 2e-6 * (b - a));
  }
}

TEST(Qc25o, SmoothIntegrandWithinItsEstimate) {
  const auto g = [](double x) { return std::exp(-x) * (1.0 + x * x); };
  const auto f = [&](float x) { return static_cast<float>(g(x)); };
  for (int integr : {1, 2}) {
    for (float omega : {1.0f, 3.0f, 8.0f, 40.0f}) {
      const double exact = reference::composite(
          [&](double x) {
            return g(x) * (integr == 1 ? std::cos(omega * x) : std::sin(omega * x));
          },
          0.5, 1.5, 64);
      Table t(2);
      const Outcome o = run(f, 0.5f, 1.5f, omega, integr, 0, 0, t);
      EXPECT_LE(std::abs(o.result - exact), o.abserr + 1e-6)
          << "omega = " << omega << ", integr = " << integr;
      EXPECT_LT(std::abs(o.result - exact), 1e-5) << "omega = " << omega;
    }
  }
}

TEST(Qc25o, ErrorEstimateComparesTheTwoSeriesAndTheTailOfTheLonger) {
  // Independent double evaluation: the Chebyshev coefficients as discrete
  // cosine sums, the moments as integrals, and the estimate from the
  // differences of the degree-12 and degree-24 series plus the terms of
  // degree 14 to 23 of the latter, weighted by |cos| and |sin| of
  // omega * centre. f = 1/(1 + 4 x^2) on [-1, 1] has coefficients decaying
  // like 1.618^-k, well above rounding.
  const double pi = 3.14159265358979323846;
  const auto g = [](double x) { return 1.0 / (1.0 + 4.0 * x * x); };
  const auto f = [&](float x) { return static_cast<float>(g(x)); };
  for (int integr : {1, 2}) {
    for (float omega : {6.0f, 30.0f}) {
      Table t(2);
      // Shifted by 0.25 so that both the cosine and the sine of omega * centre
      // matter.
      const Outcome o =
          run([&](float x) { return f(x - 0.25f); }, -0.75f, 1.25f, omega, integr, 0, 0, t);
      double c24[25];
      double c12[13];
      for (int k = 0; k <= 24; ++k) {
        double s = 0.0;
        for (int j = 0; j <= 24; ++j) {
          s += (j == 0 || j == 24 ? 0.5 : 1.0) * g(std::cos(j * pi / 24.0)) *
               std::cos(k * j * pi / 24.0);
        }
        c24[k] = s / (k == 0 || k == 24 ? 24.0 : 12.0);
      }
      for (int k = 0; k <= 12; ++k) {
        double s = 0.0;
        for (int j = 0; j <= 12; ++j) {
          s += (j == 0 || j == 12 ? 0.5 : 1.0) * g(std::cos(j * pi / 12.0)) *
               std::cos(k * j * pi / 12.0);
        }
        c12[k] = s / (k == 0 || k == 12 ? 12.0 : 6.0);
      }
      double estc = 0.0;  // even degrees: cosine moments
      double ests = 0.0;  // odd degrees: sine moments
      for (int n = 0; n <= 24; ++n) {
        const double mu = moment(omega, n + 1);
        double term = 0.0;
        if (n <= 12) {
          term = std::abs((c12[n] - c24[n]) * mu);
        } else if (n >= 14) {
          term = std::abs(c24[n] * mu);
        }
        if (n % 2 == 0) {
          estc += term;
        } else {
          ests += term;
        }
      }
      const double cw = std::cos(omega * 0.25);
      const double sw = std::sin(omega * 0.25);
      const double expected = integr == 1 ? std::abs(cw * estc) + std::abs(sw * ests)
                                          : std::abs(cw * ests) + std::abs(sw * estc);
      EXPECT_NEAR(o.abserr, expected, 0.02 * expected) << "omega = " << omega;
    }
  }
}

TEST(Qc25o, SamplesTheEndsAndCentreFirst) {
  std::vector<float> xs;
  const auto f = [&](float x) {
    xs.push_back(x);
    return 1.0f;
  };
  Table t(2);
  run(f, 1.0f, 3.0f, 5.0f, 1, 0, 0, t);
  ASSERT_EQ(xs.size(), 25u);
  EXPECT_EQ(xs[0], 3.0f);
  EXPECT_EQ(xs[1], 2.0f);
  EXPECT_EQ(xs[2], 1.0f);
  // Then the pairs centre + h x(i), centre - h x(i), x(i) = cos(i pi / 24).
  for (int i = 1; i <= 11; ++i) {
    const double node = std::cos(i * 3.14159265358979323846 / 24.0);
    EXPECT_NEAR(xs[1 + 2 * i], 2.0 + node, 2e-7) << i;
    EXPECT_NEAR(xs[2 + 2 * i], 2.0 - node, 2e-7) << i;
  }
}

TEST(Qc25o, RowsAreMadeOncePerLevelAndReused) {
  const auto f = [](float x) { return 1.0f / (1.0f + x); };
  Table t(5);
  // Level 0 on [0, 8] with omega 2 (p = 8), then its halves (p = 4).
  run(f, 0.0f, 8.0f, 2.0f, 1, 0, 0, t);
  EXPECT_EQ(t.momcom, 1);
  run(f, 0.0f, 4.0f, 2.0f, 1, 1, 0, t);
  EXPECT_EQ(t.momcom, 2);
  const float row2 = t.at(2, 1);
  EXPECT_NEAR(row2, moment(4.0, 1), 1e-6);
  run(f, 4.0f, 8.0f, 2.0f, 1, 1, 1, t);
  EXPECT_EQ(t.momcom, 2);
  // Another subinterval of level 1 uses the stored row; level 0 again too.
  const Outcome again = run(f, 8.0f, 12.0f, 2.0f, 1, 1, 0, t);
  EXPECT_EQ(t.momcom, 2);
  EXPECT_EQ(again.neval, 25);
  const Outcome level0 = run(f, 0.0f, 8.0f, 2.0f, 1, 0, 0, t);
  EXPECT_EQ(t.momcom, 2);
  EXPECT_EQ(level0.neval, 25);
  const double exact =
      reference::composite([](double x) { return std::cos(2.0 * x) / (1.0 + x); }, 8.0, 12.0, 64);
  EXPECT_NEAR(again.result, exact, 1e-5);
}

TEST(Qc25o, SecondHalfUsesTheRowTheFirstHalfMade) {
  // Poisoning the row between the two calls shows that the call with
  // ksave = 1 reads it and does not recompute it, for a stored row (maxp1 =
  // 4) and for the scratch row (maxp1 = 1).
  for (int rows : {4, 1}) {
    Table t(rows);
    const Outcome first = run(one, 0.0f, 1.0f, 10.0f, 1, 0, 0, t);
    EXPECT_EQ(first.neval, 25);
    EXPECT_EQ(t.momcom, rows == 1 ? 0 : 1);
    const Outcome second = run(one, 1.0f, 2.0f, 10.0f, 1, 0, 1, t);
    EXPECT_NEAR(second.result, (std::sin(20.0) - std::sin(10.0)) / 10.0, 2e-6) << rows;
    for (int k = 1; k <= 25; ++k) t.at(1, k) = std::numeric_limits<float>::quiet_NaN();
    const Outcome poisoned = run(one, 1.0f, 2.0f, 10.0f, 1, 0, 1, t);
    EXPECT_TRUE(std::isnan(poisoned.result)) << rows;
  }
}

TEST(Qc25o, SingleRowTableSharesTheScratchRowAtEveryLevel) {
  Table t(1);
  const auto f = [](float x) { return x; };
  const float omega = 3.0f;
  // Levels 0, 1, 2 of [0, 8]: p = 12, 6, 3.
  const float widths[3] = {8.0f, 4.0f, 2.0f};
  for (int level = 0; level < 3; ++level) {
    const float b = widths[level];
    const Outcome o = run(f, 0.0f, b, omega, 1, level, 0, t);
    EXPECT_EQ(t.momcom, 0);
    EXPECT_EQ(o.neval, 25);
    const double p = omega * 0.5 * b;
    EXPECT_NEAR(t.at(1, 1), 2.0 * std::sin(p) / p, 1e-6) << level;
    const double bd = b;
    const double exact = (bd * std::sin(3.0 * bd)) / 3.0 + (std::cos(3.0 * bd) - 1.0) / 9.0;
    EXPECT_NEAR(o.result, exact, 1e-5 * bd) << level;
  }
}

}  // namespace
