// Oscillatory integrals: the integral of f(x) cos(omega x) or f(x) sin(omega x)
// over a finite interval.
//
// qfour bisects adaptively with the local rule qc25o and accelerates the
// sequence of whole-range approximations with the epsilon algorithm (qextr),
// in the manner of qags: large subintervals are bisected first, and an
// extrapolation step is taken only when the subinterval due for bisection is
// among the smallest. Extrapolation starts only once the subintervals are
// short enough for the 15-point branch of qc25o, where the approximations
// converge regularly. qfour tracks the bisection level of every subinterval,
// because qc25o takes its moments from a table indexed by level; the table
// belongs to the caller and can serve later calls on intervals of the same
// length (the Fourier integrator integrates equally long cycles this way).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/detail/bisection.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/qc25o.hpp"
#include "quadrature/qextr.hpp"
#include "quadrature/qsort.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Integral of f(x) cos(omega x) (`integr` = 1) or f(x) sin(omega x)
/// (`integr` = 2) over [a, b], with caller-supplied limits and workspace.
///
/// `limit` is the capacity of `alist`, `blist`, `rlist`, `elist`, `iord` and
/// `level`. `icall` = 1 starts a fresh moment table; `icall` > 1 reuses rows
/// 1 .. `momcom` of `chebmo` (`maxp1` x 25 floats, see `qc25o`), which is
/// valid only when [a, b] has the same length as in the call that made them.
///
/// `ier`: 0 normal end; 1 `limit` reached (or `limit` = 1); 2 roundoff
/// prevents the requested accuracy (also roundoff in the extrapolation
/// table); 3 a subinterval became too small to bisect; 4 the extrapolation
/// does not converge; 5 the integral is probably divergent or converges too
/// slowly; 6 invalid input (`integr` not 1 or 2, both tolerances negative,
/// `icall` < 1 or `maxp1` < 1), nothing computed.
template <class F>
requires Integrand<F>
void qfour(F&& f, float a, float b, float omega, int integr, float epsabs, float epsrel, int limit,
           int icall, int maxp1, float& result, float& abserr, int& neval, int& ier,
           std::span<float> alist, std::span<float> blist, std::span<float> rlist,
           std::span<float> elist, std::span<int> iord, std::span<int> level, int& momcom,
           std::span<float> chebmo) {
  ier = 0;
  neval = 0;
  result = 0.0f;
  abserr = 0.0f;
  alist[0] = a;
  blist[0] = b;
  rlist[0] = 0.0f;
  elist[0] = 0.0f;
  iord[0] = 0;
  level[0] = 0;
  if ((integr != 1 && integr != 2) || (epsabs < 0.0f && epsrel < 0.0f) || icall < 1 || maxp1 < 1) {
    ier = 6;
    return;
  }

  const float domega = std::abs(omega);
  if (icall == 1) momcom = 0;

  float defabs = 0.0f;
  float resasc = 0.0f;
  qc25o(f, a, b, domega, integr, 0, maxp1, 0, result, abserr, neval, defabs, resasc, momcom,
        chebmo);
  const float dres = std::abs(result);
  float errbnd = std::max(epsabs, single(wide(epsrel) * wide(dres)));
  rlist[0] = result;
  elist[0] = abserr;
  iord[0] = 0;
  if (abserr <= single(wide(extrapolating_roundoff_limit) * wide(defabs)) && abserr > errbnd) {
    ier = 2;
  }
  if (limit == 1) ier = 1;

  // Written as "not within the bound": an estimate that is not a number (the
  // integrand returned NaN at one of the points) is never accepted, and the
  // bisection goes on until it stops with a failure code.
  if (ier == 0 && !(abserr <= errbnd)) {
    // Weight smooth enough for the 15-point rule: below this |omega h|.
    constexpr float smooth_weight_limit = 2.0f;
    const float width0 = std::abs(b - a);

    float errmax = abserr;
    int maxerr = 0;
    float area = result;
    float errsum = abserr;
    abserr = oflow;
    int nrmax = 0;
    bool extrap = false;
    bool noext = false;
    bool extall = false;
    int ierro = 0;
    int iroff1 = 0;
    int iroff2 = 0;
    int iroff3 = 0;
    int ktmin = 0;
    float small = single(0.75 * wide(width0));
    float erlarg = 0.0f;
    float ertest = 0.0f;
    float correc = 0.0f;
    std::array<float, qextr_table_size> epstab{};
    std::array<float, 3> res3la{};
    int nres = 0;
    int numrl2 = 0;
    if (single(0.5 * wide(width0) * wide(domega)) <= smooth_weight_limit) {
      numrl2 = 1;
      epstab[0] = result;
      extall = true;
    }
    if (single(0.25 * wide(width0) * wide(domega)) <= smooth_weight_limit) extall = true;
    const int ksgn = dres >= single(wide(sign_test_factor) * wide(defabs)) ? 1 : -1;

    bool summed = false;  // leave through the plain sum of the list
    int last = 2;
    for (; last <= limit; ++last) {
      const int newest = last - 1;
      const int nrmom = level[maxerr] + 1;
      const float a1 = alist[maxerr];
      const float b1 = single(0.5 * (wide(alist[maxerr]) + wide(blist[maxerr])));
      const float a2 = b1;
      const float b2 = blist[maxerr];
      const float erlast = errmax;

      float area1 = 0.0f;
      float error1 = 0.0f;
      float area2 = 0.0f;
      float error2 = 0.0f;
      float resabs = 0.0f;
      float resasc1 = 0.0f;
      float resasc2 = 0.0f;
      int nev = 0;
      qc25o(f, a1, b1, domega, integr, nrmom, maxp1, 0, area1, error1, nev, resabs, resasc1, momcom,
            chebmo);
      neval += nev;
      // The halves differ in length by rounding, so |omega h| may fall on
      // either side of the 15-point limit for the two. The second half may
      // borrow the moments of the first only when the first computed them.
      const int ksave = nev == 25 ? 1 : 0;
      qc25o(f, a2, b2, domega, integr, nrmom, maxp1, ksave, area2, error2, nev, resabs, resasc2,
            momcom, chebmo);
      neval += nev;

      const float area12 = area1 + area2;
      const float erro12 = error1 + error2;
      errsum = single(wide(errsum) + wide(erro12) - wide(errmax));
      area = single(wide(area) + wide(area12) - wide(rlist[maxerr]));
      if (resasc1 != error1 && resasc2 != error2) {
        if (std::abs(single(wide(rlist[maxerr]) - wide(area12))) <=
                single(1.0e-5 * std::abs(wide(area12))) &&
            erro12 >= single(0.99 * wide(errmax))) {
          if (extrap) {
            ++iroff2;
          } else {
            ++iroff1;
          }
        }
        if (last > 10 && erro12 > errmax) ++iroff3;
      }
      rlist[maxerr] = area1;
      rlist[newest] = area2;
      level[maxerr] = nrmom;
      level[newest] = nrmom;
      errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(area))));

      if (iroff1 + iroff2 >= 10 || iroff3 >= 20) ier = 2;
      if (iroff2 >= 5) ierro = 3;
      if (last == limit) ier = 1;
      if (std::max(std::abs(a1), std::abs(b2)) <=
          single(wide(tiny_interval_factor) * (std::abs(wide(a2)) + wide(tiny_interval_offset)))) {
        ier = 4;
      }

      detail::store_halves(maxerr, newest, {a1, b1, a2, b2, area1, area2, error1, error2}, alist,
                           blist, rlist, elist);
      qsort(limit, last, maxerr, errmax, elist, iord, nrmax);

      if (errsum <= errbnd) {
        summed = true;
        break;
      }
      if (ier != 0) break;
      if (last == 2 && extall) {
        small = single(0.5 * wide(small));
        ++numrl2;
        epstab[numrl2 - 1] = area;
        ertest = errbnd;
        erlarg = errsum;
        continue;
      }
      if (noext) continue;
      if (extall) {
        erlarg = single(wide(erlarg) - wide(erlast));
        if (std::abs(single(wide(b1) - wide(a1))) > small) {
          erlarg = single(wide(erlarg) + wide(erro12));
        }
      }
      if (!extrap) {
        // Is the subinterval due for bisection among the small ones?
        const float width = std::abs(single(wide(blist[maxerr]) - wide(alist[maxerr])));
        if (width > small) continue;
        if (!extall) {
          small = single(0.5 * wide(small));
          if (single(0.25 * wide(width) * wide(domega)) > smooth_weight_limit) continue;
          extall = true;
          ertest = errbnd;
          erlarg = errsum;
          continue;
        }
        extrap = true;
        nrmax = 1;
      }

      if (ierro != 3 && erlarg > ertest) {
        // The smallest subintervals do not carry the largest errors yet:
        // bisect a large one first, if one is among the leading ones.
        const int jupbnd = last > 2 + limit / 2 ? limit + 3 - last : last;
        bool large_found = false;
        for (int k = nrmax; k < jupbnd; ++k) {
          maxerr = iord[nrmax];
          errmax = elist[maxerr];
          if (std::abs(single(wide(blist[maxerr]) - wide(alist[maxerr]))) > small) {
            large_found = true;
            break;
          }
          ++nrmax;
        }
        if (large_found) continue;
      }

      ++numrl2;
      epstab[numrl2 - 1] = area;
      if (numrl2 >= 3) {
        float reseps = 0.0f;
        float abseps = 0.0f;
        qextr(numrl2, epstab, reseps, abseps, res3la, nres);
        ++ktmin;
        if (ktmin > 5 && abserr < single(1.0e-3 * wide(errsum))) ier = 5;
        if (abseps < abserr) {
          ktmin = 0;
          abserr = abseps;
          result = reseps;
          correc = erlarg;
          ertest = std::max(epsabs, single(wide(epsrel) * std::abs(wide(reseps))));
          if (abserr <= ertest) break;
        }
        if (numrl2 == 1) noext = true;
        if (ier == 5) break;
      }
      // Start again from the subinterval with the largest error.
      maxerr = iord[0];
      errmax = elist[maxerr];
      nrmax = 0;
      extrap = false;
      small = single(0.5 * wide(small));
      erlarg = errsum;
    }

    // Choose between the extrapolated and the summed result.
    bool divergence_test = false;
    if (!summed) {
      if (abserr == oflow || nres == 0) {
        summed = true;
      } else if (ier + ierro == 0) {
        divergence_test = true;
      } else {
        if (ierro == 3) abserr = single(wide(abserr) + wide(correc));
        if (ier == 0) ier = 3;
        if (result != 0.0f && area != 0.0f) {
          if (wide(abserr) / std::abs(wide(result)) > wide(errsum) / std::abs(wide(area))) {
            summed = true;
          } else {
            divergence_test = true;
          }
        } else if (abserr > errsum) {
          summed = true;
        } else if (area != 0.0f) {
          divergence_test = true;
        }
      }
    }
    if (divergence_test) {
      const bool small_cancelling =
          ksgn == -1 && std::max(std::abs(result), std::abs(area)) <= single(0.01 * wide(defabs));
      // A zero area makes the ratio infinite (or undefined): divergence.
      if (!small_cancelling) {
        if (area == 0.0f) {
          ier = 6;
        } else {
          const double ratio = wide(result) / wide(area);
          if (ratio < 0.01 || ratio > 100.0 || errsum >= std::abs(area)) ier = 6;
        }
      }
    }
    if (summed) {
      result = detail::list_sum(rlist, last);
      abserr = errsum;
    }
    if (ier > 2) --ier;
  }

  // The sine is odd: the work above used |omega|.
  if (integr == 2 && omega < 0.0f) result = -result;
}

/// Integral of f(x) cos(omega x) (`integr` = 1) or f(x) sin(omega x)
/// (`integr` = 2) over [a, b], with up to 500 subintervals and 21 moment
/// levels in the call's own storage. See `qfour` for `ier`.
template <class F>
requires Integrand<F>
void qawo(F&& f, float a, float b, float omega, int integr, float epsabs, float epsrel,
          float& result, float& abserr, int& neval, int& ier) {
  constexpr int limit = 500;
  constexpr int maxp1 = 21;
  std::array<float, limit> alist{};
  std::array<float, limit> blist{};
  std::array<float, limit> rlist{};
  std::array<float, limit> elist{};
  std::array<int, limit> iord{};
  std::array<int, limit> level{};
  std::array<float, maxp1 * qc25o_moments> chebmo{};
  int momcom = 0;
  qfour(f, a, b, omega, integr, epsabs, epsrel, limit, 1, maxp1, result, abserr, neval, ier, alist,
        blist, rlist, elist, iord, level, momcom, chebmo);
}

}  // namespace quadrature
