// Accuracy of the extrapolating integrators on integrals with known values:
// end-point singularities of several strengths, interior singularities at
// break points, slowly decaying tails, and divergent integrals that must be
// reported as failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "quadrature/constants.hpp"
#include "quadrature/qagi.hpp"
#include "quadrature/qagp.hpp"
#include "quadrature/qags.hpp"

namespace {

// Picks the integrator that integrate() calls for a row, and with it which of the range fields b,
// inf and points are read.
enum class Method { qags, qagp, qagi };

// NaN marks a row without a finite integral. It compares unequal even to itself, so the tests must
// detect it with std::isnan; a == comparison with this constant would never hold.
constexpr double divergent = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

// One row of the table. The rows are brace-initialised by position, so adding or reordering fields
// means changing every row. Fields that a method does not use are still written, as 0 or {}.
struct AccuracyCase {
  const char* name;
  Method method;
  // A plain function pointer, so the lambdas in the table cannot capture anything; constants such
  // as 0.3f are written inside the lambda and repeated in points and exact.
  float (*f)(float);
  float a;  // lower end, or the finite end of an infinite range
  float b;  // upper end (qags, qagp)
  // 1 stands for [a, inf), -1 for (-inf, a] and 2 for the whole line; 0 fills the rows of the
  // finite methods.
  int inf;  // direction of an infinite range (qagi)
  // Interior break points only, without the ends of the range. They need not be sorted: one row
  // deliberately passes 0.75 before 0.25.
  std::vector<float> points;
  // The only accuracy requested, because integrate() passes an absolute tolerance of 0.
  float epsrel;
  double exact;  // the integral, or `divergent`
};

// Besides the requested accuracy the result carries the rounding of a float
// sum: the integrators cannot come closer than a few units in the last place.
constexpr double rounding_allowance = 8.0 * double{quadrature::epmach};

// Integral of log|x - c| over [0, 1].
double log_distance_integral(double c) {
  // Splitting at c leaves the integral of log u over [0, c] and over [0, 1 - c], each of the form
  // t log t - t; the linear parts add up to -1. For c = 0.25 this is -0.3466 - 0.2158 - 1 =
  // -1.5623. c must lie strictly between 0 and 1: at either end 0 * log 0 gives NaN, which the
  // tests would take for a divergent row.
  return c * std::log(c) + (1.0 - c) * std::log(1.0 - c) - 1.0;
}

// Integral of |x - c|^p over [0, 1], p > -1.
double power_distance_integral(double c, double p) {
  // The two sides of c integrate separately to t^(p+1) / (p+1), with t = c and t = 1 - c. For c =
  // 0.5 and p = -0.8 both powers are 0.5^0.2 = 0.8706, so the result is 1.7411 / 0.2 = 8.706.
  // Callers pass the float that the integrand uses, such as 0.3f, so that the exact value belongs
  // to the singularity as it is really placed.
  return (std::pow(c, p + 1.0) + std::pow(1.0 - c, p + 1.0)) / (p + 1.0);
}

// x^3 log|(x^2 - 1)(x^2 - 2)| over [0, 3]: with u = x^2, v = u - c, an
// antiderivative of (v + c) log|v| is v^2/2 log|v| - v^2/4 + c (v log|v| - v).
double log_product_integral() {
  // v log|v| tends to 0 at v = 0, so the antiderivative is continuous across the singularity and
  // the end points alone suffice. It must not be evaluated at v = 0 itself, where 0 * log 0 is
  // NaN; the limits used below are 8 and -1, then 7 and -2.
  auto antiderivative = [](double v, double c) {
    const double lv = std::log(std::abs(v));
    return v * v / 2.0 * lv - v * v / 4.0 + c * (v * lv - v);
  };
  double sum = 0.0;
  // The log of the product is a sum of two logs, one for each c, and x in [0, 3] makes u run from
  // 0 to 9. The terms are about 58.428 for c = 1 and 47.054 for c = 2.
  for (double c : {1.0, 2.0}) sum += antiderivative(9.0 - c, c) - antiderivative(-c, c);
  // The half comes from the substitution: x^3 dx = u du / 2. The result is about 52.741.
  return 0.5 * sum;
}

// The table is built on the first call and then shared by the tests, which split it between them:
// rows with a finite exact value go to one test, NaN rows to the other.
const std::vector<AccuracyCase>& cases() {
  static const std::vector<AccuracyCase> table = {
      // Algebraic and logarithmic end-point singularities on [0, 1].
      {"x^-1/2",
       Method::qags,
       [](float x) { return 1.0f / std::sqrt(x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       2.0},
      {"x^-1/4",
       Method::qags,
       [](float x) { return 1.0f / std::sqrt(std::sqrt(x)); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       4.0 / 3.0},
      {"x^-0.9",
       Method::qags,
       [](float x) { return std::pow(x, -0.9f); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       10.0},
      {"x^1/2",
       Method::qags,
       [](float x) { return std::sqrt(x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-5f,
       2.0 / 3.0},
      {"log x",
       Method::qags,
       [](float x) { return std::log(x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       -1.0},
      {"log^2 x",
       Method::qags,
       [](float x) { return std::log(x) * std::log(x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       2.0},
      {"x^-1/2 log x",
       Method::qags,
       [](float x) { return std::log(x) / std::sqrt(x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       -4.0},
      {"log x / (1 + x)",
       Method::qags,
       [](float x) { return std::log(x) / (1.0f + x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       -pi * pi / 12.0},
      {"1 / ((1 + x) x^1/2)",
       Method::qags,
       [](float x) { return 1.0f / ((1.0f + x) * std::sqrt(x)); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       pi / 2.0},
      {"e^-x x^-1/2",
       Method::qags,
       [](float x) { return std::exp(-x) / std::sqrt(x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-4f,
       std::sqrt(pi) * std::erf(1.0)},
      {"log sin x",
       Method::qags,
       [](float x) { return std::log(std::sin(x)); },
       0.0f,
       std::numbers::pi_v<float> / 2.0f,
       0,
       {},
       1.0e-4f,
       -pi / 2.0 * std::log(2.0)},
      {"log(1 - x)",
       Method::qags,
       [](float x) { return std::log(1.0f - x); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-3f,
       -1.0},
      // Interior singularity at 0, which no bisection point of [-1, 2]
      // (a dyadic fraction of 3 away from -1) ever reaches.
      {"|x|^-1/2 on [-1, 2]",
       Method::qags,
       [](float x) { return 1.0f / std::sqrt(std::abs(x)); },
       -1.0f,
       2.0f,
       0,
       {},
       1.0e-3f,
       2.0 + 2.0 * std::sqrt(2.0)},
      {"log|x - 1/3|, no break point",
       Method::qags,
       [](float x) { return std::log(std::abs(x - 1.0f / 3.0f)); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-3f,
       log_distance_integral(1.0f / 3.0f)},

      // Interior singularities and a jump at break points.
      {"|x - 0.3|^-1/2",
       Method::qagp,
       [](float x) { return 1.0f / std::sqrt(std::abs(x - 0.3f)); },
       0.0f,
       1.0f,
       0,
       {0.3f},
       1.0e-3f,
       power_distance_integral(0.3f, -0.5)},
      {"|x - 0.5|^-0.8",
       Method::qagp,
       [](float x) { return std::pow(std::abs(x - 0.5f), -0.8f); },
       0.0f,
       1.0f,
       0,
       {0.5f},
       1.0e-3f,
       power_distance_integral(0.5, -0.8)},
      {"x^3 log|(x^2 - 1)(x^2 - 2)|",
       Method::qagp,
       [](float x) { return x * x * x * std::log(std::abs((x * x - 1.0f) * (x * x - 2.0f))); },
       0.0f,
       3.0f,
       0,
       {1.0f, std::sqrt(2.0f)},
       1.0e-3f,
       log_product_integral()},
      {"log|x - 1/4| + log|x - 3/4|",
       Method::qagp,
       [](float x) { return std::log(std::abs(x - 0.25f)) + std::log(std::abs(x - 0.75f)); },
       0.0f,
       1.0f,
       0,
       {0.75f, 0.25f},
       1.0e-4f,
       log_distance_integral(0.25) + log_distance_integral(0.75)},
      {"jump at 0.6",
       Method::qagp,
       [](float x) { return x < 0.6f ? x : x + 1.0f; },
       0.0f,
       1.0f,
       0,
       {0.6f},
       1.0e-5f,
       0.5 + (1.0 - double{0.6f})},

      // Infinite ranges: fast and slow tails, singularities at the finite end.
      {"e^-x on [0, inf)",
       Method::qagi,
       [](float x) { return std::exp(-x); },
       0.0f,
       0.0f,
       1,
       {},
       1.0e-5f,
       1.0},
      {"x e^x on (-inf, 0]",
       Method::qagi,
       [](float x) { return x * std::exp(x); },
       0.0f,
       0.0f,
       -1,
       {},
       1.0e-5f,
       -1.0},
      {"1 / (1 + x^2) on [0, inf)",
       Method::qagi,
       [](float x) { return 1.0f / (1.0f + x * x); },
       0.0f,
       0.0f,
       1,
       {},
       1.0e-5f,
       pi / 2.0},
      {"1 / (1 + x^2) on the line",
       Method::qagi,
       [](float x) { return 1.0f / (1.0f + x * x); },
       0.0f,
       0.0f,
       2,
       {},
       1.0e-5f,
       pi},
      {"1 / (1 + x^4) on the line",
       Method::qagi,
       [](float x) { return 1.0f / (1.0f + x * x * x * x); },
       0.0f,
       0.0f,
       2,
       {},
       1.0e-5f,
       pi / std::sqrt(2.0)},
      {"x^-3/2 on [1, inf)",
       Method::qagi,
       [](float x) { return 1.0f / (x * std::sqrt(x)); },
       1.0f,
       0.0f,
       1,
       {},
       1.0e-4f,
       2.0},
      {"log x / x^2 on [1, inf)",
       Method::qagi,
       [](float x) { return std::log(x) / (x * x); },
       1.0f,
       0.0f,
       1,
       {},
       1.0e-4f,
       1.0},
      {"log x / (1 + 100 x^2) on [0, inf)",
       Method::qagi,
       [](float x) { return std::log(x) / (1.0f + 100.0f * x * x); },
       0.0f,
       0.0f,
       1,
       {},
       1.0e-4f,
       -pi * std::log(10.0) / 20.0},
      {"1 / ((1 + x) x^1/2) on [0, inf)",
       Method::qagi,
       [](float x) { return 1.0f / ((1.0f + x) * std::sqrt(x)); },
       0.0f,
       0.0f,
       1,
       {},
       1.0e-4f,
       pi},
      {"e^-x x^-1/2 on [0, inf)",
       Method::qagi,
       [](float x) { return std::exp(-x) / std::sqrt(x); },
       0.0f,
       0.0f,
       1,
       {},
       1.0e-4f,
       std::sqrt(pi)},

      // Divergent integrals.
      {"1/x on [0, 1]",
       Method::qags,
       [](float x) { return 1.0f / x; },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-3f,
       divergent},
      {"x^-3/2 on [0, 1]",
       Method::qags,
       [](float x) { return 1.0f / (x * std::sqrt(x)); },
       0.0f,
       1.0f,
       0,
       {},
       1.0e-3f,
       divergent},
      {"1/|x - 0.5| at a break point",
       Method::qagp,
       [](float x) { return 1.0f / std::abs(x - 0.5f); },
       0.0f,
       1.0f,
       0,
       {0.5f},
       1.0e-3f,
       divergent},
      {"1/x on [1, inf)",
       Method::qagi,
       [](float x) { return 1.0f / x; },
       1.0f,
       0.0f,
       1,
       {},
       1.0e-3f,
       divergent},
      {"x^-1/2 on [1, inf)",
       Method::qagi,
       [](float x) { return 1.0f / std::sqrt(x); },
       1.0f,
       0.0f,
       1,
       {},
       1.0e-3f,
       divergent},
  };
  return table;
}

struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  // Starts at a value other than 0, so that a status that was never set is not read as success.
  int ier = -1;
};

// Runs the row's integrator with an absolute tolerance of 0, so convergence is decided by epsrel
// alone. The integrators return everything through reference arguments, which are gathered here in
// one Outcome.
Outcome integrate(const AccuracyCase& c) {
  Outcome r;
  switch (c.method) {
    case Method::qags:
      quadrature::qags(c.f, c.a, c.b, 0.0f, c.epsrel, r.result, r.abserr, r.neval, r.ier);
      break;
    case Method::qagp:
      // Following the QUADPACK convention, the count is the number of break points plus two, for
      // the two ends of the range: one break point gives 3, two give 4.
      quadrature::qagp(c.f, c.a, c.b, static_cast<int>(c.points.size()) + 2, c.points, 0.0f,
                       c.epsrel, r.result, r.abserr, r.neval, r.ier);
      break;
    case Method::qagi:
      // The direction inf takes the place of the upper end, so b is not read.
      quadrature::qagi(c.f, c.a, c.inf, 0.0f, c.epsrel, r.result, r.abserr, r.neval, r.ier);
      break;
  }
  return r;
}

// The other tests loop over the table and would pass without checking anything if it were emptied;
// this keeps a minimum of convergent rows.
TEST(ExtrapolationAccuracy, table_has_enough_cases) {
  int convergent = 0;
  for (const auto& c : cases()) convergent += std::isnan(c.exact) ? 0 : 1;
  EXPECT_GE(convergent, 20);
}

TEST(ExtrapolationAccuracy, convergent_integrals_meet_the_request) {
  for (const auto& c : cases()) {
    if (std::isnan(c.exact)) continue;
    // Adds the row's name to each failure message, since all rows share the same assertions.
    SCOPED_TRACE(c.name);
    const Outcome r = integrate(c);
    EXPECT_EQ(r.ier, 0);
    // A failed status has already been recorded, and the result of such a run is not held to the
    // accuracy bounds. The loop goes on to the next row.
    if (r.ier != 0) continue;
    // The subtraction is done in double, so it adds no float rounding of its own to the error.
    const double error = std::abs(r.result - c.exact);
    // For x^-0.9, with exact value 10 and epsrel 1e-4, the request is 1e-3. The bound scales with
    // the exact value, so a row whose integral is 0 would be left with no tolerance at all; no row
    // has one.
    const double requested = double{c.epsrel} * std::abs(c.exact);
    EXPECT_LE(error, requested + rounding_allowance * std::abs(c.exact)) << r.result;
    // The error estimate also bounds the error actually made.
    EXPECT_LE(error, r.abserr + rounding_allowance * std::abs(c.exact)) << r.abserr;
  }
}

TEST(ExtrapolationAccuracy, divergent_integrals_are_reported) {
  for (const auto& c : cases()) {
    if (!std::isnan(c.exact)) continue;
    SCOPED_TRACE(c.name);
    const Outcome r = integrate(c);
    // Any nonzero status is accepted, because which failure is noticed first may differ between
    // integrands.
    EXPECT_NE(r.ier, 0) << r.result;
    // In QUADPACK, 6 means that the input was rejected. Such a run never examined the integrand,
    // so it must not count as having detected the divergence.
    EXPECT_NE(r.ier, 6);
  }
}

}  // namespace
