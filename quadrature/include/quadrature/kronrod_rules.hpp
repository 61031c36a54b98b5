// Gauss-Kronrod rules of 15, 21, 31, 41, 51 and 61 points on one finite
// interval, with an error estimate from the embedded Gauss rule of 7, 10,
// 15, 20, 25 or 30 points.
//
// Each rule (f, a, b, result, abserr, resabs, resasc) returns
//   result: the Kronrod approximation to the integral of f over [a, b]
//           (b < a reverses the sign);
//   abserr: the error estimate, normally not below |integral - result|;
//   resabs: the Kronrod approximation to the integral of |f| over the
//           interval (over its absolute length);
//   resasc: the Kronrod approximation to the integral of |f - m|, m the
//           Kronrod mean of f, over the absolute length.
// f is evaluated exactly as many times as the rule has points, only strictly
// inside the interval: at the centre first, then at the Gauss node pairs from
// the outermost inward, then at the added Kronrod node pairs from the
// outermost inward, the left point of each pair before the right one. An
// integrand with a span form gets all the abscissae in that order in one call.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/detail/kronrod_tables.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/single.hpp"

namespace quadrature {
namespace detail {

template <std::size_t KronrodNodes, std::size_t GaussWeights, class F>
void apply_kronrod_rule(const KronrodTable<KronrodNodes, GaussWeights>& table, F& f, float a,
                        float b, float& result, float& abserr, float& resabs, float& resasc) {
  constexpr int nk = static_cast<int>(KronrodNodes);
  constexpr int ng = static_cast<int>(GaussWeights);
  constexpr int gauss_points = nk - 1;
  // A Gauss rule of odd order has the centre among its nodes (and the last
  // Gauss weight belongs to it); one of even order has ng node pairs.
  constexpr bool gauss_has_centre = gauss_points % 2 == 1;
  constexpr int gauss_pairs = gauss_points / 2;
  constexpr int kronrod_pairs = nk - 1 - gauss_pairs;
  static_assert(gauss_pairs + (gauss_has_centre ? 1 : 0) == ng);

  const float centr = single(0.5 * (wide(a) + wide(b)));
  const float hlgth = single(0.5 * (wide(b) - wide(a)));
  const float dhlgth = std::abs(hlgth);

  // All abscissae first, in the order f is called: the centre, the Gauss
  // pairs from the outermost inward, then the Kronrod pairs, left before
  // right. Pair p (0-based, in that order) sits at x[1 + 2p], x[2 + 2p].
  constexpr int points = 2 * nk - 1;
  std::array<int, nk - 1> node{};  // table index of each pair
  for (int j = 0; j < gauss_pairs; ++j) node[j] = 2 * j + 1;
  for (int j = 0; j < kronrod_pairs; ++j) node[gauss_pairs + j] = 2 * j;
  std::array<float, points> x{};
  std::array<float, points> y{};
  x[0] = centr;
  for (int p = 0; p < nk - 1; ++p) {
    const float absc = single(wide(hlgth) * wide(table.x[node[p]]));
    x[1 + 2 * p] = single(wide(centr) - wide(absc));
    x[2 + 2 * p] = single(wide(centr) + wide(absc));
  }
  evaluate_all(f, x, y);

  const float fc = y[0];
  float resg = gauss_has_centre ? single(wide(table.wg[ng - 1]) * wide(fc)) : 0.0f;
  float resk = single(wide(table.wk[nk - 1]) * wide(fc));
  float resabs_sum = std::abs(resk);

  std::array<float, nk - 1> fv1{};  // values at the left node of each pair
  std::array<float, nk - 1> fv2{};  // values at the right node of each pair
  for (int p = 0; p < nk - 1; ++p) {
    const int i = node[p];
    const float yl = y[1 + 2 * p];
    const float yr = y[2 + 2 * p];
    fv1[i] = yl;
    fv2[i] = yr;
    const float fsum = single(wide(yl) + wide(yr));
    if (p < gauss_pairs) resg = single(wide(resg) + wide(table.wg[p]) * wide(fsum));
    resk = single(wide(resk) + wide(table.wk[i]) * wide(fsum));
    resabs_sum =
        single(wide(resabs_sum) + wide(table.wk[i]) * (std::abs(wide(yl)) + std::abs(wide(yr))));
  }

  // Mean value of f on the interval (the Kronrod weights sum to 2).
  const float reskh = single(0.5 * wide(resk));
  float resasc_sum = single(wide(table.wk[nk - 1]) * std::abs(wide(fc) - wide(reskh)));
  for (int i = 0; i < nk - 1; ++i) {
    resasc_sum =
        single(wide(resasc_sum) + wide(table.wk[i]) * (std::abs(wide(fv1[i]) - wide(reskh)) +
                                                       std::abs(wide(fv2[i]) - wide(reskh))));
  }

  result = single(wide(resk) * wide(hlgth));
  resabs = single(wide(resabs_sum) * wide(dhlgth));
  resasc = single(wide(resasc_sum) * wide(dhlgth));
  abserr = single(std::abs((wide(resk) - wide(resg)) * wide(hlgth)));
  abserr = scale_error(abserr, resabs, resasc);
}

}  // namespace detail

/// 15-point Kronrod rule with the 7-point Gauss rule for the error estimate.
template <class F>
requires Integrand<F>
void qk15(F&& f, float a, float b, float& result, float& abserr, float& resabs, float& resasc) {
  detail::apply_kronrod_rule(detail::qk15_table, f, a, b, result, abserr, resabs, resasc);
}

/// 21-point Kronrod rule with the 10-point Gauss rule for the error estimate.
template <class F>
requires Integrand<F>
void qk21(F&& f, float a, float b, float& result, float& abserr, float& resabs, float& resasc) {
  detail::apply_kronrod_rule(detail::qk21_table, f, a, b, result, abserr, resabs, resasc);
}

/// 31-point Kronrod rule with the 15-point Gauss rule for the error estimate.
template <class F>
requires Integrand<F>
void qk31(F&& f, float a, float b, float& result, float& abserr, float& resabs, float& resasc) {
  detail::apply_kronrod_rule(detail::qk31_table, f, a, b, result, abserr, resabs, resasc);
}

/// 41-point Kronrod rule with the 20-point Gauss rule for the error estimate.
template <class F>
requires Integrand<F>
void qk41(F&& f, float a, float b, float& result, float& abserr, float& resabs, float& resasc) {
  detail::apply_kronrod_rule(detail::qk41_table, f, a, b, result, abserr, resabs, resasc);
}

/// 51-point Kronrod rule with the 25-point Gauss rule for the error estimate.
template <class F>
requires Integrand<F>
void qk51(F&& f, float a, float b, float& result, float& abserr, float& resabs, float& resasc) {
  detail::apply_kronrod_rule(detail::qk51_table, f, a, b, result, abserr, resabs, resasc);
}

/// 61-point Kronrod rule with the 30-point Gauss rule for the error estimate.
template <class F>
requires Integrand<F>
void qk61(F&& f, float a, float b, float& result, float& abserr, float& resabs, float& resasc) {
  detail::apply_kronrod_rule(detail::qk61_table, f, a, b, result, abserr, resabs, resasc);
}

}  // namespace quadrature
