// Globally adaptive integration on a finite interval with extrapolation, for
// integrands with integrable end-point or interior singularities (such as
// x^(-1/2) or log x at an end).
//
// The range is bisected like qag's, with the 21-point Gauss-Kronrod rule.
// Near a singularity the bisection produces a sequence of whole-range
// approximations whose errors shrink regularly, which the epsilon algorithm
// (qextr) extrapolates. To keep that sequence regular, the "large"
// subintervals are bisected first, and an extrapolation step is taken only
// once the subinterval due for bisection is among the small ones; after each
// step the length counted as small halves. At the end the extrapolated value
// and the plain sum over the subintervals compete on their relative error
// estimates.
//
// Result codes (ier): 0 accepted; 1 the limit of 500 subintervals is
// reached; 2 roundoff prevents the requested accuracy (also roundoff
// detected in the extrapolation table); 3 the interval to be bisected is too
// small to be divided further (bad integrand behaviour there); 4 the
// extrapolation does not converge, the returned result is the best reached;
// 5 the integral is probably divergent or converges too slowly; 6 invalid
// input (epsabs < 0 and epsrel < 0), nothing computed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/detail/bisection.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/kronrod_rules.hpp"
#include "quadrature/qextr.hpp"
#include "quadrature/qsort.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Number of subintervals of the workspace that qags, qagp and qagi hold.
inline constexpr int extrapolating_limit = 500;

namespace detail {

// Codes used inside the extrapolating integrators, one above the returned
// ones from 3 on: internal 3 (roundoff in the extrapolation table) comes
// back as 2, and 4, 5, 6 as 3, 4, 5.
inline constexpr int internal_roundoff = 2;
inline constexpr int internal_table_roundoff = 3;
inline constexpr int internal_bad_integrand = 4;
inline constexpr int internal_no_convergence = 5;
inline constexpr int internal_divergence = 6;

/// Maps an internal result code to the one returned.
inline int returned_code(int ier) { return ier > 2 ? ier - 1 : ier; }

/// The subinterval list, the extrapolation table and the counters of one
/// extrapolating integration. Lives in the integrator's own frame.
struct ExtrapolationWorkspace {
  static constexpr int limit = extrapolating_limit;

  std::array<float, limit> alist{};
  std::array<float, limit> blist{};
  std::array<float, limit> rlist{};
  std::array<float, limit> elist{};
  std::array<int, limit> iord{};
  int last = 0;
  int maxerr = 0;  // index of the subinterval to bisect next
  int nrmax = 0;   // its position in iord
  float errmax = 0.0f;
  float area = 0.0f;    // running sum of rlist
  float errsum = 0.0f;  // running sum of elist
  float errbnd = 0.0f;

  // Roundoff: bisections that hardly changed the area while keeping the
  // error (before and during extrapolation), and late bisections that
  // increased the error.
  int roundoff_count = 0;
  int extrapolating_roundoff_count = 0;
  int error_growth_count = 0;
  // internal_table_roundoff once the extrapolating bisections show roundoff.
  int roundoff_flag = 0;
  int ier = 0;
  bool extrapolating = false;

  std::array<float, qextr_table_size> epstab{};
  std::array<float, 3> res3la{};  // defined start: qextr may read a slot it never wrote
  int numrl2 = 0;                 // length of the extrapolation table
  int nres = 0;
  int ktmin = 0;  // extrapolations since the last improvement
  bool noext = false;
  float erlarg = 0.0f;  // error sum over the large subintervals
  float ertest = 0.0f;  // accuracy erlarg must reach before extrapolating
  float correc = 0.0f;  // erlarg at the last improvement
};

/// Data of one bisection that the callers' extrapolation logic needs.
struct Bisection {
  int bisected;   // index of the subinterval that was bisected
  double length;  // |b1 - a1|, the length of each half
  float erro12;   // sum of the error estimates of the halves
  float erlast;   // error estimate of the subinterval before the bisection
};

/// Bisects subinterval `maxerr` with `rule`, updates the running sums, the
/// roundoff counters and the stop codes, stores the halves (the one with the
/// larger error keeps the index) and restores the error order.
template <class Rule>
Bisection bisect(ExtrapolationWorkspace& w, Rule& rule, float epsabs, float epsrel) {
  // Relative change of a subinterval's area, and ratio of its error
  // estimates before and after bisection, below which the bisection is
  // counted as achieving nothing but roundoff.
  constexpr float roundoff_area_change = 1.0e-5f;
  constexpr float roundoff_error_ratio = 0.99f;
  // Bisections up to here do not count for the error-growth test.
  constexpr int growth_test_start = 10;
  // Counts at which roundoff is declared: in the list as a whole, in the
  // bisections between extrapolations, and by errors that grew.
  constexpr int max_roundoff = 10;
  constexpr int max_table_roundoff = 5;
  constexpr int max_error_growth = 20;

  const int maxerr = w.maxerr;
  const float errmax = w.errmax;
  const float a1 = w.alist[maxerr];
  const float b1 = single(0.5 * (wide(w.alist[maxerr]) + wide(w.blist[maxerr])));
  const float a2 = b1;
  const float b2 = w.blist[maxerr];
  float area1, error1, resabs1, resasc1;
  float area2, error2, resabs2, resasc2;
  rule(a1, b1, area1, error1, resabs1, resasc1);
  rule(a2, b2, area2, error2, resabs2, resasc2);

  const int last = w.last;
  const float area12 = single(wide(area1) + wide(area2));
  const float erro12 = single(wide(error1) + wide(error2));
  w.errsum = single(wide(w.errsum) + wide(erro12) - wide(errmax));
  w.area = single(wide(w.area) + wide(area12) - wide(w.rlist[maxerr]));
  // A saturated estimate (equal to resasc) says nothing about roundoff.
  if (resasc1 != error1 && resasc2 != error2) {
    if (std::abs(wide(w.rlist[maxerr]) - wide(area12)) <=
            wide(roundoff_area_change) * std::abs(wide(area12)) &&
        wide(erro12) >= wide(roundoff_error_ratio) * wide(errmax)) {
      if (w.extrapolating) {
        ++w.extrapolating_roundoff_count;
      } else {
        ++w.roundoff_count;
      }
    }
    if (last > growth_test_start && erro12 > errmax) ++w.error_growth_count;
  }
  w.rlist[maxerr] = area1;
  w.rlist[last - 1] = area2;
  w.errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(w.area))));

  if (w.roundoff_count + w.extrapolating_roundoff_count >= max_roundoff ||
      w.error_growth_count >= max_error_growth) {
    w.ier = internal_roundoff;
  }
  if (w.extrapolating_roundoff_count >= max_table_roundoff) {
    w.roundoff_flag = internal_table_roundoff;
  }
  if (last == ExtrapolationWorkspace::limit) w.ier = 1;
  // The halves are within a few units in the last place of their ends.
  if (wide(std::max(std::abs(a1), std::abs(b2))) <=
      wide(tiny_interval_factor) * (std::abs(wide(a2)) + wide(tiny_interval_offset))) {
    w.ier = internal_bad_integrand;
  }

  detail::store_halves(maxerr, last - 1, {a1, b1, a2, b2, area1, area2, error1, error2}, w.alist,
                       w.blist, w.rlist, w.elist);
  qsort(ExtrapolationWorkspace::limit, last, w.maxerr, w.errmax, w.elist, w.iord, w.nrmax);
  return {maxerr, std::abs(wide(b1) - wide(a1)), erro12, errmax};
}

/// Looks among the leading subintervals, from position `nrmax` down, for one
/// that is still large; leaves `maxerr` on the first found and returns true,
/// or returns false with `maxerr` on the last one examined.
template <class IsLarge>
bool find_large_subinterval(ExtrapolationWorkspace& w, IsLarge&& is_large) {
  constexpr int limit = ExtrapolationWorkspace::limit;
  // Below this position the list is no longer kept in order.
  const int ordered = w.last > limit / 2 + 2 ? limit + 3 - w.last : w.last;
  for (int k = w.nrmax; k < ordered; ++k) {
    w.maxerr = w.iord[w.nrmax];
    w.errmax = w.elist[w.maxerr];
    if (is_large(w.maxerr)) return true;
    ++w.nrmax;
  }
  return false;
}

/// Appends the current area to the extrapolation table and extrapolates when
/// the table holds at least three elements. `result`, `abserr` hold the best
/// extrapolated pair so far; `accepted` compares its error with the target.
/// Returns true when the bisection loop is to end.
template <class Accepted>
bool extrapolate(ExtrapolationWorkspace& w, float epsabs, float epsrel, float& result,
                 float& abserr, Accepted&& accepted) {
  // Extrapolations without improvement tolerated while the extrapolated
  // error stays far below the summed one, before giving up.
  constexpr int max_failed = 5;
  constexpr float far_below = 1.0e-3f;

  ++w.numrl2;
  w.epstab[w.numrl2 - 1] = w.area;
  if (w.numrl2 > 2) {
    float reseps, abseps;
    qextr(w.numrl2, w.epstab, reseps, abseps, w.res3la, w.nres);
    ++w.ktmin;
    if (w.ktmin > max_failed && wide(abserr) < wide(far_below) * wide(w.errsum)) {
      w.ier = internal_no_convergence;
    }
    if (abseps < abserr) {
      w.ktmin = 0;
      abserr = abseps;
      result = reseps;
      w.correc = w.erlarg;
      w.ertest = std::max(epsabs, single(wide(epsrel) * std::abs(wide(reseps))));
      if (accepted(abserr, w.ertest)) return true;
    }
    // A table shortened to one element cannot extrapolate again.
    if (w.numrl2 == 1) w.noext = true;
    if (w.ier == internal_no_convergence) return true;
  }
  // Start again from the subinterval with the largest error.
  w.maxerr = w.iord[0];
  w.errmax = w.elist[w.maxerr];
  w.nrmax = 0;
  w.extrapolating = false;
  w.erlarg = w.errsum;
  return false;
}

/// Chooses between the extrapolated pair (`result`, `abserr`) and the sum
/// over the subinterval list, and tests for divergence. Returns true when
/// the summed pair is to be returned. `defabs` is the integral of |f| from
/// the first approximation and `ksgn` is +1 when f keeps nearly one sign.
inline bool prefer_sum(const ExtrapolationWorkspace& w, float& abserr, int& ier, float result,
                       int ksgn, float defabs) {
  // Ratios of extrapolated to summed result beyond these, or a summed error
  // above the summed result, point to a divergent integral.
  constexpr float min_ratio = 0.01f;
  constexpr float max_ratio = 100.0f;
  // A result this small against the integral of |f| is accepted for an
  // integrand that changes sign.
  constexpr float negligible_fraction = 0.01f;

  // No extrapolation ever improved on the start value.
  if (abserr == oflow) return true;
  if (ier + w.roundoff_flag != 0) {
    if (w.roundoff_flag == internal_table_roundoff) {
      abserr = single(wide(abserr) + wide(w.correc));
    }
    if (ier == 0) ier = internal_table_roundoff;
    if (result != 0.0f && w.area != 0.0f) {
      if (wide(abserr) / std::abs(wide(result)) > wide(w.errsum) / std::abs(wide(w.area))) {
        return true;
      }
    } else {
      if (abserr > w.errsum) return true;
      if (w.area == 0.0f) return false;
    }
  }
  if (ksgn == -1 && wide(std::max(std::abs(result), std::abs(w.area))) <=
                        wide(negligible_fraction) * wide(defabs)) {
    return false;
  }
  const double ratio = wide(result) / wide(w.area);
  if (wide(min_ratio) > ratio || ratio > wide(max_ratio) || w.errsum > std::abs(w.area)) {
    ier = internal_divergence;
  }
  return false;
}

/// The sum of rlist over the list, rounded once.
inline float list_sum(const ExtrapolationWorkspace& w) {
  return detail::list_sum(w.rlist, w.last);
}

/// The extrapolating bisection shared by qags and qagi: integrates over
/// [a, b] with `rule` (f, a, b, result, abserr, resabs, resasc without f).
/// Leaves the number of subintervals in `last` (0 when the input was
/// rejected) and the returned result code in `ier`.
template <class Rule>
void extrapolating_bisection(Rule& rule, float a, float b, float epsabs, float epsrel,
                             float& result, float& abserr, int& last, int& ier) {
  // The subintervals longer than this fraction of the range count as large
  // for the first extrapolation.
  constexpr float first_small_fraction = 0.375f;

  ier = 0;
  last = 0;
  result = 0.0f;
  abserr = 0.0f;
  if (epsabs < 0.0f && epsrel < 0.0f) {
    ier = 6;
    return;
  }

  ExtrapolationWorkspace w;
  w.alist[0] = a;
  w.blist[0] = b;

  float defabs, resasc0;
  rule(a, b, result, abserr, defabs, resasc0);
  const float dres = std::abs(result);
  w.errbnd = std::max(epsabs, single(wide(epsrel) * wide(dres)));
  w.last = 1;
  last = 1;
  w.rlist[0] = result;
  w.elist[0] = abserr;
  w.iord[0] = 0;
  if (wide(abserr) <= wide(extrapolating_roundoff_limit) * wide(defabs) && abserr > w.errbnd) {
    ier = internal_roundoff;
  }
  // A first estimate equal to resasc is saturated and proves nothing.
  if (ier != 0 || (abserr <= w.errbnd && abserr != resasc0) || abserr == 0.0f) return;

  w.epstab[0] = result;
  w.errmax = abserr;
  w.maxerr = 0;
  w.area = result;
  w.errsum = abserr;
  abserr = oflow;
  w.nrmax = 0;
  w.numrl2 = 2;
  const int ksgn = wide(dres) >= wide(sign_test_factor) * wide(defabs) ? 1 : -1;
  float small = 0.0f;

  bool summed = false;
  for (int pass = 2; pass <= ExtrapolationWorkspace::limit; ++pass) {
    w.last = pass;
    const Bisection step = bisect(w, rule, epsabs, epsrel);
    if (w.errsum <= w.errbnd) {
      summed = true;
      break;
    }
    if (w.ier != 0) break;
    if (pass == 2) {
      small = single(std::abs(wide(b) - wide(a)) * wide(first_small_fraction));
      w.erlarg = w.errsum;
      w.ertest = w.errbnd;
      w.epstab[1] = w.area;
      continue;
    }
    if (w.noext) continue;
    w.erlarg = single(wide(w.erlarg) - wide(step.erlast));
    if (step.length > wide(small)) w.erlarg = single(wide(w.erlarg) + wide(step.erro12));
    auto is_large = [&](int k) {
      return std::abs(wide(w.blist[k]) - wide(w.alist[k])) > wide(small);
    };
    if (!w.extrapolating) {
      if (is_large(w.maxerr)) continue;
      w.extrapolating = true;
      w.nrmax = 1;
    }
    if (w.roundoff_flag != internal_table_roundoff && w.erlarg > w.ertest &&
        find_large_subinterval(w, is_large)) {
      continue;
    }
    if (extrapolate(w, epsabs, epsrel, result, abserr,
                    [](float err, float target) { return err <= target; })) {
      break;
    }
    small = single(0.5 * wide(small));
  }
  last = w.last;
  ier = w.ier;
  if (!summed) summed = prefer_sum(w, abserr, ier, result, ksgn, defabs);
  if (summed) {
    result = list_sum(w);
    abserr = w.errsum;
  }
  ier = returned_code(ier);
}

}  // namespace detail

/// Integral of `f` over [a, b] (b < a gives the negative of the integral
/// over [b, a]) for integrands with end-point singularities, aiming at
/// |integral - result| <= max(epsabs, epsrel * |integral|). `neval` is the
/// number of calls of f, 42 * (subintervals) - 21.
template <class F>
requires Integrand<F>
void qags(F&& f, float a, float b, float epsabs, float epsrel, float& result, float& abserr,
          int& neval, int& ier) {
  auto rule = [&f](float lo, float hi, float& r, float& e, float& ra, float& rs) {
    qk21(f, lo, hi, r, e, ra, rs);
  };
  int last = 0;
  detail::extrapolating_bisection(rule, a, b, epsabs, epsrel, result, abserr, last, ier);
  neval = last == 0 ? 0 : 42 * last - 21;
}

}  // namespace quadrature
