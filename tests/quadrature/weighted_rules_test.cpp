/*
 * Checks the weight functions, the 15-point weighted rule and the Chebyshev expansion, mainly
 * against double-precision values worked out here. The weights share one parameter list (the
 * abscissa, four floats, an integer selector), so qk15w can take qwgto, qwgts, a lambda or the
 * local unit_weight in the same place. run_qk15w collects the rule's four outputs in a struct. For
 * qcheb, samples prepares the input with its ends halved and expand returns both series. Equality
 * is exact where two float computations must take the same steps; elsewhere the tolerance follows
 * the size of the terms summed.
 */
#include "quadrature/weighted_rules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "quadrature/kronrod_rules.hpp"
#include "weighted_reference.hpp"

namespace {

using quadrature::chebyshev_nodes;
using quadrature::qcheb;
using quadrature::qk15w;
using quadrature::qwgtc;
using quadrature::qwgto;
using quadrature::qwgts;

constexpr double pi = std::numbers::pi;

// A weight of 1 changes no product, so the weighted rule must then reproduce the unweighted one
// bit for bit.
float unit_weight(float, float, float, float, float, int) { return 1.0f; }

// ---------------------------------------------------------------------------
// Chebyshev nodes

TEST(ChebyshevNodes, AreCosinesOfMultiplesOfPiOver24RoundedToNearest) {
  // The node for k is stored at k - 1: k = 8 gives cos(pi / 3) = 0.5 at index 7. The ends (k = 0)
  // and the centre (k = 12) are not among these eleven values.
  for (int k = 1; k <= 11; ++k) {
    const double exact = std::cos(k * pi / 24.0);
    EXPECT_EQ(chebyshev_nodes[k - 1], static_cast<float>(exact)) << "k = " << k;
  }
  EXPECT_EQ(chebyshev_nodes[0], 0.9914449f);
  EXPECT_EQ(chebyshev_nodes[5], 0.70710677f);
  EXPECT_EQ(chebyshev_nodes[7], 0.5f);
  EXPECT_EQ(chebyshev_nodes[10], 0.13052619f);
}

// ---------------------------------------------------------------------------
// Weight functions

TEST(Qwgtc, IsTheCauchyKernel) {
  // The pole is the second argument: 1 / (3 - 1) = 0.5. The nines and the 7 fill parameters that
  // must not affect the value.
  EXPECT_EQ(qwgtc(3.0f, 1.0f, 9.0f, 9.0f, 9.0f, 7), 0.5f);
  EXPECT_EQ(qwgtc(-1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0), -0.5f);
  EXPECT_EQ(qwgtc(0.75f, 0.5f, 0.0f, 0.0f, 0.0f, 0), 4.0f);
}

TEST(Qwgto, IsCosineOrSineOfTheRoundedProduct) {
  EXPECT_EQ(qwgto(0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 1), 1.0f);
  EXPECT_EQ(qwgto(0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 2), 0.0f);
  const float x = 0.7f;
  const float omega = 3.3f;
  // The product is rounded to float before the cosine or sine is taken, because the function sees
  // that rounded angle. Using the double product 0.7 * 3.3 would shift the angle slightly, which
  // is why the last two checks need a tolerance.
  const float product = x * omega;
  // The double cosine and sine (error < 2^-52) rounded to float are the
  // correctly rounded values here: the exact ones lie 0.096 and 0.32 ulp of
  // float from a rounding midpoint.
  const double wide_product = product;
  EXPECT_EQ(qwgto(x, omega, 0.0f, 0.0f, 0.0f, 1), static_cast<float>(std::cos(wide_product)));
  EXPECT_EQ(qwgto(x, omega, 0.0f, 0.0f, 0.0f, 2), static_cast<float>(std::sin(wide_product)));
  EXPECT_NEAR(qwgto(x, omega, 0.0f, 0.0f, 0.0f, 1), std::cos(0.7 * 3.3), 1e-6);
  EXPECT_NEAR(qwgto(x, omega, 0.0f, 0.0f, 0.0f, 2), std::sin(0.7 * 3.3), 1e-6);
}

TEST(Qwgts, SpecialValues) {
  // With both exponents 0 and selector 1 there is neither a power nor a logarithm left, so the
  // weight is exactly 1.
  EXPECT_EQ(qwgts(0.3f, 0.0f, 1.0f, 0.0f, 0.0f, 1), 1.0f);
  // log(x - a) vanishes at x - a = 1.
  EXPECT_EQ(qwgts(1.5f, 0.5f, 4.0f, -0.3f, 0.7f, 2), 0.0f);
  // Here b - x = 2.5 - 1.5 = 1 as well, so the logarithm at the right end vanishes too, alone (3)
  // or in the product of both (4).
  EXPECT_EQ(qwgts(1.5f, 0.5f, 2.5f, -0.3f, 0.7f, 3), 0.0f);
  EXPECT_EQ(qwgts(1.5f, 0.5f, 2.5f, -0.3f, 0.7f, 4), 0.0f);
}

TEST(Qwgts, MatchesTheAlgebraicoLogarithmicWeight) {
  struct Case {
    float x, a, b, alfa, beta;
  };
  const Case cases[] = {{0.25f, 0.0f, 1.0f, -0.5f, 0.0f},
                        {0.1f, 0.0f, 2.0f, 0.5f, -0.75f},
                        {-1.5f, -2.0f, 3.0f, 1.5f, 2.0f},
                        {2.9f, 1.0f, 3.0f, -0.9f, -0.9f}};
  for (const Case& c : cases) {
    // The distances are formed in double from the float inputs, so the reference describes the
    // same x, a and b that the function receives.
    const double u = static_cast<double>(c.x) - c.a;
    const double v = static_cast<double>(c.b) - c.x;
    const double p = std::pow(u, c.alfa) * std::pow(v, c.beta);
    // Indexed by integr - 1: no logarithm, log(x - a), log(b - x), then both. No case has a
    // distance of 1, so no expected value is zero and the relative tolerance below stays
    // meaningful.
    const double expected[4] = {p, p * std::log(u), p * std::log(v), p * std::log(u) * std::log(v)};
    for (int integr = 1; integr <= 4; ++integr) {
      const double got = qwgts(c.x, c.a, c.b, c.alfa, c.beta, integr);
      EXPECT_NEAR(got, expected[integr - 1], 4e-6 * std::abs(expected[integr - 1]))
          << "x = " << c.x << ", integr = " << integr;
    }
  }
}

// ---------------------------------------------------------------------------
// qk15w

struct Qk15wOutput {
  // The weighted integral, its error estimate, the integral of |f w|, and the integral of |f w -
  // mean|, where the mean is that of f w over the interval.
  float result, abserr, resabs, resasc;
};

template <class F, class W>
Qk15wOutput run_qk15w(F&& f, W&& w, float p1, float p2, float p3, float p4, int kp, float a,
                      float b) {
  Qk15wOutput o{};
  qk15w(f, w, p1, p2, p3, p4, kp, a, b, o.result, o.abserr, o.resabs, o.resasc);
  return o;
}

TEST(Qk15w, CallsIntegrandThenWeightAtTheFifteenNodesInOrder) {
  // One log shared by both callbacks, so that the alternation of calls can be checked and not just
  // their number.
  std::vector<char> who;
  std::vector<float> fx;
  std::vector<float> wx;
  const auto f = [&](float x) {
    who.push_back('f');
    fx.push_back(x);
    return 1.0f;
  };
  const auto w = [&](float x, float, float, float, float, int) {
    who.push_back('w');
    wx.push_back(x);
    return 1.0f;
  };
  const float a = 0.0f;
  const float b = 1.0f;
  run_qk15w(f, w, 0.0f, 0.0f, 0.0f, 0.0f, 0, a, b);

  ASSERT_EQ(who.size(), 30u);
  for (std::size_t i = 0; i < who.size(); ++i) EXPECT_EQ(who[i], i % 2 == 0 ? 'f' : 'w');
  // Exact equality: the weight must be given the very float at which the integrand was evaluated.
  EXPECT_EQ(fx, wx);

  // Centre, the Gauss pairs, then the Kronrod pairs, left before right;
  // nodes of the 15-point rule on [0, 1].
  const double nodes[7] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                           0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                           0.207784955007898468};
  std::vector<double> expected = {0.5};
  // Odd indices are the nodes shared with the 7-point Gauss rule, even ones those the Kronrod rule
  // adds. Centre and half-length are both 0.5, so the first pair is 0.5 -/+ 0.5 * 0.9491, about
  // 0.0254 and 0.9746.
  for (int k : {1, 3, 5, 0, 2, 4, 6}) {
    expected.push_back(0.5 - 0.5 * nodes[k]);
    expected.push_back(0.5 + 0.5 * nodes[k]);
  }
  ASSERT_EQ(fx.size(), expected.size());
  for (std::size_t i = 0; i < fx.size(); ++i) EXPECT_NEAR(fx[i], expected[i], 1e-7) << i;
  // Strictly inside even after rounding to float; a weight that is infinite at an end point
  // depends on it.
  for (float x : fx) {
    EXPECT_GT(x, a);
    EXPECT_LT(x, b);
  }
}

TEST(Qk15w, WithUnitWeightIsTheFifteenPointRule) {
  const std::array<float (*)(float), 3> functions = {
      [](float x) { return quadrature::exp(x); }, [](float x) { return 1.0f / (1.0f + x * x); },
      [](float x) { return std::sqrt(std::abs(x)); }};
  // The last range runs backwards, so the sign handling of the two rules is compared as well.
  const float ranges[][2] = {{0.0f, 1.0f}, {-3.0f, 2.0f}, {5.0f, 0.5f}};
  for (auto* g : functions) {
    for (const auto& r : ranges) {
      const Qk15wOutput w = run_qk15w(g, unit_weight, 0, 0, 0, 0, 0, r[0], r[1]);
      Qk15wOutput k{};
      quadrature::qk15(g, r[0], r[1], k.result, k.abserr, k.resabs, k.resasc);
      EXPECT_EQ(w.result, k.result);
      EXPECT_EQ(w.abserr, k.abserr);
      EXPECT_EQ(w.resabs, k.resabs);
      EXPECT_EQ(w.resasc, k.resasc);
    }
  }
}

TEST(Qk15w, IntegratesPolynomialsOfDegree22ExactlyWithTheRoundoffFloor) {
  // The Kronrod rule integrates degree 22, the Gauss rule degree 13: for a
  // degree-13 product both agree to rounding, so abserr is the roundoff
  // floor 50 epmach resabs.
  const auto f = [](float x) { return quadrature::pow(x, 6.0f); };
  const auto w = [](float x, float, float, float, float, int) { return quadrature::pow(x, 7.0f); };
  const Qk15wOutput o = run_qk15w(f, w, 0, 0, 0, 0, 0, 0.0f, 2.0f);
  const double exact = std::pow(2.0, 14) / 14.0;
  EXPECT_NEAR(o.result, exact, 2e-6 * exact);
  EXPECT_NEAR(o.resabs, exact, 2e-6 * exact);
  EXPECT_FLOAT_EQ(o.abserr, 5.9604645e-06f * o.resabs);

  // At degree 22 the Gauss rule is no longer exact, so the two sums differ and only the result is
  // checked, not the error estimate.
  const auto g = [](float x) { return quadrature::pow(x, 22.0f); };
  const Qk15wOutput o22 = run_qk15w(g, unit_weight, 0, 0, 0, 0, 0, -1.0f, 1.0f);
  EXPECT_NEAR(o22.result, 2.0 / 23.0, 2e-6);
}

TEST(Qk15w, ErrorEstimateFollowsTheScaledKronrodGaussDifference) {
  // Independent double evaluation of the Kronrod and Gauss sums with the
  // published nodes and weights.
  const double xk[8] = {
      0.991455371120812639, 0.949107912342758525, 0.864864423359769073, 0.741531185599394440,
      0.586087235467691130, 0.405845151377397167, 0.207784955007898468, 0.0};
  const double wk[8] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                        0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                        0.204432940075298892, 0.209482141084727828};
  const double wg[4] = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                        0.417959183673469388};
  struct Case {
    double (*f)(double);
    float a, b, omega;
  };
  const Case cases[] = {
      {[](double x) { return std::exp(x); }, 0.0f, 1.0f, 5.0f},
      {[](double x) { return 1.0 / (1.0 + x * x); }, -2.0f, 3.0f, 2.0f},
      {[](double x) { return std::sqrt(x); }, 0.5f, 4.0f, 7.0f},
  };
  for (const Case& c : cases) {
    const double centre = 0.5 * (c.a + c.b);
    const double h = 0.5 * (c.b - c.a);
    const auto g = [&](double x) { return c.f(x) * std::cos(c.omega * x); };
    double k = wk[7] * g(centre);
    double gs = wg[3] * g(centre);
    double rabs = std::abs(k);
    for (int j = 0; j < 7; ++j) {
      const double s = g(centre - h * xk[j]) + g(centre + h * xk[j]);
      k += wk[j] * s;
      rabs += wk[j] * (std::abs(g(centre - h * xk[j])) + std::abs(g(centre + h * xk[j])));
      // Only odd j belong to the Gauss rule: j = 1, 3, 5 use wg[0], wg[1], wg[2], and wg[3] was
      // already spent on the centre.
      if (j % 2 == 1) gs += wg[j / 2] * s;
    }
    // k is the sum for an interval of length 2, so half of it is the mean of the product.
    const double mean = 0.5 * k;
    double asc = wk[7] * std::abs(g(centre) - mean);
    for (int j = 0; j < 7; ++j) {
      asc +=
          wk[j] * (std::abs(g(centre - h * xk[j]) - mean) + std::abs(g(centre + h * xk[j]) - mean));
    }
    const double resasc = asc * h;
    // The raw difference is scaled by resasc and a power of 1.5, then held above the roundoff
    // floor. A ratio raw / resasc of 1e-4 gives a factor 0.02^1.5, about 0.0028; from 0.005
    // upwards the factor is 1 and the estimate is resasc itself.
    const double raw = std::abs((k - gs) * h);
    const double expected_err =
        std::max(resasc * std::min(1.0, std::pow(200.0 * raw / resasc, 1.5)), 5.96e-6 * rabs * h);

    const auto f = [&](float x) { return static_cast<float>(c.f(x)); };
    const Qk15wOutput o = run_qk15w(f, qwgto, c.omega, 0, 0, 0, 1, c.a, c.b);
    // The bounds are relative to the integral of the absolute value, because the oscillating
    // cosine cancels terms and can leave a result much smaller than their rounding would suggest.
    EXPECT_NEAR(o.result, k * h, 3e-6 * rabs * h);
    EXPECT_NEAR(o.resabs, rabs * h, 3e-6 * rabs * h);
    EXPECT_NEAR(o.resasc, resasc, 3e-6 * rabs * h);
    // Looser than the other three, since the estimate comes from the difference of two nearly
    // equal sums, which magnifies their rounding errors.
    EXPECT_NEAR(o.abserr, expected_err, 1e-2 * expected_err);
  }
}

TEST(Qk15w, SmoothWeightedIntegralIsWithinItsEstimate) {
  // Integral of e^x cos(3x) over [0, 1] = (e (cos 3 + 3 sin 3) - 1) / 10.
  const double exact = (std::exp(1.0) * (std::cos(3.0) + 3.0 * std::sin(3.0)) - 1.0) / 10.0;
  const auto f = [](float x) { return quadrature::exp(x); };
  const Qk15wOutput o = run_qk15w(f, qwgto, 3.0f, 0, 0, 0, 1, 0.0f, 1.0f);
  EXPECT_LE(std::abs(o.result - exact), o.abserr);
  // Keeps the previous check honest: a huge estimate would cover any error.
  EXPECT_LT(o.abserr, 1e-5);
}

TEST(Qk15w, EndPointSingularWeightIsNeverEvaluatedAtTheEnds) {
  // x^(-1/2) on [0, 1]: the rule stays finite and its estimate covers the
  // error of the exact value 2.
  const auto f = [](float) { return 1.0f; };
  // The weight's parameters are a = 0, b = 1, alfa = -0.5, beta = 0 with selector 1. At x = 0 it
  // would be infinite, and one such term would spoil the whole sum.
  const Qk15wOutput o = run_qk15w(f, qwgts, 0.0f, 1.0f, -0.5f, 0.0f, 1, 0.0f, 1.0f);
  ASSERT_TRUE(std::isfinite(o.result));
  EXPECT_LE(std::abs(o.result - 2.0), o.abserr);
  EXPECT_LT(std::abs(o.result - 2.0), 0.2);
}

TEST(Qk15w, SwappingTheEndsNegatesOnlyTheResult) {
  const auto f = [](float x) { return 1.0f / (1.0f + x); };
  const Qk15wOutput fwd = run_qk15w(f, qwgto, 4.0f, 0, 0, 0, 2, 0.5f, 2.0f);
  const Qk15wOutput bwd = run_qk15w(f, qwgto, 4.0f, 0, 0, 0, 2, 2.0f, 0.5f);
  // Reversing the interval exchanges the two points of each pair and flips the sign of the
  // half-length. The pair sums do not change, so the equalities are exact and the three magnitudes
  // stay non-negative.
  EXPECT_EQ(bwd.result, -fwd.result);
  EXPECT_EQ(bwd.abserr, fwd.abserr);
  EXPECT_EQ(bwd.resabs, fwd.resabs);
  EXPECT_EQ(bwd.resasc, fwd.resasc);
  EXPECT_GE(fwd.resabs, 0.0f);
  EXPECT_GE(fwd.resasc, 0.0f);
}

TEST(Qk15w, ZeroLengthIntervalGivesZeros) {
  int calls = 0;
  const auto f = [&](float x) {
    ++calls;
    EXPECT_EQ(x, 0.75f);
    return 3.0f;
  };
  // All fifteen nodes collapse onto 0.75 and are still evaluated. With resasc and the raw
  // difference both 0, the scaling ratio would be 0 / 0, so this also shows that abserr comes out
  // as 0 and not as NaN.
  const Qk15wOutput o = run_qk15w(f, unit_weight, 0, 0, 0, 0, 0, 0.75f, 0.75f);
  EXPECT_EQ(calls, 15);
  EXPECT_EQ(o.result, 0.0f);
  EXPECT_EQ(o.abserr, 0.0f);
  EXPECT_EQ(o.resabs, 0.0f);
  EXPECT_EQ(o.resasc, 0.0f);
}

TEST(Qk15w, ConstantProductHasNoSpread) {
  const auto f = [](float) { return -2.5f; };
  const Qk15wOutput o = run_qk15w(f, unit_weight, 0, 0, 0, 0, 0, 1.0f, 3.0f);
  // The value -2.5 over a length of 2 gives -5, and 5 for the absolute value. The spread is only
  // nearly 0 because the weights sum to 2 up to rounding.
  EXPECT_NEAR(o.result, -5.0, 1e-5);
  EXPECT_NEAR(o.resabs, 5.0, 1e-5);
  EXPECT_LT(o.resasc, 1e-5);
}

// ---------------------------------------------------------------------------
// qcheb

// Samples of g at cos(j pi / 24), the two ends halved.
template <class G>
std::array<float, 25> samples(G&& g) {
  std::array<float, 25> fval{};
  for (int j = 0; j <= 24; ++j) {
    fval[j] = static_cast<float>(g(std::cos(j * pi / 24.0)));
  }
  // The halved ends let a plain sum over the array act as a cosine sum whose end terms count half.
  // For the constant 1 the sum is 0.5 + 23 + 0.5 = 24, and dividing by 24 gives the leading
  // coefficient 1.
  fval[0] *= 0.5f;
  fval[24] *= 0.5f;
  return fval;
}

struct Series {
  // Coefficients of degrees 0 to 12, from every second sample, and of degrees 0 to 24, from all of
  // them.
  std::array<float, 13> c12{};
  std::array<float, 25> c24{};
};

// The samples are taken by value because qcheb overwrites them; callers can go on using their own
// array afterwards.
Series expand(std::array<float, 25> fval) {
  Series s;
  qcheb(chebyshev_nodes, fval, s.c12, s.c24);
  return s;
}

TEST(Qcheb, ConstantHasOnlyTheLeadingCoefficient) {
  const Series s = expand(samples([](double) { return 1.0; }));
  EXPECT_NEAR(s.c12[0], 1.0, 1e-6);
  EXPECT_NEAR(s.c24[0], 1.0, 1e-6);
  for (int k = 1; k < 13; ++k) EXPECT_NEAR(s.c12[k], 0.0, 1e-6) << k;
  for (int k = 1; k < 25; ++k) EXPECT_NEAR(s.c24[k], 0.0, 1e-6) << k;
}

TEST(Qcheb, IdentityIsT1) {
  const Series s = expand(samples([](double t) { return t; }));
  for (int k = 0; k < 13; ++k) EXPECT_NEAR(s.c12[k], k == 1 ? 1.0 : 0.0, 1e-6) << k;
  for (int k = 0; k < 25; ++k) EXPECT_NEAR(s.c24[k], k == 1 ? 1.0 : 0.0, 1e-6) << k;
}

TEST(Qcheb, SingleChebyshevPolynomialsAndTheirAliases) {
  // T_n sampled at the 25 nodes is the n-th coefficient of the degree-24
  // series; on the 13 nodes cos(j pi / 12) T_n for 12 < n <= 24 aliases to
  // T_(24 - n).
  for (int n : {3, 7, 12, 17, 20, 24}) {
    const Series s = expand(samples([n](double t) { return reference::chebyshev_t(n, t); }));
    for (int k = 0; k < 25; ++k) {
      EXPECT_NEAR(s.c24[k], k == n ? 1.0 : 0.0, 2e-6) << "n = " << n << ", k = " << k;
    }
    // On the coarse nodes cos(n j pi / 12) equals cos((24 - n) j pi / 12), so n = 17 shows up as
    // coefficient 7, 20 as 4 and 24 as 0, while 12 stays where it is.
    const int alias = n <= 12 ? n : 24 - n;
    for (int k = 0; k < 13; ++k) {
      EXPECT_NEAR(s.c12[k], k == alias ? 1.0 : 0.0, 2e-6) << "n = " << n << ", k = " << k;
    }
  }
}

TEST(Qcheb, MatchesTheDiscreteCosineSums) {
  const std::array<double (*)(double), 4> functions = {
      [](double t) { return std::exp(t); },
      [](double t) { return 1.0 / (2.0 + t); },
      [](double t) { return std::sqrt(1.0 + t); },
      [](double t) { return std::cos(9.0 * t) - 3.0 * t * t; },
  };
  for (std::size_t fi = 0; fi < functions.size(); ++fi) {
    const std::array<float, 25> fval = samples(functions[fi]);
    const Series s = expand(fval);
    double scale = 0.0;
    // The tolerance follows the largest sample, since a small coefficient is what remains after
    // terms of that size cancel.
    for (float v : fval) scale = std::max(scale, std::abs(static_cast<double>(v)));
    for (int k = 0; k <= 24; ++k) {
      double sum = 0.0;
      for (int j = 0; j <= 24; ++j) sum += fval[j] * std::cos(k * j * pi / 24.0);
      // The first and last coefficients are divided by twice as much as the others, so the series
      // can later be summed without halving its end terms.
      const double expected = sum / (k == 0 || k == 24 ? 24.0 : 12.0);
      EXPECT_NEAR(s.c24[k], expected, 3e-6 * scale) << "f" << fi << " k = " << k;
    }
    for (int k = 0; k <= 12; ++k) {
      double sum = 0.0;
      // Every second sample is a node of the coarse grid; its ends, fval[0] and fval[24], are
      // already halved.
      for (int j = 0; j <= 12; ++j) sum += fval[2 * j] * std::cos(k * j * pi / 12.0);
      const double expected = sum / (k == 0 || k == 12 ? 12.0 : 6.0);
      EXPECT_NEAR(s.c12[k], expected, 3e-6 * scale) << "f" << fi << " k = " << k;
    }
  }
}

TEST(Qcheb, SeriesInterpolatesAtTheNodes) {
  const auto g = [](double t) { return std::exp(-t) * std::sin(4.0 * t); };
  const Series s = expand(samples(g));
  for (int j = 0; j <= 24; ++j) {
    const double t = std::cos(j * pi / 24.0);
    double p24 = 0.0;
    for (int k = 0; k <= 24; ++k) p24 += s.c24[k] * reference::chebyshev_t(k, t);
    EXPECT_NEAR(p24, static_cast<float>(g(t)), 1e-5) << j;
    // The degree-12 series was built from the even-numbered samples alone, so it has to meet the
    // function only there.
    if (j % 2 == 0) {
      double p12 = 0.0;
      for (int k = 0; k <= 12; ++k) p12 += s.c12[k] * reference::chebyshev_t(k, t);
      EXPECT_NEAR(p12, static_cast<float>(g(t)), 1e-5) << j;
    }
  }
}

TEST(Qcheb, OverwritesTheSamples) {
  std::array<float, 25> fval = samples([](double t) { return 2.0 + t; });
  const std::array<float, 25> before = fval;
  Series s;
  // Called directly and not through expand, whose copy would hide the change. Code that still
  // needs its samples must copy them before the call.
  qcheb(chebyshev_nodes, fval, s.c12, s.c24);
  EXPECT_NE(fval, before);
}

}  // namespace
