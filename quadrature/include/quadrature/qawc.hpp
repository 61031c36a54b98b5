// Cauchy principal values: the integral of f(x) / (x - c) over [a, b] for a
// pole c inside the range (the principal value) or outside it.
//
// qawce bisects adaptively like qage, with two differences: the local rule
// qc25c integrates the pole exactly where it matters (a 25-point modified
// Clenshaw-Curtis rule against 1/(t - cc)), and the split point is moved
// away from c so that the pole never becomes the end of a subinterval, where
// the principal value would not exist.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/elementary_functions.hpp"
#include "quadrature/detail/bisection.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/qsort.hpp"
#include "quadrature/single.hpp"
#include "quadrature/weighted_rules.hpp"

namespace quadrature {

/// One local rule for the integral of f(x) / (x - c) over [a, b].
///
/// With the pole position in the reference interval cc = (2c - b - a) /
/// (b - a): if |cc| >= 1.1 the pole is well outside and the 15-point rule
/// `qk15w` with the weight `qwgtc` is applied (`krul` is decreased by 1, and
/// increased back when that rule's estimate is capped at its resasc);
/// otherwise f is expanded in Chebyshev series of degree 12 and 24 and
/// integrated exactly against 1/(t - cc), the difference of the two being the
/// error estimate. `neval` is set to the number of calls of f, 15 or 25.
template <class F>
requires Integrand<F>
void qc25c(F&& f, float a, float b, float c, float& result, float& abserr, int& krul, int& neval) {
  // Beyond this distance of the pole (in half-lengths from the centre) the
  // weight is smooth enough for the Gauss-Kronrod rule.
  constexpr float pole_outside = 1.1f;

  // A zero-length interval has the pole infinitely far outside.
  const float cc =
      b == a ? oflow : single((wide(c) + wide(c) - wide(b) - wide(a)) / (wide(b) - wide(a)));
  if (std::abs(cc) >= pole_outside) {
    --krul;
    float resabs = 0.0f;
    float resasc = 0.0f;
    qk15w(f, qwgtc, c, 0.0f, 0.0f, 0.0f, 0, a, b, result, abserr, resabs, resasc);
    neval = 15;
    if (resasc == abserr) ++krul;
    return;
  }

  const float hlgth = single(0.5 * (wide(b) - wide(a)));
  const float centr = single(0.5 * (wide(b) + wide(a)));
  neval = 25;
  std::array<float, 25> x{};
  x[0] = centr + hlgth;
  x[12] = centr;
  x[24] = centr - hlgth;
  for (int i = 1; i < 12; ++i) {
    const float u = hlgth * chebyshev_nodes[i - 1];
    x[i] = centr + u;
    x[24 - i] = centr - u;
  }
  std::array<float, 25> fval{};
  detail::evaluate_chebyshev_nodes(f, x, fval);
  fval[0] = single(0.5 * wide(fval[0]));
  fval[24] = single(0.5 * wide(fval[24]));
  std::array<float, 13> cheb12{};
  std::array<float, 25> cheb24{};
  qcheb(chebyshev_nodes, fval, cheb12, cheb24);

  // Modified Chebyshev moments m_k = PV integral of T_k(t) / (t - cc) over
  // [-1, 1], by forward recursion from m_0 = log|(1 - cc) / (1 + cc)|.
  // m_0 is formed from the distances of the pole to the ends, which equal
  // (1 -+ cc) up to the factor (b - a) / 2: the rounded cc loses the relative
  // accuracy of 1 + cc or 1 - cc when the pole is close to an end (by 2^-25 of
  // the length or less it even rounds onto the end and 1 -+ cc vanishes).
  float amom0 = quadrature::log(single(std::abs((wide(b) - wide(c)) / (wide(c) - wide(a)))));
  float amom1 = single(2.0 + wide(cc) * wide(amom0));
  float res12 = single(wide(cheb12[0]) * wide(amom0) + wide(cheb12[1]) * wide(amom1));
  float res24 = single(wide(cheb24[0]) * wide(amom0) + wide(cheb24[1]) * wide(amom1));
  for (int k = 3; k <= 25; ++k) {
    float amom2 = single(2.0 * wide(cc) * wide(amom1) - wide(amom0));
    if (k % 2 == 0) {
      const float ak22 = static_cast<float>((k - 2) * (k - 2));
      amom2 = single(wide(amom2) - 4.0 / (wide(ak22) - 1.0));
    }
    if (k <= 13) res12 = single(wide(res12) + wide(cheb12[k - 1]) * wide(amom2));
    res24 = single(wide(res24) + wide(cheb24[k - 1]) * wide(amom2));
    amom0 = amom1;
    amom1 = amom2;
  }
  result = res24;
  abserr = std::abs(res24 - res12);
}

/// Principal value of the integral of f(x) / (x - c) over [a, b] by adaptive
/// bisection, with caller-supplied `limit` and workspace (`alist`, `blist`,
/// `rlist`, `elist`, `iord` of at least `limit` elements; `last` the number
/// in use on return, `iord` holding 0-based indices in order of decreasing
/// error).
///
/// `ier`: 0 normal end; 1 `limit` reached (or `limit` = 1); 2 roundoff
/// prevents the requested accuracy; 3 a subinterval became too small to
/// bisect; 6 invalid input (c = a, c = b, or both tolerances negative).
/// b < a is allowed and negates the result.
template <class F>
requires Integrand<F>
void qawce(F&& f, float a, float b, float c, float epsabs, float epsrel, int limit, float& result,
           float& abserr, int& neval, int& ier, std::span<float> alist, std::span<float> blist,
           std::span<float> rlist, std::span<float> elist, std::span<int> iord, int& last) {
  ier = 0;
  neval = 0;
  last = 0;
  alist[0] = a;
  blist[0] = b;
  rlist[0] = 0.0f;
  elist[0] = 0.0f;
  iord[0] = 0;
  result = 0.0f;
  abserr = 0.0f;
  if (c == a || c == b || (epsabs < 0.0f && epsrel < 0.0f)) {
    ier = 6;
    return;
  }

  const float aa = a <= b ? a : b;
  const float bb = a <= b ? b : a;
  int krul = 1;
  qc25c(f, aa, bb, c, result, abserr, krul, neval);
  last = 1;
  rlist[0] = result;
  elist[0] = abserr;
  iord[0] = 0;
  alist[0] = a;
  blist[0] = b;

  float errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(result))));
  bool bisect = true;
  if (limit == 1) {
    ier = 1;
    bisect = false;
  } else if (abserr < std::min(single(0.01 * std::abs(wide(result))), errbnd)) {
    // A principal value is accepted after one rule only with an estimate
    // below 1% of the result, however loose the request.
    bisect = false;
  }

  if (bisect) {
    alist[0] = aa;
    blist[0] = bb;
    rlist[0] = result;
    float errmax = abserr;
    int maxerr = 0;
    float area = result;
    float errsum = abserr;
    int nrmax = 0;
    int iroff1 = 0;
    int iroff2 = 0;

    for (last = 2; last <= limit; ++last) {
      const int newest = last - 1;
      const float a1 = alist[maxerr];
      float b1 = single(0.5 * (wide(alist[maxerr]) + wide(blist[maxerr])));
      const float b2 = blist[maxerr];
      // Split away from the pole: it stays strictly inside one half.
      if (c <= b1 && c > a1) b1 = single(0.5 * (wide(c) + wide(b2)));
      if (c > b1 && c < b2) b1 = single(0.5 * (wide(a1) + wide(c)));
      const float a2 = b1;

      krul = 2;
      float area1 = 0.0f;
      float error1 = 0.0f;
      float area2 = 0.0f;
      float error2 = 0.0f;
      int nev = 0;
      qc25c(f, a1, b1, c, area1, error1, krul, nev);
      neval += nev;
      qc25c(f, a2, b2, c, area2, error2, krul, nev);
      neval += nev;

      const float area12 = area1 + area2;
      const float erro12 = error1 + error2;
      errsum = single(wide(errsum) + wide(erro12) - wide(errmax));
      area = single(wide(area) + wide(area12) - wide(rlist[maxerr]));
      // Roundoff is judged only on pairs done by the 15-point rule with
      // uncapped estimates (krul back at 0).
      if (krul == 0) {
        if (std::abs(single(wide(rlist[maxerr]) - wide(area12))) <
                single(1.0e-5 * std::abs(wide(area12))) &&
            erro12 >= single(0.99 * wide(errmax))) {
          ++iroff1;
        }
        if (last > 10 && erro12 > errmax) ++iroff2;
      }
      rlist[maxerr] = area1;
      rlist[newest] = area2;
      errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(area))));
      // Written as "not within the bound" so that a NaN error sum (from an
      // integrand returning NaN) also ends the loop at the limit.
      if (!(errsum <= errbnd)) {
        if (iroff1 >= 6 && iroff2 > 20) ier = 2;
        if (last == limit) ier = 1;
        if (std::max(std::abs(a1), std::abs(b2)) <=
            single(wide(tiny_interval_factor) *
                   (std::abs(wide(a2)) + wide(tiny_interval_offset)))) {
          ier = 3;
        }
      }

      detail::store_halves(maxerr, newest, {a1, b1, a2, b2, area1, area2, error1, error2}, alist,
                           blist, rlist, elist);
      qsort(limit, last, maxerr, errmax, elist, iord, nrmax);
      // The pass with last = limit always ends here (ier = 1 or the bound
      // met), so last never exceeds limit.
      if (ier != 0 || errsum <= errbnd) break;
    }

    result = detail::list_sum(rlist, last);
    abserr = errsum;
  }
  if (aa == b) result = -result;
}

/// Principal value of the integral of f(x) / (x - c) over [a, b], with up to
/// 500 subintervals in the call's own storage. See `qawce` for `ier`.
template <class F>
requires Integrand<F>
void qawc(F&& f, float a, float b, float c, float epsabs, float epsrel, float& result,
          float& abserr, int& neval, int& ier) {
  constexpr int limit = 500;
  std::array<float, limit> alist{};
  std::array<float, limit> blist{};
  std::array<float, limit> rlist{};
  std::array<float, limit> elist{};
  std::array<int, limit> iord{};
  int last = 0;
  qawce(f, a, b, c, epsabs, epsrel, limit, result, abserr, neval, ier, alist, blist, rlist, elist,
        iord, last);
}

}  // namespace quadrature
