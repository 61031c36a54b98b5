// Non-adaptive integration on a finite interval with nested rules of 10, 21,
// 43 and 87 points: the 10-point Gauss rule, its 21-point Kronrod extension
// and Patterson's 43- and 87-point extensions. Each rule reuses every
// integrand value of the rules before it; the call stops at the first rule
// whose error estimate meets max(epsabs, epsrel * |result|). The abscissae
// that a rule adds are evaluated together before its sums are formed (one
// call of a span integrand per rule: 21, 22 and 44 abscissae).
//
// Result codes (ier): 0 accepted (neval 21, 43 or 87); 1 even the 87-point
// rule misses the requested accuracy (result and abserr are its values);
// 6 invalid input (epsabs < 0 and epsrel < 0), nothing evaluated.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/detail/qng_tables.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

template <class F>
requires Integrand<F>
void qng(F&& f, float a, float b, float epsabs, float epsrel, float& result, float& abserr,
         int& neval, int& ier) {
  namespace t = detail::qng_tables;
  result = 0.0f;
  abserr = 0.0f;
  neval = 0;
  if (epsabs < 0.0f && epsrel < 0.0f) {
    ier = 6;
    return;
  }

  const float hlgth = single(0.5 * (wide(b) - wide(a)));
  const float dhlgth = std::abs(hlgth);
  const float centr = single(0.5 * (wide(b) + wide(a)));
  neval = 21;
  ier = 1;

  // Accepts the current level when its scaled estimate meets the bound; the
  // scaling uses the spread and absolute size of f from the 21-point rule.
  float resasc = 0.0f;
  float resabs = 0.0f;
  auto accepted = [&] {
    abserr = detail::scale_error(abserr, resabs, resasc);
    if (wide(abserr) <= std::max(wide(epsabs), wide(epsrel) * std::abs(wide(result)))) {
      ier = 0;
      return true;
    }
    return false;
  };

  // Sums of the integrand values at each node pair, kept for the higher
  // rules: the pairs of x1, then x2, then x3.
  std::array<float, 21> savfun{};

  // Level 1: the 10- and 21-point rules. The abscissae in the order of the
  // calls of f: the centre, then the pairs of x1 and of x2, right before
  // left.
  std::array<float, 21> x{};
  std::array<float, 21> y{};
  x[0] = centr;
  for (int k = 0; k < 5; ++k) {
    const float absc = single(wide(hlgth) * wide(t::x1[k]));
    x[1 + 2 * k] = single(wide(centr) + wide(absc));
    x[2 + 2 * k] = single(wide(centr) - wide(absc));
  }
  for (int k = 0; k < 5; ++k) {
    const float absc = single(wide(hlgth) * wide(t::x2[k]));
    x[11 + 2 * k] = single(wide(centr) + wide(absc));
    x[12 + 2 * k] = single(wide(centr) - wide(absc));
  }
  detail::evaluate_all(f, x, y);
  const float fcentr = y[0];

  std::array<float, 5> fv1{}, fv2{}, fv3{}, fv4{};
  float res10 = 0.0f;
  float res21 = single(wide(t::w21b[5]) * wide(fcentr));
  resabs = single(wide(t::w21b[5]) * std::abs(wide(fcentr)));
  for (int k = 0; k < 5; ++k) {
    const float fval1 = y[1 + 2 * k];
    const float fval2 = y[2 + 2 * k];
    const float fval = single(wide(fval1) + wide(fval2));
    res10 = single(wide(res10) + wide(t::w10[k]) * wide(fval));
    res21 = single(wide(res21) + wide(t::w21a[k]) * wide(fval));
    resabs =
        single(wide(resabs) + wide(t::w21a[k]) * (std::abs(wide(fval1)) + std::abs(wide(fval2))));
    savfun[k] = fval;
    fv1[k] = fval1;
    fv2[k] = fval2;
  }
  for (int k = 0; k < 5; ++k) {
    const float fval1 = y[11 + 2 * k];
    const float fval2 = y[12 + 2 * k];
    const float fval = single(wide(fval1) + wide(fval2));
    res21 = single(wide(res21) + wide(t::w21b[k]) * wide(fval));
    resabs =
        single(wide(resabs) + wide(t::w21b[k]) * (std::abs(wide(fval1)) + std::abs(wide(fval2))));
    savfun[5 + k] = fval;
    fv3[k] = fval1;
    fv4[k] = fval2;
  }
  result = single(wide(res21) * wide(hlgth));
  resabs = single(wide(resabs) * wide(dhlgth));
  const float reskh = single(0.5 * wide(res21));
  resasc = single(wide(t::w21b[5]) * std::abs(wide(fcentr) - wide(reskh)));
  for (int k = 0; k < 5; ++k) {
    resasc =
        single(wide(resasc) +
               wide(t::w21a[k]) *
                   (std::abs(wide(fv1[k]) - wide(reskh)) + std::abs(wide(fv2[k]) - wide(reskh))) +
               wide(t::w21b[k]) *
                   (std::abs(wide(fv3[k]) - wide(reskh)) + std::abs(wide(fv4[k]) - wide(reskh))));
  }
  abserr = single(std::abs((wide(res21) - wide(res10)) * wide(hlgth)));
  resasc = single(wide(resasc) * wide(dhlgth));
  if (accepted()) return;

  // Level 2: the 43-point rule.
  float res43 = single(wide(t::w43b[11]) * wide(fcentr));
  neval = 43;
  for (int k = 0; k < 10; ++k) res43 = single(wide(res43) + wide(savfun[k]) * wide(t::w43a[k]));
  // The 22 new abscissae, right before left in each pair.
  std::array<float, 44> xn{};
  std::array<float, 44> yn{};
  for (int k = 0; k < 11; ++k) {
    const float absc = single(wide(hlgth) * wide(t::x3[k]));
    xn[2 * k] = single(wide(absc) + wide(centr));
    xn[2 * k + 1] = single(wide(centr) - wide(absc));
  }
  detail::evaluate_all(f, std::span<const float>(xn.data(), 22), yn);
  for (int k = 0; k < 11; ++k) {
    const float fval = single(wide(yn[2 * k]) + wide(yn[2 * k + 1]));
    res43 = single(wide(res43) + wide(fval) * wide(t::w43b[k]));
    savfun[10 + k] = fval;
  }
  result = single(wide(res43) * wide(hlgth));
  abserr = single(std::abs((wide(res43) - wide(res21)) * wide(hlgth)));
  if (accepted()) return;

  // Level 3: the 87-point rule.
  float res87 = single(wide(t::w87b[22]) * wide(fcentr));
  neval = 87;
  for (int k = 0; k < 21; ++k) res87 = single(wide(res87) + wide(savfun[k]) * wide(t::w87a[k]));
  for (int k = 0; k < 22; ++k) {
    const float absc = single(wide(hlgth) * wide(t::x4[k]));
    xn[2 * k] = single(wide(absc) + wide(centr));
    xn[2 * k + 1] = single(wide(centr) - wide(absc));
  }
  detail::evaluate_all(f, xn, yn);
  for (int k = 0; k < 22; ++k) {
    res87 = single(wide(res87) + wide(t::w87b[k]) * (wide(yn[2 * k]) + wide(yn[2 * k + 1])));
  }
  result = single(wide(res87) * wide(hlgth));
  abserr = single(std::abs((wide(res87) - wide(res43)) * wide(hlgth)));
  accepted();
}

}  // namespace quadrature
