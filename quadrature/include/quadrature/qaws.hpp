// Integrals with algebraico-logarithmic end-point singularities: the
// integral of f(x) w(x) over [a, b], b > a, with
//
//     integr = 1:  w(x) = (x - a)^alfa (b - x)^beta
//     integr = 2:  w(x) = (x - a)^alfa (b - x)^beta log(x - a)
//     integr = 3:  w(x) = (x - a)^alfa (b - x)^beta log(b - x)
//     integr = 4:  w(x) = (x - a)^alfa (b - x)^beta log(x - a) log(b - x)
//
// and alfa, beta > -1. qawse bisects adaptively like qage. On a subinterval
// that touches a (or b) where the weight is singular, qc25s expands f times
// the factors of w that are smooth there in a Chebyshev series and integrates
// it exactly against the singular factor with modified Chebyshev moments;
// elsewhere the 15-point rule qk15w is applied to f w. The moments depend
// only on alfa, beta and integr, so qmomo computes them once per call.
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

/// Modified Chebyshev moments of the end-point weights, over [-1, 1]:
/// ri[k] = integral of (1 + t)^alfa T_k(t), rj[k] = of (1 - t)^beta T_k(t),
/// rg[k] = of (1 + t)^alfa log((1 + t)/2) T_k(t) (only for `integr` 2 and 4),
/// rh[k] = of (1 - t)^beta log((1 - t)/2) T_k(t) (only for `integr` 3 and 4),
/// k = 0 ... 24. The vectors not needed are left untouched.
///
/// All four come from forward recurrences in k for the moments of
/// (1 + t)^gamma; those of (1 - t)^beta follow by T_k(-t) = (-1)^k T_k(t).
inline void qmomo(float alfa, float beta, std::span<float, 25> ri, std::span<float, 25> rj,
                  std::span<float, 25> rg, std::span<float, 25> rh, int integr) {
  const float alfp1 = alfa + 1.0f;
  const float betp1 = beta + 1.0f;
  const float alfp2 = alfa + 2.0f;
  const float betp2 = beta + 2.0f;
  const float ralf = quadrature::pow(2.0f, alfp1);
  const float rbet = quadrature::pow(2.0f, betp1);
  const double A = wide(ralf);
  const double B = wide(rbet);
  const double A1 = wide(alfp1);
  const double B1 = wide(betp1);
  const double A2 = wide(alfp2);
  const double B2 = wide(betp2);

  ri[0] = ralf / alfp1;
  rj[0] = rbet / betp1;
  ri[1] = single(wide(ri[0]) * wide(alfa) / A2);
  rj[1] = single(wide(rj[0]) * wide(beta) / B2);
  float an = 2.0f;
  float anm1 = 1.0f;
  for (int i = 2; i < 25; ++i) {
    const double AN = wide(an);
    const double ANM1 = wide(anm1);
    ri[i] = single(-(A + AN * (AN - A2) * wide(ri[i - 1])) / (ANM1 * (AN + A1)));
    rj[i] = single(-(B + AN * (AN - B2) * wide(rj[i - 1])) / (ANM1 * (AN + B1)));
    anm1 = an;
    an = an + 1.0f;
  }

  if (integr == 2 || integr == 4) {
    rg[0] = single(-wide(ri[0]) / A1);
    rg[1] = single(-(A + A) / (A2 * A2) - wide(rg[0]));
    an = 2.0f;
    anm1 = 1.0f;
    for (int i = 2; i < 25; ++i) {
      const double AN = wide(an);
      const double ANM1 = wide(anm1);
      rg[i] =
          single(-(AN * (AN - A2) * wide(rg[i - 1]) - AN * wide(ri[i - 1]) + ANM1 * wide(ri[i])) /
                 (ANM1 * (AN + A1)));
      anm1 = an;
      an = an + 1.0f;
    }
  }
  if (integr == 3 || integr == 4) {
    // rj still holds the moments of (1 + t)^beta here.
    rh[0] = single(-wide(rj[0]) / B1);
    rh[1] = single(-(B + B) / (B2 * B2) - wide(rh[0]));
    an = 2.0f;
    anm1 = 1.0f;
    for (int i = 2; i < 25; ++i) {
      const double AN = wide(an);
      const double ANM1 = wide(anm1);
      rh[i] =
          single(-(AN * (AN - B2) * wide(rh[i - 1]) - AN * wide(rj[i - 1]) + ANM1 * wide(rj[i])) /
                 (ANM1 * (AN + B1)));
      anm1 = an;
      an = an + 1.0f;
    }
    for (int i = 1; i < 25; i += 2) rh[i] = -rh[i];
  }
  for (int i = 1; i < 25; i += 2) rj[i] = -rj[i];
}

/// One local rule for the integral of f w over the subinterval [bl, br] of
/// the whole range [a, b] (w as selected by `alfa`, `beta`, `integr`).
///
/// A subinterval starting at a, where the factor (x - a)^alfa or log(x - a)
/// is singular, is done by the 25-point Clenshaw-Curtis rule with the moments
/// `ri` (and `rg`); one ending at b likewise with `rj` (and `rh`); every other
/// one by `qk15w` with the weight `qwgts`. `nev` is set to the number of calls
/// of f (15 or 25). `resasc` is the `qk15w` output of that name and is set
/// only when that rule is used.
template <class F>
requires Integrand<F>
void qc25s(F&& f, float a, float b, float bl, float br, float alfa, float beta,
           std::span<const float, 25> ri, std::span<const float, 25> rj,
           std::span<const float, 25> rg, std::span<const float, 25> rh, float& result,
           float& abserr, float& resasc, int integr, int& nev) {
  nev = 25;
  const bool left_end = bl == a && (alfa != 0.0f || integr == 2 || integr == 4);
  const bool right_end = !left_end && br == b && (beta != 0.0f || integr == 3 || integr == 4);
  if (!left_end && !right_end) {
    float resabs = 0.0f;
    qk15w(f, qwgts, a, b, alfa, beta, integr, bl, br, result, abserr, resabs, resasc);
    nev = 15;
    return;
  }

  // With x = centre + h t, the subinterval's own end lies at t = -1 (left
  // end) or t = +1 (right end): x - a = h (1 + t) or b - x = h (1 - t). The
  // smooth rest of the weight, in terms of fix, the distance from the centre
  // to the far end of the whole range, goes into the sampled values.
  const float hlgth = single(0.5 * (wide(br) - wide(bl)));
  const float centr = single(0.5 * (wide(br) + wide(bl)));
  // Sign of the offset from the centre that moves towards the far end.
  const float far = left_end ? -1.0f : 1.0f;
  const float fix = left_end ? b - centr : centr - a;
  const float smooth_power = left_end ? beta : alfa;
  const bool far_log = left_end ? (integr == 3 || integr == 4) : (integr == 2 || integr == 4);
  const bool near_log = left_end ? (integr == 2 || integr == 4) : (integr == 3 || integr == 4);
  // Distance to the far end of the point centre + s (s an offset).
  const auto far_distance = [&](float s) { return single(wide(fix) + wide(far) * wide(s)); };

  std::array<float, 25> fval{};
  std::array<float, 25> dist{};
  // Node j lies at centre + offset[j].
  std::array<float, 25> offset{};
  offset[0] = hlgth;
  offset[12] = 0.0f;
  offset[24] = -hlgth;
  for (int i = 1; i < 12; ++i) {
    const float u = hlgth * chebyshev_nodes[i - 1];
    offset[i] = u;
    offset[24 - i] = -u;
  }
  std::array<float, 25> x{};
  for (int j = 0; j < 25; ++j) x[j] = centr + offset[j];
  x[12] = centr;  // not centr + 0, which turns a centre of -0 into +0
  detail::evaluate_chebyshev_nodes(f, x, fval);
  for (int j = 0; j < 25; ++j) {
    float fx = fval[j];
    if (j == 0 || j == 24) fx = single(0.5 * wide(fx));
    dist[j] = far_distance(offset[j]);
    fval[j] = fx * quadrature::pow(dist[j], smooth_power);
  }
  const float near_power = left_end ? alfa : beta;
  const float factor = quadrature::pow(hlgth, near_power + 1.0f);
  if (far_log) {
    for (int j = 0; j < 25; ++j) fval[j] = fval[j] * quadrature::log(dist[j]);
  }

  std::array<float, 13> cheb12{};
  std::array<float, 25> cheb24{};
  qcheb(chebyshev_nodes, fval, cheb12, cheb24);
  const auto sums = [&](std::span<const float, 25> moments, float& res12, float& res24) {
    res12 = 0.0f;
    res24 = 0.0f;
    for (int i = 0; i < 13; ++i) {
      res12 = single(wide(res12) + wide(cheb12[i]) * wide(moments[i]));
      res24 = single(wide(res24) + wide(cheb24[i]) * wide(moments[i]));
    }
    for (int i = 13; i < 25; ++i) res24 = single(wide(res24) + wide(cheb24[i]) * wide(moments[i]));
  };

  float res12 = 0.0f;
  float res24 = 0.0f;
  result = 0.0f;
  abserr = 0.0f;
  sums(left_end ? ri : rj, res12, res24);
  if (near_log) {
    // log(h (1 -+ t)) = log(br - bl) + log((1 -+ t) / 2).
    const float dc = quadrature::log(single(wide(br) - wide(bl)));
    result = res24 * dc;
    abserr = std::abs(single((wide(res24) - wide(res12)) * wide(dc)));
    sums(left_end ? rg : rh, res12, res24);
  }
  result = single((wide(result) + wide(res24)) * wide(factor));
  abserr = single((wide(abserr) + std::abs(wide(res24) - wide(res12))) * wide(factor));
}

/// Integral of f w over [a, b] (w as in the header comment) by adaptive
/// bisection, with caller-supplied `limit` (>= 2) and workspace (`alist`,
/// `blist`, `rlist`, `elist`, `iord` of at least `limit` elements; `last` the
/// number in use on return, `iord` holding 0-based indices in order of
/// decreasing error).
///
/// `ier`: 0 normal end; 1 `limit` reached (or `limit` = 2); 2 roundoff
/// prevents the requested accuracy; 3 a subinterval became too small to
/// bisect; 6 invalid input (b <= a, both tolerances negative, alfa <= -1,
/// beta <= -1, `integr` outside 1 ... 4, or `limit` < 2).
template <class F>
requires Integrand<F>
void qawse(F&& f, float a, float b, float alfa, float beta, int integr, float epsabs, float epsrel,
           int limit, float& result, float& abserr, int& neval, int& ier, std::span<float> alist,
           std::span<float> blist, std::span<float> rlist, std::span<float> elist,
           std::span<int> iord, int& last) {
  ier = 0;
  neval = 0;
  last = 0;
  rlist[0] = 0.0f;
  elist[0] = 0.0f;
  iord[0] = 0;
  result = 0.0f;
  abserr = 0.0f;
  if (b <= a || (epsabs < 0.0f && epsrel < 0.0f) || alfa <= -1.0f || beta <= -1.0f || integr < 1 ||
      integr > 4 || limit < 2) {
    ier = 6;
    return;
  }

  std::array<float, 25> ri{};
  std::array<float, 25> rj{};
  std::array<float, 25> rg{};
  std::array<float, 25> rh{};
  qmomo(alfa, beta, ri, rj, rg, rh, integr);

  const auto rule = [&](float bl, float br, float& area, float& error, float& resasc, int& nev) {
    qc25s(f, a, b, bl, br, alfa, beta, ri, rj, rg, rh, area, error, resasc, integr, nev);
  };

  const float centre = single(0.5 * (wide(b) + wide(a)));
  float area1 = 0.0f;
  float error1 = 0.0f;
  float resas1 = 0.0f;
  float area2 = 0.0f;
  float error2 = 0.0f;
  float resas2 = 0.0f;
  int nev = 0;
  rule(a, centre, area1, error1, resas1, nev);
  neval = nev;
  rule(centre, b, area2, error2, resas2, nev);
  last = 2;
  neval += nev;
  result = area1 + area2;
  abserr = error1 + error2;
  float errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(result))));

  if (error2 <= error1) {
    alist[0] = a;
    alist[1] = centre;
    blist[0] = centre;
    blist[1] = b;
    rlist[0] = area1;
    rlist[1] = area2;
    elist[0] = error1;
    elist[1] = error2;
  } else {
    alist[0] = centre;
    alist[1] = a;
    blist[0] = b;
    blist[1] = centre;
    rlist[0] = area2;
    rlist[1] = area1;
    elist[0] = error2;
    elist[1] = error1;
  }
  iord[0] = 0;
  iord[1] = 1;
  if (limit == 2) {
    ier = 1;
    return;
  }
  if (abserr <= errbnd) return;

  float errmax = elist[0];
  int maxerr = 0;
  int nrmax = 0;
  float area = result;
  float errsum = abserr;
  int iroff1 = 0;
  int iroff2 = 0;

  for (last = 3; last <= limit; ++last) {
    const int newest = last - 1;
    const float a1 = alist[maxerr];
    const float b1 = single(0.5 * (wide(alist[maxerr]) + wide(blist[maxerr])));
    const float a2 = b1;
    const float b2 = blist[maxerr];
    rule(a1, b1, area1, error1, resas1, nev);
    neval += nev;
    rule(a2, b2, area2, error2, resas2, nev);
    neval += nev;

    const float area12 = area1 + area2;
    const float erro12 = error1 + error2;
    errsum = single(wide(errsum) + wide(erro12) - wide(errmax));
    area = single(wide(area) + wide(area12) - wide(rlist[maxerr]));
    // Roundoff is judged only on interior pairs done by the 15-point rule
    // with uncapped estimates.
    if (a1 != a && b2 != b && resas1 != error1 && resas2 != error2) {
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
      if (last == limit) ier = 1;
      if (iroff1 >= 6 || iroff2 >= 20) ier = 2;
      if (std::max(std::abs(a1), std::abs(b2)) <=
          single(wide(tiny_interval_factor) * (std::abs(wide(a2)) + wide(tiny_interval_offset)))) {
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

/// Integral of f w over [a, b] (w as in the header comment), with up to 500
/// subintervals in the call's own storage. See `qawse` for `ier`.
template <class F>
requires Integrand<F>
void qaws(F&& f, float a, float b, float alfa, float beta, int integr, float epsabs, float epsrel,
          float& result, float& abserr, int& neval, int& ier) {
  constexpr int limit = 500;
  std::array<float, limit> alist{};
  std::array<float, limit> blist{};
  std::array<float, limit> rlist{};
  std::array<float, limit> elist{};
  std::array<int, limit> iord{};
  int last = 0;
  qawse(f, a, b, alfa, beta, integr, epsabs, epsrel, limit, result, abserr, neval, ier, alist,
        blist, rlist, elist, iord, last);
}

}  // namespace quadrature
