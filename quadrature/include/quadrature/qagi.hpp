// Integration over a semi-infinite range [bound, +inf) or (-inf, bound], or
// over the whole real line.
//
// The range is mapped onto t in (0, 1] by x = bound + (1 - t) / t (mirrored
// towards -inf), and f(x(t)) / t^2 is integrated over t by the extrapolating
// bisection of qags with a 15-point Gauss-Kronrod rule (qk15i) that applies
// the transformation itself. For the whole line the values at x and -x are
// added, folding the integrand onto [0, +inf). An integrand decaying like
// x^(-p) becomes t^(p-2) near t = 0: an end-point singularity for p < 2,
// which the extrapolation handles.
//
// Result codes (ier) as qags: 0 accepted; 1 the limit of 500 subintervals is
// reached; 2 roundoff; 3 bad integrand behaviour; 4 the extrapolation does
// not converge; 5 probably divergent; 6 invalid input (epsabs < 0 and
// epsrel < 0), nothing computed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/detail/kronrod_tables.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/qags.hpp"
#include "quadrature/single.hpp"

namespace quadrature {
namespace detail {

/// The 7-point Gauss weights aligned with the 15-point Kronrod nodes: zero at
/// the nodes the Kronrod rule adds, so one loop over the node pairs serves
/// both rules.
inline constexpr std::array<float, 8> qk15i_gauss_weights{
    0.0f, qk15_table.wg[0], 0.0f, qk15_table.wg[1], 0.0f, qk15_table.wg[2], 0.0f, qk15_table.wg[3]};

}  // namespace detail

/// 15-point Gauss-Kronrod rule for the transformed integrand on the
/// t-interval [a, b], a subinterval of (0, 1] with a < b. `inf` is -1 for
/// (-inf, bound], 1 for [bound, +inf) and 2 for the whole line (`bound` is
/// then taken as given, normally 0). Outputs as the finite-range rules, for
/// f(x(t)) / t^2. Calls f 15 times, 30 times when inf = 2: at each node t
/// first f(x(t)), then for the whole line f(-x(t)); the centre first, then
/// the node pairs from the outermost inward, the left node before the right
/// one (for the whole line: f(x1), f(x2), f(-x1), f(-x2)); a span integrand
/// gets them all in that order in one call.
template <class F>
requires Integrand<F>
void qk15i(F&& f, float bound, int inf, float a, float b, float& result, float& abserr,
           float& resabs, float& resasc) {
  const auto& xgk = detail::qk15_table.x;
  const auto& wgk = detail::qk15_table.wk;
  const auto& wg = detail::qk15i_gauss_weights;
  constexpr int pairs = 7;
  constexpr int centre = 7;

  const float dinf = static_cast<float>(std::min(inf, 1));
  const float centr = single(0.5 * (wide(a) + wide(b)));
  const float hlgth = single(0.5 * (wide(b) - wide(a)));
  auto abscissa = [&](float t) {
    return single(wide(bound) + (1.0 - wide(t)) * wide(dinf) / wide(t));
  };
  // Value of the integrand over the t-range, f(x) / t^2, from the sum y of
  // the values of f at the image of t.
  auto transformed = [](float y, float t) { return single(wide(y) / wide(t) / wide(t)); };

  // The t-nodes in the order of the calls of f: the centre, then the node
  // pairs from the outermost inward, left before right.
  std::array<float, 2 * pairs + 1> t{};
  t[0] = centr;
  for (int j = 0; j < pairs; ++j) {
    const float absc = single(wide(hlgth) * wide(xgk[j]));
    t[1 + 2 * j] = single(wide(centr) - wide(absc));
    t[2 + 2 * j] = single(wide(centr) + wide(absc));
  }
  // Their images x(t), and for the whole line also -x(t): f(x0), f(-x0),
  // then for each pair f(x1), f(x2), f(-x1), f(-x2).
  const bool both_sides = inf == 2;
  std::array<float, 2 * (2 * pairs + 1)> x{};
  std::array<float, 2 * (2 * pairs + 1)> y{};
  int n = 0;
  const float tabsc = abscissa(t[0]);
  x[n++] = tabsc;
  if (both_sides) x[n++] = -tabsc;
  for (int j = 0; j < pairs; ++j) {
    const float tabsc1 = abscissa(t[1 + 2 * j]);
    const float tabsc2 = abscissa(t[2 + 2 * j]);
    x[n++] = tabsc1;
    x[n++] = tabsc2;
    if (both_sides) {
      x[n++] = -tabsc1;
      x[n++] = -tabsc2;
    }
  }
  detail::evaluate_all(f, std::span<const float>(x.data(), static_cast<std::size_t>(n)), y);

  // Sum of the values of f at the image(s) of the t-node of slot k.
  const auto image_sum = [&](int k) {
    if (!both_sides) return y[k];
    if (k == 0) return single(wide(y[0]) + wide(y[1]));
    const int first = 2 + 4 * ((k - 1) / 2) + (k - 1) % 2;  // f(x) of this node
    return single(wide(y[first]) + wide(y[first + 2]));
  };
  const float fc = transformed(image_sum(0), centr);
  float resg = single(wide(wg[centre]) * wide(fc));
  float resk = single(wide(wgk[centre]) * wide(fc));
  float resabs_sum = std::abs(resk);

  std::array<float, pairs> fv1{};
  std::array<float, pairs> fv2{};
  for (int j = 0; j < pairs; ++j) {
    const float fval1 = transformed(image_sum(1 + 2 * j), t[1 + 2 * j]);
    const float fval2 = transformed(image_sum(2 + 2 * j), t[2 + 2 * j]);
    fv1[j] = fval1;
    fv2[j] = fval2;
    const float fsum = single(wide(fval1) + wide(fval2));
    resg = single(wide(resg) + wide(wg[j]) * wide(fsum));
    resk = single(wide(resk) + wide(wgk[j]) * wide(fsum));
    resabs_sum =
        single(wide(resabs_sum) + wide(wgk[j]) * (std::abs(wide(fval1)) + std::abs(wide(fval2))));
  }

  // Mean value of the transformed integrand (the Kronrod weights sum to 2).
  const float reskh = single(0.5 * wide(resk));
  float resasc_sum = single(wide(wgk[centre]) * std::abs(wide(fc) - wide(reskh)));
  for (int j = 0; j < pairs; ++j) {
    resasc_sum = single(wide(resasc_sum) + wide(wgk[j]) * (std::abs(wide(fv1[j]) - wide(reskh)) +
                                                           std::abs(wide(fv2[j]) - wide(reskh))));
  }
  result = single(wide(resk) * wide(hlgth));
  resasc = single(wide(resasc_sum) * wide(hlgth));
  resabs = single(wide(resabs_sum) * wide(hlgth));
  abserr = single(std::abs((wide(resk) - wide(resg)) * wide(hlgth)));
  abserr = detail::scale_error(abserr, resabs, resasc);
}

/// Integral of `f` over [bound, +inf) (inf = 1), (-inf, bound] (inf = -1) or
/// the whole line (inf = 2, `bound` ignored), aiming at
/// |integral - result| <= max(epsabs, epsrel * |integral|). `neval` is the
/// number of calls of f: 30 * (subintervals) - 15, twice that for inf = 2.
template <class F>
requires Integrand<F>
void qagi(F&& f, float bound, int inf, float epsabs, float epsrel, float& result, float& abserr,
          int& neval, int& ier) {
  const float boun = inf == 2 ? 0.0f : bound;
  auto rule = [&f, boun, inf](float lo, float hi, float& r, float& e, float& ra, float& rs) {
    qk15i(f, boun, inf, lo, hi, r, e, ra, rs);
  };
  int last = 0;
  detail::extrapolating_bisection(rule, 0.0f, 1.0f, epsabs, epsrel, result, abserr, last, ier);
  const int calls_per_node = inf == 2 ? 2 : 1;
  neval = last == 0 ? 0 : (30 * last - 15) * calls_per_node;
}

}  // namespace quadrature
