// Building blocks of the weighted integrators, which integrate a product
// f(x) * w(x) of the caller's integrand f and a known weight w:
//
// * qk15w, the 15-point Gauss-Kronrod rule applied to the product, for
//   subintervals on which the weight is smooth;
// * the weight functions handed to it: qwgtc (Cauchy kernel 1/(x - c)),
//   qwgto (cos or sin of omega x) and qwgts (algebraico-logarithmic end-point
//   weights);
// * qcheb, the Chebyshev expansion of f from its values at the 25 nodes
//   cos(j pi / 24), on which the modified Clenshaw-Curtis rules integrate the
//   series against the weight exactly with modified Chebyshev moments.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <type_traits>

#include "quadrature/constants.hpp"
#include "quadrature/elementary_functions.hpp"
#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/detail/kronrod_tables.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/kronrod_rules.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Chebyshev nodes cos(k pi / 24), k = 1 ... 11, each rounded to the nearest
/// float. Together with +-1, 0 and their negatives they are the 25 points
/// cos(j pi / 24), j = 0 ... 24, at which the Clenshaw-Curtis rules sample
/// the integrand.
inline constexpr std::array<float, 11> chebyshev_nodes = {
    0.9914449f,   // cos( 1 pi/24) = 0.99144486137381038
    0.9659258f,   // cos( 2 pi/24) = 0.96592582628906831
    0.9238795f,   // cos( 3 pi/24) = 0.92387953251128674
    0.8660254f,   // cos( 4 pi/24) = 0.86602540378443865
    0.7933533f,   // cos( 5 pi/24) = 0.79335334029123517
    0.70710677f,  // cos( 6 pi/24) = 0.70710678118654752
    0.6087614f,   // cos( 7 pi/24) = 0.60876142900872066
    0.5f,         // cos( 8 pi/24) = 0.5
    0.38268343f,  // cos( 9 pi/24) = 0.38268343236508977
    0.25881904f,  // cos(10 pi/24) = 0.25881904510252074
    0.13052619f,  // cos(11 pi/24) = 0.13052619222005160
};

/// Cauchy weight 1 / (x - c). Only `x` and `c` are read.
inline float qwgtc(float x, float c, float /*p2*/, float /*p3*/, float /*p4*/, int /*kp*/) {
  return single(1.0 / (wide(x) - wide(c)));
}

/// Oscillatory weight: cos(omega x) for `integr` = 1, sin(omega x) for
/// `integr` = 2. The product omega x is rounded to float before the
/// single-precision cosine or sine is taken.
inline float qwgto(float x, float omega, float /*p2*/, float /*p3*/, float /*p4*/, int integr) {
  const float omx = omega * x;
  return integr == 2 ? quadrature::sin(omx) : quadrature::cos(omx);
}

/// Algebraico-logarithmic weight on [a, b], with u = x - a and v = b - x:
/// `integr` = 1: u^alfa v^beta; 2: u^alfa v^beta log u; 3: u^alfa v^beta log v;
/// 4: u^alfa v^beta log u log v. Each power and each product is rounded to
/// float on its own.
inline float qwgts(float x, float a, float b, float alfa, float beta, int integr) {
  const float u = x - a;
  const float v = b - x;
  const float pu = quadrature::pow(u, alfa);
  const float pv = quadrature::pow(v, beta);
  float weight = pu * pv;
  if (integr == 2 || integr == 4) weight = weight * quadrature::log(u);
  if (integr == 3 || integr == 4) weight = weight * quadrature::log(v);
  return weight;
}

namespace detail {

/// The product f(x) * w(x, p1, p2, p3, p4, kp) as an integrand of the same
/// form as f: with a scalar f, f then w at each abscissa; with a span f, one
/// call of f over all the abscissae, then w at each of them. Each product is
/// one float multiplication of the two rounded values.
template <class F, class W>
struct WeightedIntegrand {
  F& f;
  W& w;
  float p1, p2, p3, p4;
  int kp;

  float weight(float x) const { return static_cast<float>(w(x, p1, p2, p3, p4, kp)); }

  float operator()(float x) const requires(ScalarIntegrand<F> && !BatchIntegrand<F>) {
    const float fx = static_cast<float>(std::invoke(f, x));
    return fx * weight(x);
  }

  void operator()(std::span<const float> x, std::span<float> y) const requires BatchIntegrand<F> {
    std::invoke(f, x, y);
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = y[i] * weight(x[i]);
  }
};

}  // namespace detail

/// 15-point Gauss-Kronrod rule for the integral of f(x) * w(x, p1, p2, p3,
/// p4, kp) over [a, b]: the rule of qk15 applied to the product, with the
/// same abscissae, sums and error scaling (with w = 1 it is qk15).
///
/// `result` is the Kronrod approximation, `abserr` the error estimate (the
/// Kronrod-Gauss difference scaled as in the unweighted rules), `resabs` the
/// Kronrod approximation of the integral of |f w| and `resasc` that of
/// |f w - mean| over the absolute length. Exactly 15 calls of f and 15 of w,
/// f before w at each node (a span f: one call over the 15 nodes, then w at
/// each); no node lies at a or b, so w may be singular there.
template <class F, class W>
requires Integrand<F>
void qk15w(F&& f, W&& w, float p1, float p2, float p3, float p4, int kp, float a, float b,
           float& result, float& abserr, float& resabs, float& resasc) {
  using Product = detail::WeightedIntegrand<std::remove_reference_t<F>, std::remove_reference_t<W>>;
  Product product{f, w, p1, p2, p3, p4, kp};
  detail::apply_kronrod_rule(detail::qk15_table, product, a, b, result, abserr, resabs, resasc);
}

namespace detail {

/// Values of f at the 25 points of a Clenshaw-Curtis rule. `x[j]` is the
/// point of node j (centre + h cos(j pi / 24)); `fval[j]` receives f there.
/// f is called at the ends and the centre first (j = 0, 12, 24), then at the
/// node pairs j, 24 - j for j = 1 ... 11; a span integrand gets the points in
/// that order in one call.
template <class F>
void evaluate_chebyshev_nodes(F& f, const std::array<float, 25>& x, std::array<float, 25>& fval) {
  // Node of the k-th call.
  constexpr auto node = [](int k) {
    return k < 3 ? 12 * k : k % 2 == 1 ? (k - 1) / 2 : 24 - (k - 2) / 2;
  };
  std::array<float, 25> xs{};
  std::array<float, 25> ys{};
  for (int k = 0; k < 25; ++k) xs[k] = x[node(k)];
  evaluate_all(f, xs, ys);
  for (int k = 0; k < 25; ++k) fval[node(k)] = ys[k];
}

}  // namespace detail

/// Chebyshev series of the integrand on [-1, 1] from its values at the nodes
/// cos(j pi / 24).
///
/// `fval[j]` (j = 0 ... 24) is the integrand at cos(j pi / 24), with the two
/// end values fval[0] and fval[24] already halved. On return
/// sum_k cheb24[k] T_k(t) (k = 0 ... 24) interpolates the integrand at the 25
/// nodes and sum_k cheb12[k] T_k(t) (k = 0 ... 12) at the 13 nodes
/// cos(j pi / 12). `x` is the node table `chebyshev_nodes`. The contents of
/// `fval` are destroyed (they end as folded sums).
///
/// The 38 discrete cosine sums are not formed one by one: the samples are
/// folded three times with the symmetries of the cosine (sample j against
/// 24 - j, then the sums j against 12 - j, then against 6 - j), which leaves
/// each coefficient a short combination of folded values.
inline void qcheb(std::span<const float, 11> x, std::span<float, 25> fval,
                  std::span<float, 13> cheb12, std::span<float, 25> cheb24) {
  // One-based views, in the numbering the folding is usually written in.
  const auto X = [&](int i) { return wide(x[i - 1]); };
  const auto F = [&](int i) -> float& { return fval[i - 1]; };
  const auto C12 = [&](int i) -> float& { return cheb12[i - 1]; };
  const auto C24 = [&](int i) -> float& { return cheb24[i - 1]; };
  std::array<float, 13> work{};
  const auto V = [&](int i) -> float& { return work[i]; };
  const auto W = [&](int i) { return wide(work[i]); };

  // Odd and even parts about the centre node t = 0.
  for (int i = 1; i <= 12; ++i) {
    const int j = 26 - i;
    V(i) = F(i) - F(j);
    F(i) = F(i) + F(j);
  }
  float a1 = single(W(1) - W(9));
  float a2 = single(X(6) * (W(3) - W(7) - W(11)));
  C12(4) = a1 + a2;
  C12(10) = a1 - a2;
  a1 = single(W(2) - W(8) - W(10));
  a2 = single(W(4) - W(6) - W(12));
  float s = single(X(3) * wide(a1) + X(9) * wide(a2));
  C24(4) = C12(4) + s;
  C24(22) = C12(4) - s;
  s = single(X(9) * wide(a1) - X(3) * wide(a2));
  C24(10) = C12(10) + s;
  C24(16) = C12(10) - s;
  const float q1 = single(X(4) * W(5));
  const float q2 = single(X(8) * W(9));
  const float q3 = single(X(6) * W(7));
  a1 = single(W(1) + wide(q1) + wide(q2));
  a2 = single(X(2) * W(3) + wide(q3) + X(10) * W(11));
  C12(2) = a1 + a2;
  C12(12) = a1 - a2;
  s = single(X(1) * W(2) + X(3) * W(4) + X(5) * W(6) + X(7) * W(8) + X(9) * W(10) + X(11) * W(12));
  C24(2) = C12(2) + s;
  C24(24) = C12(2) - s;
  s = single(X(11) * W(2) - X(9) * W(4) + X(7) * W(6) - X(5) * W(8) + X(3) * W(10) - X(1) * W(12));
  C24(12) = C12(12) + s;
  C24(14) = C12(12) - s;
  a1 = single(W(1) - wide(q1) + wide(q2));
  a2 = single(X(10) * W(3) - wide(q3) + X(2) * W(11));
  C12(6) = a1 + a2;
  C12(8) = a1 - a2;
  s = single(X(5) * W(2) - X(9) * W(4) - X(1) * W(6) - X(11) * W(8) + X(3) * W(10) + X(7) * W(12));
  C24(6) = C12(6) + s;
  C24(20) = C12(6) - s;
  s = single(X(7) * W(2) - X(3) * W(4) - X(11) * W(6) + X(1) * W(8) - X(9) * W(10) - X(5) * W(12));
  C24(8) = C12(8) + s;
  C24(18) = C12(8) - s;

  // Second fold of the even part.
  for (int i = 1; i <= 6; ++i) {
    const int j = 14 - i;
    V(i) = F(i) - F(j);
    F(i) = F(i) + F(j);
  }
  a1 = single(W(1) + X(8) * W(5));
  a2 = single(X(4) * W(3));
  C12(3) = a1 + a2;
  C12(11) = a1 - a2;
  C12(7) = V(1) - V(5);
  s = single(X(2) * W(2) + X(6) * W(4) + X(10) * W(6));
  C24(3) = C12(3) + s;
  C24(23) = C12(3) - s;
  s = single(X(6) * (W(2) - W(4) - W(6)));
  C24(7) = C12(7) + s;
  C24(19) = C12(7) - s;
  s = single(X(10) * W(2) - X(6) * W(4) + X(2) * W(6));
  C24(11) = C12(11) + s;
  C24(15) = C12(11) - s;

  // Third fold.
  for (int i = 1; i <= 3; ++i) {
    const int j = 8 - i;
    V(i) = F(i) - F(j);
    F(i) = F(i) + F(j);
  }
  C12(5) = single(W(1) + X(8) * W(3));
  C12(9) = single(wide(F(1)) - X(8) * wide(F(3)));
  s = single(X(4) * W(2));
  C24(5) = C12(5) + s;
  C24(21) = C12(5) - s;
  s = single(X(8) * wide(F(2)) - wide(F(4)));
  C24(9) = C12(9) + s;
  C24(17) = C12(9) - s;
  C12(1) = F(1) + F(3);
  s = F(2) + F(4);
  C24(1) = C12(1) + s;
  C24(25) = C12(1) - s;
  C12(13) = V(1) - V(3);
  C24(13) = C12(13);

  // Scaling: 1/6 for the interior coefficients of the 12th-degree series,
  // 1/12 for its ends and for the interior ones of the 24th-degree series,
  // 1/24 for the ends of the latter.
  float alam = 1.0f / 6.0f;
  for (int i = 2; i <= 12; ++i) C12(i) = alam * C12(i);
  alam = 0.5f * alam;
  C12(1) = alam * C12(1);
  C12(13) = alam * C12(13);
  for (int i = 2; i <= 24; ++i) C24(i) = alam * C24(i);
  C24(1) = single(0.5 * wide(alam) * wide(C24(1)));
  C24(25) = single(0.5 * wide(alam) * wide(C24(25)));
}

}  // namespace quadrature
