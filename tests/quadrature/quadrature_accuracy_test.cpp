// Accuracy of qag (every key) and qng on integrals with known closed forms:
// smooth, peaked, oscillatory and mildly singular at an end point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "quadrature/constants.hpp"
#include "quadrature/qag.hpp"
#include "quadrature/qng.hpp"

namespace {

using std::numbers::pi;

// One test integral with its reference value. The exact value is F(b) - F(a), so F must be finite
// at both end points even where f is not: the log(x) entry returns 0 at x = 0 because 0 * log(0)
// would give NaN.
struct IntegralCase {
  const char* name;
  std::function<double(double)> f;  // the integrand, evaluated in double
  std::function<double(double)> F;  // an antiderivative (or a closed form of the integral)
  // a may exceed b. The exact value then changes sign with the range, while abs_integral stays
  // positive.
  float a, b;
  // Differs from |integral| when f changes sign: x^3 on [-1, 2] integrates to 4 - 0.25 = 3.75, but
  // its absolute value integrates to 4 + 0.25 = 4.25.
  double abs_integral;  // integral of |f| over the range, the scale of rounding
  bool smooth;          // every rule must converge on it
};

// Peak of height 1/w^2 at x = c with antiderivative atan((x - c) / w) / w. For w = 0.01 the height
// is 10000 and the area over [0, 1] about 310.
double lorentz(double x, double c, double w) { return 1.0 / ((x - c) * (x - c) + w * w); }

// Builds a new list on each call; a range-for over the returned temporary keeps it alive for the
// whole loop. Entries such as 1/sqrt(x) and log(x) are infinite at x = 0, so a finite result
// depends on the rules sampling strictly inside the range.
std::vector<IntegralCase> cases() {
  return {
      {"x^2", [](double x) { return x * x; }, [](double x) { return x * x * x / 3; }, 0.0f, 1.0f,
       1.0 / 3, true},
      {"x^3 on [-1, 2]", [](double x) { return x * x * x; },
       [](double x) { return x * x * x * x / 4; }, -1.0f, 2.0f, 4.25, true},
      {"exp", [](double x) { return std::exp(x); }, [](double x) { return std::exp(x); }, 0.0f,
       1.0f, std::exp(1.0) - 1, true},
      {"exp(-x) on [0, 20]", [](double x) { return std::exp(-x); },
       [](double x) { return -std::exp(-x); }, 0.0f, 20.0f, 1.0 - std::exp(-20.0), true},
      {"cos on [0, 1.5]", [](double x) { return std::cos(x); },
       [](double x) { return std::sin(x); }, 0.0f, 1.5f, std::sin(1.5), true},
      {"1/(1+x^2)", [](double x) { return 1 / (1 + x * x); }, [](double x) { return std::atan(x); },
       0.0f, 1.0f, pi / 4, true},
      {"Runge 1/(1+25x^2)", [](double x) { return 1 / (1 + 25 * x * x); },
       [](double x) { return std::atan(5 * x) / 5; }, -1.0f, 1.0f, 0.4 * std::atan(5.0), true},
      {"1/(1+x)", [](double x) { return 1 / (1 + x); }, [](double x) { return std::log1p(x); },
       0.0f, 1.0f, std::log(2.0), true},
      {"1/x on [1, 100]", [](double x) { return 1 / x; }, [](double x) { return std::log(x); },
       1.0f, 100.0f, std::log(100.0), true},
      {"log(1+x)", [](double x) { return std::log1p(x); },
       [](double x) { return (1 + x) * std::log1p(x) - x; }, 0.0f, 1.0f, 2 * std::log(2.0) - 1,
       true},
      {"cosh on [-1, 1]", [](double x) { return std::cosh(x); },
       [](double x) { return std::sinh(x); }, -1.0f, 1.0f, 2 * std::sinh(1.0), true},
      {"exp(-x^2) on [-3, 3]", [](double x) { return std::exp(-x * x); },
       [](double x) { return std::sqrt(pi) / 2 * std::erf(x); }, -3.0f, 3.0f,
       std::sqrt(pi) * std::erf(3.0), true},
      {"Gaussian peak at 0.3, width 0.1",
       [](double x) { return std::exp(-100 * (x - 0.3) * (x - 0.3)); },
       [](double x) { return std::sqrt(pi) / 20 * std::erf(10 * (x - 0.3)); }, 0.0f, 1.0f,
       std::sqrt(pi) / 20 * (std::erf(7.0) + std::erf(3.0)), false},
      {"Lorentz peak at 0.5, width 0.01", [](double x) { return lorentz(x, 0.5, 0.01); },
       [](double x) { return std::atan((x - 0.5) / 0.01) / 0.01; }, 0.0f, 1.0f,
       2 * std::atan(50.0) / 0.01, false},
      {"Lorentz peak at 0.37, width 0.003", [](double x) { return lorentz(x, 0.37, 0.003); },
       [](double x) { return std::atan((x - 0.37) / 0.003) / 0.003; }, 0.0f, 1.0f,
       (std::atan(0.63 / 0.003) + std::atan(0.37 / 0.003)) / 0.003, false},
      {"sin on [0, 10]", [](double x) { return std::sin(x); },
       [](double x) { return -std::cos(x); }, 0.0f, 10.0f, 6.0 + (1 - std::cos(10.0 - 3 * pi)),
       false},
      {"x sin(30x)", [](double x) { return x * std::sin(30 * x); },
       [](double x) { return std::sin(30 * x) / 900 - x * std::cos(30 * x) / 30; }, 0.0f, 1.0f,
       0.32, false},
      {"exp(x) cos(x) on [0, 3]", [](double x) { return std::exp(x) * std::cos(x); },
       [](double x) { return std::exp(x) * (std::sin(x) + std::cos(x)) / 2; }, 0.0f, 3.0f, 14.0,
       true},
      {"tanh step at 0.37", [](double x) { return std::tanh(50 * (x - 0.37)); },
       [](double x) { return std::log(std::cosh(50 * (x - 0.37))) / 50; }, 0.0f, 1.0f, 0.986,
       false},
      {"sqrt(x)", [](double x) { return std::sqrt(x); },
       [](double x) { return 2 * x * std::sqrt(x) / 3; }, 0.0f, 1.0f, 2.0 / 3, false},
      {"x^1.5", [](double x) { return x * std::sqrt(x); },
       [](double x) { return 0.4 * x * x * std::sqrt(x); }, 0.0f, 1.0f, 0.4, false},
      {"x^-0.25", [](double x) { return std::pow(x, -0.25); },
       [](double x) { return 4.0 / 3 * std::pow(x, 0.75); }, 0.0f, 1.0f, 4.0 / 3, false},
      {"1/sqrt(x)", [](double x) { return 1 / std::sqrt(x); },
       [](double x) { return 2 * std::sqrt(x); }, 0.0f, 1.0f, 2.0, false},
      {"log(x)", [](double x) { return std::log(x); },
       [](double x) { return x > 0 ? x * std::log(x) - x : 0.0; }, 0.0f, 1.0f, 1.0, false},
      {"sqrt(1-x^2)", [](double x) { return std::sqrt((1 - x) * (1 + x)); },
       [](double x) { return (x * std::sqrt((1 - x) * (1 + x)) + std::asin(x)) / 2; }, -1.0f, 1.0f,
       pi / 2, false},
      {"reversed exp(x) on [2, 0]", [](double x) { return std::exp(x); },
       [](double x) { return std::exp(x); }, 2.0f, 0.0f, std::exp(2.0) - 1, true},
  };
}

// What single precision adds to any result: each rule sums its terms in
// double but rounds every stored value (abscissae, function values, partial
// sums, subinterval results) to float, so a result carries a relative error
// of some units of epmach on the scale of the integral of |f|.
constexpr double single_precision_allowance = 64 * quadrature::epmach;

// The larger of epsabs and epsrel * |exact| is the permitted error, so a zero leaves the other
// tolerance in sole control.
struct Request {
  float epsabs, epsrel;
};
// The middle request lies close to the roundoff floor of 50 epmach, about 6e-6, so an integrator
// may decline it; the tests demand acceptance only for 1e-3 on smooth integrands.
constexpr Request requests[] = {{0.0f, 1.0e-3f}, {0.0f, 1.0e-5f}, {1.0e-4f, 0.0f}};

struct IntegratorRun {
  float result, abserr;
  int neval, ier;
};

// Holds an accepted run (ier 0) to both the request and its own error estimate. A run that reports
// a problem only has its code checked, so the callers count acceptances separately.
void check(const IntegralCase& c, const Request& r, const IntegratorRun& run,
           const std::string& who) {
  SCOPED_TRACE(testing::Message() << c.name << ", " << who << ", epsabs " << r.epsabs << ", epsrel "
                                  << r.epsrel << ", ier " << run.ier);
  // For the reversed range [2, 0] this is 1 - exp(2), about -6.39, so a result with the wrong sign
  // fails.
  const double exact = c.F(c.b) - c.F(c.a);
  const double error = std::abs(run.result - exact);
  // 64 epmach is about 7.6e-6; for the Lorentz peak of width 0.01, with area 310, the allowance is
  // about 2.4e-3.
  const double allowance = single_precision_allowance * c.abs_integral;
  // Code 6, which qng returns for two negative tolerances, must not occur, since no request here
  // is negative.
  EXPECT_TRUE(run.ier == 0 || run.ier == 1 || run.ier == 2 || run.ier == 3);
  // With a nonzero code the integrator makes no claim to have met the request, so there is no
  // accuracy to verify.
  if (run.ier != 0) return;
  // The requested accuracy is met ...
  EXPECT_LE(error, std::max<double>(r.epsabs, r.epsrel * std::abs(exact)) + allowance);
  // ... and the estimate covers the true error.
  EXPECT_LE(error, run.abserr + allowance);
}

TEST(QuadratureAccuracy, QagMeetsTheRequestWithEveryKey) {
  int accepted = 0, runs = 0;
  for (const IntegralCase& c : cases()) {
    // Narrows the double value to float once, at the end, so the integrand itself adds little more
    // than one rounding. The captured reference stays valid for the loop body.
    auto f = [&c](float x) { return static_cast<float>(c.f(x)); };
    for (int key = 1; key <= 6; ++key) {
      for (const Request& r : requests) {
        // Zeroed for each run, so no output carries over from the previous key or request.
        IntegratorRun run{};
        quadrature::qag(f, c.a, c.b, r.epsabs, r.epsrel, key, run.result, run.abserr, run.neval,
                        run.ier);
        check(c, r, run, "qag key " + std::to_string(key));
        ++runs;
        if (run.ier == 0) ++accepted;
        // A smooth integrand with a request well above float precision
        // must be accepted.
        if (c.smooth && r.epsrel == 1.0e-3f) {
          // Exact float comparison works in the condition because both sides come from the same
          // literal 1.0e-3f.
          EXPECT_EQ(run.ier, 0) << c.name << ", key " << key;
        }
      }
    }
  }
  // Keeps the test from passing on early returns in check alone: 26 cases, 6 keys and 3 requests
  // make 468 runs, of which more than 351 must be accepted.
  EXPECT_GT(accepted, runs * 3 / 4);
}

TEST(QuadratureAccuracy, QngMeetsTheRequestWhenItAccepts) {
  int accepted = 0;
  for (const IntegralCase& c : cases()) {
    auto f = [&c](float x) { return static_cast<float>(c.f(x)); };
    for (const Request& r : requests) {
      IntegratorRun run{};
      quadrature::qng(f, c.a, c.b, r.epsabs, r.epsrel, run.result, run.abserr, run.neval, run.ier);
      check(c, r, run, "qng");
      // The three nested levels end at 21, 43 or 87 evaluations, whether or not the run was
      // accepted.
      EXPECT_TRUE(run.neval == 21 || run.neval == 43 || run.neval == 87);
      if (run.ier == 0) ++accepted;
      if (c.smooth && r.epsrel == 1.0e-3f) {
        EXPECT_EQ(run.ier, 0) << c.name;
      }
    }
  }
  // Far lower than the share asked of qag, as qng stops at 87 points. The 14 smooth cases at 1e-3
  // supply 14 acceptances, so at least 7 of the other 64 runs must succeed too.
  EXPECT_GT(accepted, 20);
}

}  // namespace
