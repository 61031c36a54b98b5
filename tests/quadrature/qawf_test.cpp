#include "quadrature/qawf.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "weighted_reference.hpp"

namespace {

using quadrature::qawf;
using quadrature::qawfe;
using quadrature::qc25o_moments;

constexpr double pi = std::numbers::pi;

struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  int ier = -1;
};

// Caller-owned workspace of qawfe.
struct Workspace {
  explicit Workspace(int cycles = 50, int lim = 500, int rows = 21)
      : limlst(cycles),
        limit(lim),
        maxp1(rows),
        rslst(static_cast<std::size_t>(cycles)),
        erlst(static_cast<std::size_t>(cycles)),
        ierlst(static_cast<std::size_t>(cycles)),
        alist(static_cast<std::size_t>(lim)),
        blist(static_cast<std::size_t>(lim)),
        rlist(static_cast<std::size_t>(lim)),
        elist(static_cast<std::size_t>(lim)),
        iord(static_cast<std::size_t>(lim)),
        level(static_cast<std::size_t>(lim)),
        chebmo(static_cast<std::size_t>(rows) * qc25o_moments) {}
  int limlst, limit, maxp1;
  std::vector<float> rslst, erlst;
  std::vector<int> ierlst;
  int lst = -1;
  std::vector<float> alist, blist, rlist, elist;
  std::vector<int> iord, level;
  std::vector<float> chebmo;
};

template <class F>
Outcome run_qawfe(F&& f, float a, float omega, int integr, float epsabs, Workspace& w) {
  Outcome o;
  qawfe(f, a, omega, integr, epsabs, w.limlst, w.limit, w.maxp1, o.result, o.abserr, o.neval, o.ier,
        w.rslst, w.erlst, w.ierlst, w.lst, w.alist, w.blist, w.rlist, w.elist, w.iord, w.level,
        w.chebmo);
  return o;
}

template <class F>
Outcome run_qawf(F&& f, float a, float omega, int integr, float epsabs) {
  Outcome o;
  qawf(f, a, omega, integr, epsabs, o.result, o.abserr, o.neval, o.ier);
  return o;
}

// Integral over [a, infinity) of e^(-x) cos(omega x) (integr 1) or
// sin(omega x) (integr 2): the real or imaginary part of e^(z a) / -z,
// z = -1 + i omega.
double damped(double a, double omega, int integr) {
  const std::complex<double> z(-1.0, omega);
  const std::complex<double> v = -std::exp(z * a) / z;
  return integr == 1 ? v.real() : v.imag();
}

float decay(float x) { return quadrature::exp(-x); }

TEST(Qawf, InvalidInputComputesNothing) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  const struct {
    int integr;
    float epsabs;
    int limlst;
  } cases[] = {{1, 0.0f, 50}, {1, -1e-3f, 50}, {3, 1e-3f, 50}, {0, 1e-3f, 50}, {1, 1e-3f, 2}};
  for (const auto& c : cases) {
    Workspace w(std::max(c.limlst, 3));
    w.limlst = c.limlst;
    const Outcome o = run_qawfe(f, 0.0f, 1.0f, c.integr, c.epsabs, w);
    EXPECT_EQ(o.ier, 6);
    EXPECT_EQ(o.result, 0.0f);
    EXPECT_EQ(o.abserr, 0.0f);
    EXPECT_EQ(o.neval, 0);
    EXPECT_EQ(w.lst, 0);
  }
  const Outcome o = run_qawf(f, 0.0f, 1.0f, 1, 0.0f);
  EXPECT_EQ(o.ier, 6);
  EXPECT_EQ(o.neval, 0);
  EXPECT_EQ(calls, 0);
}

TEST(Qawfe, ZeroOmegaWithSineIsZeroWithoutEvaluations) {
  int calls = 0;
  const auto f = [&](float) {
    ++calls;
    return 1.0f;
  };
  Workspace w;
  const Outcome o = run_qawfe(f, 0.0f, 0.0f, 2, 1e-3f, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(o.result, 0.0f);
  EXPECT_EQ(o.abserr, 0.0f);
  EXPECT_EQ(o.neval, 0);
  EXPECT_EQ(w.lst, 1);
  EXPECT_EQ(w.rslst[0], 0.0f);
  EXPECT_EQ(calls, 0);
}

TEST(Qawfe, ZeroOmegaWithCosineIsTheInfiniteRangeIntegral) {
  // Integral of e^(-x) over [2, infinity) = e^(-2).
  Workspace w;
  const Outcome o = run_qawfe(decay, 2.0f, 0.0f, 1, 1e-5f, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_EQ(w.lst, 1);
  EXPECT_NEAR(o.result, std::exp(-2.0), 1e-5);
  EXPECT_EQ(w.rslst[0], o.result);
  EXPECT_EQ(w.erlst[0], o.abserr);
  EXPECT_EQ(w.ierlst[0], 0);
  EXPECT_EQ(o.neval % 15, 0);
}

TEST(Qawfe, CyclesHoldAnOddNumberOfHalfPeriods) {
  // The cycle is (2l + 1) pi / |omega|, l the integer part of |omega|. The
  // first evaluation of cycle 1 on [0, cycle] is at its right end when
  // |omega| * cycle / 2 > 2 (Clenshaw-Curtis rule), at its centre otherwise.
  const struct {
    float omega;
    double first_call;
  } cases[] = {{1.0f, 3.0 * pi}, {-1.0f, 3.0 * pi},      {0.5f, 0.5 * 2.0 * pi},
               {2.5f, 2.0 * pi}, {3.0f, 7.0 * pi / 3.0}, {10.0f, 21.0 * pi / 10.0}};
  for (const auto& c : cases) {
    std::vector<float> xs;
    const auto f = [&](float x) {
      xs.push_back(x);
      return quadrature::exp(-x);
    };
    Workspace w;
    run_qawfe(f, 0.0f, c.omega, 1, 1e-3f, w);
    ASSERT_FALSE(xs.empty());
    EXPECT_NEAR(xs[0], c.first_call, 2e-6 * c.first_call) << "omega = " << c.omega;
  }
  EXPECT_EQ(static_cast<float>(3.0f * 3.1415927f / 1.0f), 9.424778f);
}

TEST(Qawfe, SineWithNegativeOmegaNegatesEveryCycle) {
  const auto f = [](float x) { return 1.0f / (1.0f + x); };
  Workspace wp;
  Workspace wn;
  const Outcome pos = run_qawfe(f, 0.0f, 2.5f, 2, 1e-3f, wp);
  const Outcome neg = run_qawfe(f, 0.0f, -2.5f, 2, 1e-3f, wn);
  EXPECT_EQ(neg.result, -pos.result);
  EXPECT_EQ(neg.ier, pos.ier);
  ASSERT_EQ(wn.lst, wp.lst);
  for (int k = 0; k < wp.lst; ++k) EXPECT_EQ(wn.rslst[k], -wp.rslst[k]) << k;
  Workspace wc;
  const Outcome cosine = run_qawfe(f, 0.0f, -2.5f, 1, 1e-3f, wc);
  Workspace wc2;
  EXPECT_EQ(cosine.result, run_qawfe(f, 0.0f, 2.5f, 1, 1e-3f, wc2).result);
}

TEST(Qawfe, ExponentialEndsWellBeforeTheCycleLimit) {
  Workspace w;
  const Outcome o = run_qawfe(decay, 0.0f, 1.0f, 1, 1e-4f, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_LT(w.lst, 10);
  EXPECT_NEAR(o.result, 0.5, 1e-4);
}

TEST(Qawfe, CycleByCycle) {
  // x / (1 + x^2) sin(x): each cycle [3 pi k, 3 pi (k + 1)] is integrated to
  // an absolute tolerance that shrinks by 0.9 per cycle, starting from
  // epsabs * (1 - 0.9).
  const auto g = [](double x) { return x / (1.0 + x * x); };
  int calls = 0;
  double last_x = 0.0;
  int current = 0;  // cycle being integrated: [current, current + 1] * cycle
  bool in_order = true;
  const double cycle = static_cast<float>(3.0f * 3.1415927f / 1.0f);
  const double slack = 1e-4 * cycle;
  const auto f = [&](float x) {
    ++calls;
    // Calls go cycle by cycle in increasing x (a cycle's rule may sample
    // both of its ends).
    if (x < current * cycle - slack) in_order = false;
    while (x > (current + 1) * cycle + slack) ++current;
    last_x = x;
    return static_cast<float>(g(x));
  };
  const float epsabs = 1e-4f;
  Workspace w;
  const Outcome o = run_qawfe(f, 0.0f, 1.0f, 2, epsabs, w);
  EXPECT_EQ(o.ier, 0);
  EXPECT_TRUE(in_order);
  EXPECT_EQ(o.neval, calls);
  EXPECT_NEAR(o.result, pi / 2.0 * std::exp(-1.0), epsabs);
  ASSERT_GE(w.lst, 3);
  EXPECT_GE(last_x, (w.lst - 1) * cycle);
  EXPECT_LE(last_x, w.lst * cycle * (1.0 + 1e-6));
  double tolerance = epsabs * (1.0 - 0.9f);
  for (int k = 0; k < w.lst; ++k) {
    const double lo = k * cycle;
    const double exact = reference::oscillatory(g, lo, lo + cycle, 1.0, 2);
    EXPECT_EQ(w.ierlst[k], 0) << k;
    EXPECT_LE(w.erlst[k], tolerance * (1.0 + 1e-6)) << k;
    EXPECT_NEAR(w.rslst[k], exact, w.erlst[k] + 1e-6) << k;
    tolerance *= 0.9f;
  }
}

TEST(Qawfe, CodeSevenWhenACycleFails) {
  // With a list of one subinterval every cycle ends with code 1.
  Workspace w(50, 1);
  const Outcome o = run_qawfe(decay, 0.0f, 1.0f, 1, 1e-4f, w);
  EXPECT_EQ(o.ier, 7);
  ASSERT_GE(w.lst, 1);
  for (int k = 0; k < w.lst; ++k) EXPECT_EQ(w.ierlst[k], 1) << k;
  EXPECT_NEAR(o.result, 0.5, o.abserr);
}

TEST(Qawfe, CodeEightWhenTheCyclesRunOut) {
  // 1/sqrt(1 + x) decays too slowly for three cycles.
  const auto f = [](float x) { return 1.0f / std::sqrt(1.0f + x); };
  Workspace w(3);
  const Outcome o = run_qawfe(f, 0.0f, 1.0f, 1, 1e-6f, w);
  EXPECT_EQ(o.ier, 8);
  EXPECT_EQ(w.lst, 3);
}

TEST(Qawfe, CodeNineWhenTheExtrapolationDoesNotConverge) {
  // x^2 cos(x): the cycle integrals grow like k^2 and the extrapolated values
  // keep missing the request.
  const auto f = [](float x) { return x * x; };
  Workspace w;
  const Outcome o = run_qawfe(f, 0.0f, 1.0f, 1, 1e-5f, w);
  EXPECT_EQ(o.ier, 9);
  EXPECT_LT(w.lst, 50);
  EXPECT_GE(w.lst, 17);
}

TEST(Qawfe, PartialSumsSurviveAConvergedExtrapolationTable) {
  // An absolute request far below single precision of the result: the
  // partial sums stop changing, the epsilon algorithm returns early on
  // convergence (leaving its table unshifted), and the loop goes on. The
  // result must still be the integral, 1/2, never a table's filler value.
  Workspace w;
  const Outcome o = run_qawfe(decay, 0.0f, 1.0f, 1, 1e-9f, w);
  ASSERT_TRUE(std::isfinite(o.result));
  EXPECT_NEAR(o.result, 0.5, 1e-6);
  EXPECT_NE(o.ier, 6);
}

// ---------------------------------------------------------------------------
// Accuracy table

struct FourierCase {
  std::string name;
  double (*f)(double);
  float a, omega;
  int integr;
  float epsabs;
  double exact;
};

TEST(Qawf, AccuracyTable) {
  const auto expx = [](double x) { return std::exp(-x); };
  const auto lorentz = [](double x) { return 1.0 / (1.0 + x * x); };
  const auto xlorentz = [](double x) { return x / (1.0 + x * x); };
  const auto bessel = [](double x) { return 1.0 / std::sqrt(1.0 + x * x); };
  std::vector<FourierCase> cases;
  for (float omega : {0.5f, 1.0f, 2.5f, 10.0f}) {
    const double w = omega;
    const std::string om = " omega " + std::to_string(omega);
    cases.push_back({"exp cos" + om, expx, 0.0f, omega, 1, 1e-4f, damped(0.0, w, 1)});
    cases.push_back({"exp sin" + om, expx, 0.0f, omega, 2, 1e-4f, damped(0.0, w, 2)});
    cases.push_back({"exp cos from 1" + om, expx, 1.0f, omega, 1, 1e-4f, damped(1.0, w, 1)});
    // Slowly decaying (1/x^2 and 1/x) transforms.
    cases.push_back({"lorentz cos" + om, lorentz, 0.0f, omega, 1, 1e-4f, pi / 2.0 * std::exp(-w)});
    cases.push_back(
        {"x lorentz sin" + om, xlorentz, 0.0f, omega, 2, 1e-4f, pi / 2.0 * std::exp(-w)});
    // K0: the first cycle for omega = 0.5 is long, and its roundoff level
    // calls for a looser request.
    cases.push_back({"bessel k0" + om, bessel, 0.0f, omega, 1, omega < 1.0f ? 1e-3f : 1e-4f,
                     std::cyl_bessel_k(0.0, w)});
  }
  for (const FourierCase& fc : cases) {
    const auto f = [&fc](float x) { return static_cast<float>(fc.f(x)); };
    const Outcome o = run_qawf(f, fc.a, fc.omega, fc.integr, fc.epsabs);
    EXPECT_EQ(o.ier, 0) << fc.name;
    if (o.ier == 0) {
      EXPECT_NEAR(o.result, fc.exact, fc.epsabs + 2e-7 * std::abs(fc.exact)) << fc.name;
    }
  }
}

}  // namespace
