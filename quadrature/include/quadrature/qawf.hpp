// Fourier integrals over a semi-infinite range: the integral of
// f(x) cos(omega x) or f(x) sin(omega x) from a to infinity.
//
// The range is cut into cycles of equal length, each (2l + 1) half-periods of
// the weight (l the integer part of |omega|). Each cycle is integrated by
// qfour to an absolute tolerance that shrinks by the factor 0.9 from cycle to
// cycle, so that the tolerances add up to the requested one; the partial sums
// of the cycle integrals form a slowly converging, usually alternating series
// whose limit the epsilon algorithm estimates. All cycles have the same
// length, so the moments of the first serve all later ones. With omega = 0
// the weight is constant and the infinite-range integrator takes over.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/qagi.hpp"
#include "quadrature/qawo.hpp"
#include "quadrature/qc25o.hpp"
#include "quadrature/qextr.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Integral of f(x) cos(omega x) (`integr` = 1) or f(x) sin(omega x)
/// (`integr` = 2) over [a, infinity), with caller-supplied limits and
/// workspace.
///
/// `epsabs` (> 0) is the requested absolute accuracy; there is no relative
/// one. `limlst` (>= 3) is the most cycles; `rslst`, `erlst`, `ierlst` receive
/// the integral, error estimate and `qfour` result code of each cycle
/// 1 .. `lst`. `limit` and `maxp1` are passed to `qfour` for each cycle with
/// the workspace `alist`, `blist`, `rlist`, `elist`, `iord`, `level` (at least
/// `limit` elements) and `chebmo` (at least `maxp1` x 25).
///
/// `ier`: 0 normal end; 6 invalid input (`integr` not 1 or 2, `epsabs` <= 0,
/// `limlst` < 3); 7 one or more cycles ended abnormally (see `ierlst`), also
/// when the integrand returned NaN; 8 `limlst` cycles were not enough; 9 the
/// extrapolation over the cycles does not converge. With omega = 0 and
/// `integr` = 1 the codes are those of `qagi`.
template <class F>
requires Integrand<F>
void qawfe(F&& f, float a, float omega, int integr, float epsabs, int limlst, int limit, int maxp1,
           float& result, float& abserr, int& neval, int& ier, std::span<float> rslst,
           std::span<float> erlst, std::span<int> ierlst, int& lst, std::span<float> alist,
           std::span<float> blist, std::span<float> rlist, std::span<float> elist,
           std::span<int> iord, std::span<int> level, std::span<float> chebmo) {
  // Tolerance of cycle k is eps * p^(k-1); the tolerances add up to eps / p1.
  constexpr float p = 0.9f;
  constexpr float p1 = single(1.0 - wide(p));

  result = 0.0f;
  abserr = 0.0f;
  neval = 0;
  lst = 0;
  ier = 0;
  if ((integr != 1 && integr != 2) || epsabs <= 0.0f || limlst < 3) {
    ier = 6;
    return;
  }
  if (omega == 0.0f) {
    if (integr == 1) {
      qagi(f, a, 1, epsabs, 0.0f, result, abserr, neval, ier);
    } else {
      result = 0.0f;
      abserr = 0.0f;
      neval = 0;
      ier = 0;
    }
    rslst[0] = result;
    erlst[0] = abserr;
    ierlst[0] = ier;
    lst = 1;
    return;
  }

  const float domega = std::abs(omega);
  const int l = static_cast<int>(domega);
  const float dl = static_cast<float>(2 * l + 1);
  const float cycle = single(wide(dl) * wide(pi) / wide(domega));

  int ktmin = 0;
  int numrl2 = 0;
  int nres = 0;
  float c1 = a;
  float c2 = a + cycle;
  float eps = epsabs;
  if (epsabs > single(wide(uflow) / wide(p1))) eps = single(wide(epsabs) * wide(p1));
  const float ep = eps;
  float fact = 1.0f;
  float correc = 0.0f;
  float errsum = 0.0f;
  float drl = 0.0f;
  int momcom = 0;
  std::array<float, qextr_table_size> psum{};
  std::array<float, 3> res3la{};
  // Newest partial sum. The extrapolation table holds it at its end after a
  // regular step, but not after qextr's early return on convergence, which
  // leaves oflow there; keeping it here keeps the series intact.
  float partial = 0.0f;

  bool plain_sum = false;
  for (lst = 1; lst <= limlst; ++lst) {
    const int k = lst - 1;
    int nev = 0;
    qfour(f, c1, c2, omega, integr, eps * fact, 0.0f, limit, lst, maxp1, rslst[k], erlst[k], nev,
          ierlst[k], alist, blist, rlist, elist, iord, level, momcom, chebmo);
    neval += nev;
    fact = fact * p;
    errsum = errsum + erlst[k];
    drl = single(50.0 * std::abs(wide(rslst[k])));

    // The partial sum alone is accurate enough.
    if (single(wide(errsum) + wide(drl)) <= epsabs && lst >= 6) {
      plain_sum = true;
      break;
    }
    correc = std::max(correc, erlst[k]);
    if (ierlst[k] != 0) {
      // Later cycles cannot make up for the error already committed.
      eps = std::max(ep, single(wide(correc) * wide(p1)));
      ier = 7;
    }
    // Once a cycle has failed, stop when the partial sums are as good as the
    // error already committed. Written as "not beyond it": an error sum that
    // is not a number (the integrand returned NaN) stays so for every later
    // cycle, which therefore cannot help; the loop ends with the code of the
    // failed cycle instead of running into the cycle limit.
    if (ier == 7 && !(single(wide(errsum) + wide(drl)) > single(10.0 * wide(correc))) && lst > 5) {
      plain_sum = true;
      break;
    }

    ++numrl2;
    partial = lst == 1 ? rslst[0] : partial + rslst[k];
    psum[numrl2 - 1] = partial;
    if (lst > 2) {
      if (lst == limlst) ier = 8;
      float reseps = 0.0f;
      float abseps = 0.0f;
      qextr(numrl2, psum, reseps, abseps, res3la, nres);
      ++ktmin;
      if (ktmin >= 15 && abserr <= single(1.0e-3 * (wide(errsum) + wide(drl)))) ier = 9;
      if (abseps <= abserr || lst == 3) {
        abserr = abseps;
        result = reseps;
        ktmin = 0;
        const double tenc = 10.0 * wide(correc);
        if (wide(abserr) + tenc <= wide(epsabs) || (abserr <= epsabs && tenc >= wide(epsabs))) {
          break;
        }
      }
      // The pass with lst = limlst always leaves here (ier = 8 at least).
      if (ier != 0 && ier != 7) break;
    }
    c1 = c2;
    c2 = c2 + cycle;
  }

  if (!plain_sum) {
    // Choose between the extrapolated value and the plain partial sum,
    // comparing relative errors (cross-multiplied: either may be 0).
    abserr = single(wide(abserr) + 10.0 * wide(correc));
    if (ier == 0) return;
    if (result == 0.0f && partial != 0.0f && abserr > errsum) {
      plain_sum = true;
    } else if (partial != 0.0f) {
      if (wide(abserr) * std::abs(wide(partial)) >
          (wide(errsum) + wide(drl)) * std::abs(wide(result))) {
        plain_sum = true;
      } else {
        if (ier >= 1 && ier != 7) abserr = single(wide(abserr) + wide(drl));
        return;
      }
    } else if (abserr > errsum) {
      plain_sum = true;
    } else {
      return;
    }
  }
  result = partial;
  abserr = single(wide(errsum) + wide(drl));
}

/// Integral of f(x) cos(omega x) (`integr` = 1) or f(x) sin(omega x)
/// (`integr` = 2) over [a, infinity) to the absolute accuracy `epsabs` (> 0),
/// with up to 50 cycles of 500 subintervals and 21 moment levels in the
/// call's own storage. See `qawfe` for `ier`.
template <class F>
requires Integrand<F>
void qawf(F&& f, float a, float omega, int integr, float epsabs, float& result, float& abserr,
          int& neval, int& ier) {
  constexpr int limlst = 50;
  constexpr int limit = 500;
  constexpr int maxp1 = 21;
  ier = 6;
  neval = 0;
  result = 0.0f;
  abserr = 0.0f;
  std::array<float, limlst> rslst{};
  std::array<float, limlst> erlst{};
  std::array<int, limlst> ierlst{};
  int lst = 0;
  std::array<float, limit> alist{};
  std::array<float, limit> blist{};
  std::array<float, limit> rlist{};
  std::array<float, limit> elist{};
  std::array<int, limit> iord{};
  std::array<int, limit> level{};
  std::array<float, maxp1 * qc25o_moments> chebmo{};
  qawfe(f, a, omega, integr, epsabs, limlst, limit, maxp1, result, abserr, neval, ier, rslst, erlst,
        ierlst, lst, alist, blist, rlist, elist, iord, level, chebmo);
}

}  // namespace quadrature
