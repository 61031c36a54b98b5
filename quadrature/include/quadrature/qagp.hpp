// Integration over a finite interval whose difficult points (singularities,
// jumps, kinks) lie at places the caller knows: the break points.
//
// Each piece between neighbouring break points is first integrated with the
// 21-point Gauss-Kronrod rule; then the integration continues like qags,
// bisecting with error-ordered subintervals and extrapolating with the
// epsilon algorithm. Where qags measures the size of a subinterval by its
// length, qagp measures it by its bisection depth, so pieces of any length
// start on equal terms. No rule evaluates f at the end of an interval, so f
// is never called at a break point.
//
// Break points may come in any order; they must lie in the closed range
// between a and b. A duplicate break point, or one equal to an end of the
// range, makes a piece of length 0: it contributes 0 (area, error and both
// absolute measures) without any call of f, so an integrand singular
// exactly there stays finite, and `neval` counts only the calls made. Such a
// piece never counts as large, so it is not bisected either.
//
// Up to 499 break points are served (npts2 <= 501): the working copy of the
// ends and break points and the per-piece flags are sized for the 500
// pieces the subinterval list can hold. With npts2 = 501 the list is full
// after the first pass, which returns its result with ier = 1.
//
// Result codes (ier) as qags: 0 accepted; 1 the limit of 500 subintervals is
// reached; 2 roundoff; 3 bad integrand behaviour; 4 the extrapolation does
// not converge; 5 probably divergent; 6 invalid input: npts2 < 2,
// npts2 > 501, fewer than npts2 - 2 break points given, a break point
// outside the range, or epsabs < 0 and epsrel < 0; nothing computed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "quadrature/constants.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/kronrod_rules.hpp"
#include "quadrature/qags.hpp"
#include "quadrature/qextr.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Largest npts2 (number of break points + 2) that qagp accepts.
inline constexpr int qagp_max_npts2 = extrapolating_limit + 1;

/// Integral of `f` over [a, b] (b < a gives the negative of the integral over
/// [b, a]) with the `npts2 - 2` break points `points[0 .. npts2-3]`, aiming
/// at |integral - result| <= max(epsabs, epsrel * |integral|). `neval` is
/// the number of calls of f: 21 per non-empty piece and 42 per bisection.
template <class F>
requires Integrand<F>
void qagp(F&& f, float a, float b, int npts2, std::span<const float> points, float epsabs,
          float epsrel, float& result, float& abserr, int& neval, int& ier) {
  using detail::ExtrapolationWorkspace;
  constexpr int limit = ExtrapolationWorkspace::limit;

  ier = 0;
  neval = 0;
  result = 0.0f;
  abserr = 0.0f;
  if (npts2 < 2 || npts2 > qagp_max_npts2 || static_cast<std::size_t>(npts2 - 2) > points.size() ||
      (epsabs < 0.0f && epsrel < 0.0f)) {
    ier = 6;
    return;
  }

  // The 21-point rule, except on an empty piece, which is 0 without a call.
  constexpr int rule_points = 21;
  auto rule = [&f, &neval](float lo, float hi, float& r, float& e, float& ra, float& rs) {
    if (lo == hi) {
      r = e = ra = rs = 0.0f;
      return;
    }
    qk21(f, lo, hi, r, e, ra, rs);
    neval += rule_points;
  };

  const float sign = a > b ? -1.0f : 1.0f;
  const float lower = std::min(a, b);
  const float upper = std::max(a, b);
  const int nint = npts2 - 1;
  std::array<float, qagp_max_npts2> pts{};
  pts[0] = lower;
  for (int i = 1; i < nint; ++i) pts[i] = points[i - 1];
  pts[nint] = upper;
  if (npts2 > 2) {
    for (int i = 0; i < nint; ++i) {
      for (int j = i + 1; j <= nint; ++j) {
        if (pts[i] > pts[j]) std::swap(pts[i], pts[j]);
      }
    }
    if (pts[0] != lower || pts[nint] != upper) {
      ier = 6;
      return;
    }
  }

  detail::ExtrapolationWorkspace w;
  std::array<int, limit> level{};  // bisection depth of each subinterval
  std::array<bool, limit> saturated{};

  // First pass: one rule application per piece.
  float defabs = 0.0f;
  for (int i = 0; i < nint; ++i) {
    const float a1 = pts[i];
    const float b1 = pts[i + 1];
    float area1, error1, resabs1, resasc1;
    rule(a1, b1, area1, error1, resabs1, resasc1);
    abserr = single(wide(abserr) + wide(error1));
    result = single(wide(result) + wide(area1));
    defabs = single(wide(defabs) + wide(resabs1));
    saturated[i] = error1 == resasc1 && error1 != 0.0f;
    level[i] = 0;
    w.elist[i] = error1;
    w.alist[i] = a1;
    w.blist[i] = b1;
    w.rlist[i] = area1;
    w.iord[i] = i;
  }
  // A saturated first estimate says little; charging it with the whole
  // error makes its piece one of the first to be bisected.
  float errsum = 0.0f;
  for (int i = 0; i < nint; ++i) {
    if (saturated[i]) w.elist[i] = abserr;
    errsum = single(wide(errsum) + wide(w.elist[i]));
  }
  w.last = nint;
  const float dres = std::abs(result);
  w.errbnd = std::max(epsabs, single(wide(epsrel) * wide(dres)));
  if (wide(abserr) <= wide(extrapolating_roundoff_limit) * wide(defabs) && abserr > w.errbnd) {
    ier = detail::internal_roundoff;
  }
  if (nint > 1) {
    // Order by decreasing error, ties to the later piece.
    for (int i = 0; i < nint - 1; ++i) {
      int jmax = i;
      float emax = w.elist[w.iord[i]];
      for (int j = i + 1; j < nint; ++j) {
        if (w.elist[w.iord[j]] >= emax) {
          jmax = j;
          emax = w.elist[w.iord[j]];
        }
      }
      std::swap(w.iord[i], w.iord[jmax]);
    }
    if (npts2 > limit) ier = 1;
  }
  // Here an estimate equal to resasc is accepted when it meets the bound.
  if (ier != 0 || abserr <= w.errbnd) {
    result = single(wide(result) * wide(sign));
    return;
  }

  w.maxerr = w.iord[0];
  w.errmax = w.elist[w.maxerr];
  w.area = result;
  w.errsum = errsum;
  w.epstab[0] = result;
  w.numrl2 = 1;
  w.erlarg = errsum;
  w.ertest = w.errbnd;
  abserr = oflow;
  w.nrmax = 0;
  const int ksgn = wide(dres) >= wide(breakpoint_sign_test_factor) * wide(defabs) ? 1 : -1;
  // Subintervals with level < levmax count as large.
  int levmax = 1;

  bool summed = false;
  for (int pass = npts2; pass <= limit; ++pass) {
    w.last = pass;
    const int levcur = level[w.maxerr] + 1;
    const detail::Bisection step = detail::bisect(w, rule, epsabs, epsrel);
    level[step.bisected] = levcur;
    level[pass - 1] = levcur;
    if (w.errsum <= w.errbnd) {
      summed = true;
      break;
    }
    if (w.ier != 0) break;
    if (w.noext) continue;
    w.erlarg = single(wide(w.erlarg) - wide(step.erlast));
    if (levcur + 1 <= levmax) w.erlarg = single(wide(w.erlarg) + wide(step.erro12));
    // An empty piece is exact and never bisected: halving it would only trip
    // the tiny-interval test and end the integration as bad behaviour.
    auto is_large = [&](int k) { return level[k] + 1 <= levmax && w.alist[k] != w.blist[k]; };
    if (!w.extrapolating) {
      if (is_large(w.maxerr)) continue;
      w.extrapolating = true;
      w.nrmax = 1;
    }
    if (w.roundoff_flag != detail::internal_table_roundoff && w.erlarg > w.ertest &&
        detail::find_large_subinterval(w, is_large)) {
      continue;
    }
    if (detail::extrapolate(w, epsabs, epsrel, result, abserr,
                            [](float err, float target) { return err < target; })) {
      break;
    }
    ++levmax;
  }
  ier = w.ier;
  if (!summed) summed = detail::prefer_sum(w, abserr, ier, result, ksgn, defabs);
  if (summed) {
    result = detail::list_sum(w);
    abserr = w.errsum;
  }
  ier = detail::returned_code(ier);
  result = single(wide(result) * wide(sign));
}

}  // namespace quadrature
