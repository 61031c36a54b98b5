#include "quadrature/qawo.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "weighted_reference.hpp"

namespace {

using quadrature::qawo;
using quadrature::qc25o_moments;
using quadrature::qfour;

constexpr int limit = 500;

struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  int ier = -1;
};

template <class F>
Outcome run_qawo(F&& f, float a, float b, float omega, int integr, float epsabs, float epsrel) {
  Outcome o;
  qawo(f, a, b, omega, integr, epsabs, epsrel, o.result, o.abserr, o.neval, o.ier);
  return o;
}

struct Workspace {
  explicit Workspace(int rows)
      : maxp1(rows), chebmo(static_cast<std::size_t>(rows) * qc25o_moments) {}
  std::array<float, limit> alist{}, blist{}, rlist{}, elist{};
  std::array<int, limit> iord{}, level{};
  int maxp1;
  int momcom = 0;
  std::vector<float> chebmo;
};

template <class F>
Outcome run_qfour(F&& f, float a, float b, float omega, int integr, float epsabs, float epsrel,
                  int lim, int icall, Workspace& w) {
  Outcome o;
  qfour(f, a, b, omega, integr, epsabs, epsrel, lim, icall, w.maxp1, o.result, o.abserr, o.neval,
        o.ier, w.alist, w.blist, w.rlist, w.elist, w.iord, w.level, w.momcom, w.chebmo);
  return o;
}

// Integral of e^(k x) cos(omega x) (integr 1) or sin(omega x) (integr 2) over
// [a, b]: the real or imaginary part of (e^(z b) - e^(z a)) / z, z = k + i
// omega.
double exp_oscillatory(double k, double a, double b, double omega, int integr) {
  const std::complex<double> z(k, omega);
  const std::complex<double> v = (std::exp(z * b) - std::exp(z * a)) / z;
  return integr == 1 ? v.real() : v.imag();
}

float one(float) { return 1.0f; }

TEST(Qfour, InvalidInputComputesNothing) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  const struct {
    int integr;
    float epsabs, epsrel;
    int icall, maxp1;
  } cases[] = {{3, 0.0f, 1e-3f, 1, 21},
               {0, 0.0f, 1e-3f, 1, 21},
               {1, -1.0f, -1.0f, 1, 21},
               {1, 0.0f, 1e-3f, 0, 21},
               {1, 0.0f, 1e-3f, 1, 0}};
  for (const auto& c : cases) {
    Workspace w(21);
    w.momcom = 5;
    Outcome o;
    qfour(f, 0.0f, 1.0f, 10.0f, c.integr, c.epsabs, c.epsrel, limit, c.icall, c.maxp1, o.result,
          o.abserr, o.neval, o.ier, w.alist, w.blist, w.rlist, w.elist, w.iord, w.level, w.momcom,
          w.chebmo);
    EXPECT_EQ(o.ier, 6);
    EXPECT_EQ(o.result, 0.0f);
    EXPECT_EQ(o.abserr, 0.0f);
    EXPECT_EQ(o.neval, 0);
    EXPECT_EQ(w.momcom, 5);
  }
  EXPECT_EQ(calls, 0);
}

TEST(Qawo, ConstantWithSmallOmegaIsOneFifteenPointRule) {
  Workspace w(21);
  const Outcome o = run_qfour(one, 0.0f, 2.0f, 0.5f, 1, 0.0f, 1e-3f, limit, 1, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.neval, 15);
  EXPECT_EQ(w.momcom, 0);
  EXPECT_NEAR(o.result, 2.0 * std::sin(1.0), 2e-6);
  EXPECT_NEAR(o.result, 1.682942f, 2e-6);
}

TEST(Qawo, ZeroOmegaIsThePlainIntegral) {
  const auto f = [](float x) { return 1.0f / (1.0f + 10.0f * x * x); };
  Workspace w(21);
  const Outcome o = run_qfour(f, -2.0f, 3.0f, 0.0f, 1, 0.0f, 1e-5f, limit, 1, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(w.momcom, 0);
  EXPECT_EQ(o.neval % 15, 0);
  const double r = std::sqrt(10.0);
  const double exact = (std::atan(3.0 * r) + std::atan(2.0 * r)) / r;
  EXPECT_NEAR(o.result, exact, 1e-5 * exact);
}

TEST(Qawo, SignOfOmega) {
  const auto f = [](float x) { return quadrature::exp(-x) * (1.0f + x); };
  for (int integr : {1, 2}) {
    const Outcome pos = run_qawo(f, 0.0f, 3.0f, 7.0f, integr, 0.0f, 1e-5f);
    const Outcome neg = run_qawo(f, 0.0f, 3.0f, -7.0f, integr, 0.0f, 1e-5f);
    EXPECT_EQ(pos.ier, 0);
    EXPECT_EQ(neg.ier, 0);
    EXPECT_EQ(neg.result, integr == 2 ? -pos.result : pos.result);
    EXPECT_EQ(neg.abserr, pos.abserr);
    EXPECT_EQ(neg.neval, pos.neval);
  }
}

TEST(Qawo, LongRangeWithLargeOmegaBuildsMomentsLevelByLevel) {
  // 1/(1 + x^2) on [0, 20] with omega = 50: p = 500 at level 0, and the
  // bisection goes down several levels (a row each) before the pieces are
  // smooth enough for their Chebyshev series.
  const auto g = [](double x) { return 1.0 / (1.0 + x * x); };
  const auto f = [&](float x) { return static_cast<float>(g(x)); };
  Workspace w(21);
  const Outcome o = run_qfour(f, 0.0f, 20.0f, 50.0f, 1, 1e-6f, 0.0f, limit, 1, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_GE(w.momcom, 3);
  EXPECT_NEAR(o.result, reference::oscillatory(g, 0.0, 20.0, 50.0, 1), 1e-6);
}

TEST(Qfour, LaterCallOnAnIntervalOfTheSameLengthReusesTheMoments) {
  const auto f = [](float x) { return 1.0f / (1.0f + x); };
  Workspace w(21);
  const Outcome first = run_qfour(f, 0.0f, 6.0f, 10.0f, 2, 5e-5f, 0.0f, limit, 1, w);
  ASSERT_EQ(first.ier, 0);
  const int rows = w.momcom;
  ASSERT_GT(rows, 0);
  const std::vector<float> table = w.chebmo;
  const Outcome second = run_qfour(f, 6.0f, 12.0f, 10.0f, 2, 5e-5f, 0.0f, limit, 2, w);
  EXPECT_EQ(second.ier, 0);
  EXPECT_GE(w.momcom, rows);
  for (int m = 1; m <= rows; ++m) {
    for (int k = 1; k <= 25; ++k) {
      const std::size_t i = static_cast<std::size_t>((k - 1) * w.maxp1 + m - 1);
      EXPECT_EQ(w.chebmo[i], table[i]);
    }
  }
  const double exact =
      reference::oscillatory([](double x) { return 1.0 / (1.0 + x); }, 6.0, 12.0, 10.0, 2);
  EXPECT_NEAR(second.result, exact, 5e-5);
}

TEST(Qfour, ExtrapolatesOverASingularityOfTheDerivative) {
  // sqrt(x) cos(50 x) on [0, 1]: the bisection closes in on 0 and the
  // epsilon algorithm accelerates the sequence.
  const auto g = [](double x) { return std::sqrt(x); };
  const auto f = [&](float x) { return static_cast<float>(g(x)); };
  Workspace w(21);
  const Outcome o = run_qfour(f, 0.0f, 1.0f, 50.0f, 1, 0.0f, 1e-4f, limit, 1, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_GT(o.neval, 25 * 10);
  const double exact = reference::oscillatory(g, 0.0, 1.0, 50.0, 1, true);
  EXPECT_NEAR(o.result, exact, 1e-4 * std::abs(exact));
}

TEST(Qfour, LimitOneStopsAfterTheFirstRule) {
  const auto f = [](float x) { return std::sqrt(x); };
  Workspace w(21);
  const Outcome o = run_qfour(f, 0.0f, 1.0f, 50.0f, 1, 0.0f, 1e-8f, 1, 1, w);
  EXPECT_EQ(o.ier, 1);
  EXPECT_EQ(o.neval, 25);
}

TEST(Qfour, HalvesOnEitherSideOfTheFifteenPointLimit) {
  // [0.3, 1.3] splits at 0.8 into halves of half-length 0.24999997 and 0.25
  // (rounding); with omega just above 8 the first half has |omega h| <= 2
  // (15-point rule, no moments) and the second |omega h| > 2 (Clenshaw-Curtis
  // rule, which needs the moments of that level). They must be computed for
  // the second half, not taken from a row that was never filled.
  const float a = 0.3f;
  const float b = 1.3f;
  const float omega = std::nextafter(8.0f, 9.0f);
  const float b1 = static_cast<float>(0.5 * (static_cast<double>(a) + b));
  ASSERT_LE(omega * (0.5f * (b1 - a)), 2.0f);
  ASSERT_GT(omega * (0.5f * (b - b1)), 2.0f);
  // A peak in the first half keeps the first rule from being accepted.
  const auto g = [](double x) { return 1.0 / (0.01 + (x - 0.5) * (x - 0.5)); };
  const auto f = [&](float x) { return static_cast<float>(g(x)); };
  for (int rows : {21, 1}) {
    for (int integr : {1, 2}) {
      // limit 2: exactly this one bisection.
      Workspace w(rows);
      const Outcome o = run_qfour(f, a, b, omega, integr, 0.0f, 1e-6f, 2, 1, w);
      EXPECT_EQ(o.ier, 1);
      EXPECT_EQ(o.neval, 25 + 15 + 25);
      const int second = w.alist[0] == b1 ? 0 : 1;
      ASSERT_EQ(w.alist[second], b1);
      ASSERT_EQ(w.blist[second], b);
      const double exact = reference::oscillatory(g, b1, b, omega, integr);
      EXPECT_NEAR(w.rlist[second], exact, 1e-6) << rows << " " << integr;
      EXPECT_LE(std::abs(w.rlist[second] - exact), w.elist[second] + 1e-7) << rows << " " << integr;
    }
  }
}

// ---------------------------------------------------------------------------
// Accuracy table

struct OscCase {
  std::string name;
  double (*f)(double);
  float a, b, omega;
  double exact;  // NaN: computed by the reference quadrature
};

TEST(Qawo, AccuracyTable) {
  const double nan = std::nan("");
  const auto decay = [](double x) { return std::exp(-x); };
  const auto growth = [](double x) { return std::exp(0.5 * x); };
  const auto lorentz = [](double x) { return 1.0 / (1.0 + x * x); };
  const auto poly = [](double x) { return x * x * (3.0 - x); };
  const auto logp = [](double x) { return std::log(1.0 + x); };
  // Requests: relative 1e-4, or absolute 3e-5 of the integral of |f| over the
  // range, whichever is larger. In single precision the cancellation in an
  // integral over many periods leaves about that much absolute accuracy, and
  // the integrators report roundoff (ier = 2) for tighter requests.
  std::vector<OscCase> cases;
  for (int integr : {1, 2}) {
    const std::string w = integr == 1 ? " cos" : " sin";
    for (float omega : {0.1f, 1.0f, 10.0f, 100.0f, 1000.0f}) {
      const std::string om = " omega " + std::to_string(omega);
      cases.push_back({"exp(-x)" + w + om, decay, 0.0f, 5.0f, omega,
                       exp_oscillatory(-1.0, 0.0, 5.0, omega, integr)});
      cases.push_back({"exp(x/2)" + w + om, growth, -1.0f, 2.0f, omega,
                       exp_oscillatory(0.5, -1.0, 2.0, omega, integr)});
      cases.push_back({"lorentz" + w + om, lorentz, -3.0f, 4.0f, omega, nan});
      cases.push_back({"cubic" + w + om, poly, 0.0f, 3.0f, omega, nan});
      cases.push_back({"log" + w + om, logp, 0.0f, 10.0f, omega, nan});
    }
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const OscCase& oc = cases[i];
    const int integr = oc.name.find(" cos") != std::string::npos ? 1 : 2;
    const auto f = [&oc](float x) { return static_cast<float>(oc.f(x)); };
    const double l1 =
        reference::composite([&oc](double x) { return std::abs(oc.f(x)); }, oc.a, oc.b, 64);
    const float epsabs = static_cast<float>(3e-5 * l1);
    const float epsrel = 1e-4f;
    const Outcome o = run_qawo(f, oc.a, oc.b, oc.omega, integr, epsabs, epsrel);
    const double exact = std::isnan(oc.exact)
                             ? reference::oscillatory(oc.f, oc.a, oc.b, oc.omega, integr)
                             : oc.exact;
    const double tol = std::max<double>(epsabs, epsrel * std::abs(exact));
    EXPECT_EQ(o.ier, 0) << oc.name;
    if (o.ier == 0) {
      EXPECT_NEAR(o.result, exact, tol + 2e-7 * std::abs(exact)) << oc.name;
    }
  }
}

}  // namespace
