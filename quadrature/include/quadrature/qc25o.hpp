// Local rule for f(x) cos(omega x) and f(x) sin(omega x) on one subinterval.
//
// With x = centre + h t the weights become cos and sin of p t, p = omega h,
// times constants. For |p| <= 2 the weight is smooth enough for the 15-point
// rule qk15w. Otherwise f alone is expanded in a Chebyshev series (qcheb) and
// the series is integrated exactly against cos(p t) and sin(p t) with the
// modified Chebyshev moments
//
//     cosine moments  integral over [-1, 1] of T_k(t) cos(p t), k even,
//     sine moments    integral over [-1, 1] of T_k(t) sin(p t), k odd.
//
// They depend only on p, so all subintervals of one bisection level share
// them. They satisfy a recurrence in the degree (in steps of two) that is
// stable forwards only for |p| > 24; for smaller |p| the cosine moments are the
// solution of a boundary value problem (the known moment of degree 4 at one
// end, an asymptotic expansion in 1/n^2 for the first moment beyond the
// table at the other), solved as a 25-equation banded system, and the sine
// moments follow from them by a closed relation.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "quadrature/constants.hpp"
#include "quadrature/elementary_functions.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/single.hpp"
#include "quadrature/weighted_rules.hpp"

namespace quadrature {

/// Columns of the moment table: 13 cosine and 12 sine moments per level.
inline constexpr int qc25o_moments = 25;

namespace detail {

/// Fills row `m` (1-based) of the moment table for p = omega * h (|p| > 2).
/// Element (m, k) of the table is at (k - 1) * maxp1 + m - 1; the odd
/// columns k hold the integrals of T_{k-1}(t) cos(p t), the even ones those
/// of T_{k-1}(t) sin(p t), over [-1, 1].
inline void qc25o_moment_row(float p, int m, int maxp1, std::span<float> chebmo) {
  const auto mu = [&](int k) -> float& { return chebmo[(k - 1) * maxp1 + m - 1]; };
  // Work vector v(1 .. 28), 1-based.
  std::array<float, 29> vv{};
  const auto V = [&](int i) -> float& { return vv[i]; };
  const auto W = [&](int i) { return wide(vv[i]); };

  const double P = wide(p);
  const float p2 = p * p;
  const double P2 = wide(p2);
  const float p22 = p2 + 2.0f;
  const double P22 = wide(p22);
  const float sinp = quadrature::sin(p);
  const float cosp = quadrature::cos(p);
  const double S = wide(sinp);
  const double C = wide(cosp);

  // Cosine moments of T_0, T_2, T_4 in closed form.
  V(1) = single(2.0 * S / P);
  V(2) = single((8.0 * C + (P2 + P2 - 8.0) * S / P) / P2);
  V(3) = single((32.0 * (P2 - 12.0) * C + 2.0 * ((P2 - 80.0) * P2 + 192.0) * S / P) / (P2 * P2));
  float ac = single(8.0 * C);
  float as = single(24.0 * P * S);

  if (std::abs(p) > 24.0f) {
    // Forward recursion, stable for p beyond the degree range.
    float an = 4.0f;
    for (int i = 4; i <= 13; ++i) {
      const float an2 = an * an;
      const double AN = wide(an);
      const double AN2 = wide(an2);
      V(i) = single(((AN2 - 4.0) * (2.0 * (P22 - AN2 - AN2) * W(i - 1) - wide(ac)) + wide(as) -
                     P2 * (AN + 1.0) * (AN + 2.0) * W(i - 2)) /
                    (P2 * (AN - 1.0) * (AN - 2.0)));
      an = an + 2.0f;
    }
  } else {
    // Boundary value problem for v(4 .. 28): equation k reads
    // d1(k) y(k-1) + d(k) y(k) + d2(k) y(k+1) = r(k), y(k) = v(k+3); the
    // known v(3) moves into r(1), the asymptotic v(29) into r(25).
    std::array<float, 26> d{};   // diagonal, 1-based
    std::array<float, 26> d1{};  // below the diagonal, d1(k) in row k
    std::array<float, 26> d2{};  // above the diagonal
    std::array<float, 26> e{};   // second diagonal above, from row exchanges
    float an = 6.0f;
    for (int k = 1; k <= 24; ++k) {
      const float an2 = an * an;
      const double AN = wide(an);
      const double AN2 = wide(an2);
      d[k] = single(-2.0 * (AN2 - 4.0) * (P22 - AN2 - AN2));
      d2[k] = single((AN - 1.0) * (AN - 2.0) * P2);
      d1[k + 1] = single((AN + 3.0) * (AN + 4.0) * P2);
      V(k + 3) = single(wide(as) - (AN2 - 4.0) * wide(ac));
      an = an + 2.0f;
    }
    const float an2 = an * an;
    const double AN = wide(an);
    const double AN2 = wide(an2);
    d[25] = single(-2.0 * (AN2 - 4.0) * (P22 - AN2 - AN2));
    V(28) = single(wide(as) - (AN2 - 4.0) * wide(ac));
    V(4) = single(W(4) - 56.0 * P2 * W(3));
    const float ps = p * sinp;
    const double PS = wide(ps);
    const float q = single((((((210.0 * P2 - 1.0) * C - (105.0 * P2 - 63.0) * PS) / AN2 -
                              (1.0 - 15.0 * P2) * C + 15.0 * PS) /
                                 AN2 -
                             C + 3.0 * PS) /
                                AN2 -
                            C) /
                           AN2);
    V(28) = single(W(28) - 2.0 * wide(q) * P2 * (AN - 1.0) * (AN - 2.0));

    // Gaussian elimination with row exchanges (partial pivoting on the
    // sub-diagonal); a zero pivot is not tested and gives IEEE infinities.
    d2[25] = 0.0f;
    for (int k = 1; k <= 24; ++k) {
      const int kp1 = k + 1;
      if (std::abs(d1[kp1]) > std::abs(d[k])) {
        std::swap(d1[kp1], d[k]);
        std::swap(d2[k], d[kp1]);
        e[k] = d2[kp1];
        d2[kp1] = 0.0f;
        std::swap(V(k + 3), V(k + 4));
      }
      const double DK = wide(d[k]);
      const double D1 = wide(d1[kp1]);
      d[kp1] = single(wide(d[kp1]) - wide(d2[k]) * D1 / DK);
      d2[kp1] = single(wide(d2[kp1]) - wide(e[k]) * D1 / DK);
      V(k + 4) = single(W(k + 4) - W(k + 3) * D1 / DK);
    }
    V(28) = single(W(28) / wide(d[25]));
    V(27) = single((W(27) - wide(d2[24]) * W(28)) / wide(d[24]));
    for (int k = 23; k >= 1; --k) {
      V(k + 3) = single((W(k + 3) - wide(e[k]) * W(k + 5) - wide(d2[k]) * W(k + 4)) / wide(d[k]));
    }
  }
  for (int j = 1; j <= 13; ++j) mu(2 * j - 1) = V(j);

  // Sine moments of T_1 and T_3 in closed form.
  V(1) = single(2.0 * (S - P * C) / P2);
  V(2) = single((18.0 - 48.0 / P2) * S / P2 + (48.0 / P2 - 2.0) * C / P);
  ac = single(-24.0 * P * C);
  as = single(-8.0 * S);
  mu(2) = V(1);
  mu(4) = V(2);
  if (std::abs(p) <= 24.0f) {
    // From the cosine moments still held in v(3 .. 13).
    for (int k = 3; k <= 12; ++k) {
      const double AN = static_cast<double>(static_cast<float>(k));
      mu(2 * k) =
          single(-S / (AN * (2.0 * AN - 2.0)) - 0.25 * P * (W(k + 1) / AN - W(k) / (AN - 1.0)));
    }
  } else {
    float an = 3.0f;
    for (int i = 3; i <= 12; ++i) {
      const float an2 = an * an;
      const double AN = wide(an);
      const double AN2 = wide(an2);
      V(i) = single(((AN2 - 4.0) * (2.0 * (P22 - AN2 - AN2) * W(i - 1) + wide(as)) + wide(ac) -
                     P2 * (AN + 1.0) * (AN + 2.0) * W(i - 2)) /
                    (P2 * (AN - 1.0) * (AN - 2.0)));
      an = an + 2.0f;
      mu(2 * i) = V(i);
    }
  }
}

}  // namespace detail

/// Integral of f(x) cos(omega x) (`integr` = 1) or f(x) sin(omega x)
/// (`integr` = 2) over [a, b], one local rule.
///
/// `nrmom` is the bisection level of [a, b] (0 for the caller's whole
/// interval). The moment table `chebmo` has `maxp1` rows of 25 moments,
/// element (m, k) (1-based) at (k - 1) * maxp1 + m - 1; row m holds the
/// moments of level m - 1, and rows 1 .. `momcom` are valid. Both belong to
/// the caller and outlive the call. Row `maxp1` is a scratch row shared by all
/// levels from maxp1 - 1 on.
///
/// `ksave` = 0 for the first half of a bisection: the row of its level is
/// computed here when it does not exist yet. `ksave` = 1 for the second half:
/// no moments are computed and the row left by the preceding call is used,
/// so a caller may pass 1 only when that call (same level) took the
/// Clenshaw-Curtis branch, that is when it reported `neval` = 25.
///
/// Outputs: `result`, `abserr`, `neval` (15 or 25), `resabs`, and `resasc`
/// (`oflow` when the Clenshaw-Curtis branch is used). The caller passes
/// omega >= 0.
template <class F>
requires Integrand<F>
void qc25o(F&& f, float a, float b, float omega, int integr, int nrmom, int maxp1, int ksave,
           float& result, float& abserr, int& neval, float& resabs, float& resasc, int& momcom,
           std::span<float> chebmo) {
  // Up to this |omega h| the weight is smooth enough for the Gauss-Kronrod
  // rule.
  constexpr float smooth_weight_limit = 2.0f;

  const float centr = single(0.5 * (wide(b) + wide(a)));
  const float hlgth = single(0.5 * (wide(b) - wide(a)));
  const float parint = omega * hlgth;
  if (std::abs(parint) <= smooth_weight_limit) {
    qk15w(f, qwgto, omega, 0.0f, 0.0f, 0.0f, integr, a, b, result, abserr, resabs, resasc);
    neval = 15;
    return;
  }

  const float oc = omega * centr;
  const float conc = single(wide(hlgth) * wide(quadrature::cos(oc)));
  const float cons = single(wide(hlgth) * wide(quadrature::sin(oc)));
  resasc = oflow;
  neval = 25;

  int m = 0;
  if (nrmom < momcom) {
    m = nrmom + 1;
  } else {
    m = momcom + 1;
    if (ksave != 1) detail::qc25o_moment_row(parint, m, maxp1, chebmo);
  }
  if (momcom < maxp1 - 1 && nrmom >= momcom) ++momcom;

  std::array<float, 25> x{};
  x[0] = centr + hlgth;
  x[12] = centr;
  x[24] = centr - hlgth;
  for (int i = 1; i < 12; ++i) {
    const double u = wide(hlgth) * wide(chebyshev_nodes[i - 1]);
    x[i] = single(u + wide(centr));
    x[24 - i] = single(wide(centr) - u);
  }
  std::array<float, 25> fval{};
  detail::evaluate_chebyshev_nodes(f, x, fval);
  fval[0] = single(0.5 * wide(fval[0]));
  fval[24] = single(0.5 * wide(fval[24]));
  std::array<float, 13> cheb12{};
  std::array<float, 25> cheb24{};
  qcheb(chebyshev_nodes, fval, cheb12, cheb24);

  const auto mu = [&](int k) { return wide(chebmo[(k - 1) * maxp1 + m - 1]); };
  const auto c12 = [&](int k) { return wide(cheb12[k - 1]); };
  const auto c24 = [&](int k) { return wide(cheb24[k - 1]); };

  float resc12 = single(c12(13) * mu(13));
  float ress12 = 0.0f;
  float estc = single(std::abs(c24(25) * mu(25)) + std::abs((c12(13) - c24(13)) * mu(13)));
  float ests = 0.0f;
  for (int k = 11; k >= 1; k -= 2) {
    resc12 = single(wide(resc12) + c12(k) * mu(k));
    ress12 = single(wide(ress12) + c12(k + 1) * mu(k + 1));
    estc = single(wide(estc) + std::abs((c12(k) - c24(k)) * mu(k)));
    ests = single(wide(ests) + std::abs((c12(k + 1) - c24(k + 1)) * mu(k + 1)));
  }
  float resc24 = single(c24(25) * mu(25));
  float ress24 = 0.0f;
  resabs = std::abs(cheb24[24]);
  for (int k = 23; k >= 1; k -= 2) {
    resc24 = single(wide(resc24) + c24(k) * mu(k));
    ress24 = single(wide(ress24) + c24(k + 1) * mu(k + 1));
    resabs = single(wide(resabs) + std::abs(c24(k)) + std::abs(c24(k + 1)));
    if (k >= 15) {
      // The tail of the 24th-degree series measures its truncation error.
      estc = single(wide(estc) + std::abs(c24(k) * mu(k)));
      ests = single(wide(ests) + std::abs(c24(k + 1) * mu(k + 1)));
    }
  }
  resabs = single(wide(resabs) * std::abs(wide(hlgth)));

  // cos(omega x) = cos(omega centre) cos(p t) - sin(omega centre) sin(p t),
  // sin(omega x) = sin(omega centre) cos(p t) + cos(omega centre) sin(p t);
  // the factor h of dx = h dt is in conc and cons.
  if (integr == 1) {
    result = single(wide(conc) * wide(resc24) - wide(cons) * wide(ress24));
    abserr = single(std::abs(wide(conc) * wide(estc)) + std::abs(wide(cons) * wide(ests)));
  } else {
    result = single(wide(conc) * wide(ress24) + wide(cons) * wide(resc24));
    abserr = single(std::abs(wide(conc) * wide(ests)) + std::abs(wide(cons) * wide(estc)));
  }
}

}  // namespace quadrature
