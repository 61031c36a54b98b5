// Globally adaptive integration on a finite interval by bisection, with one
// Gauss-Kronrod rule per subinterval.
//
// The subinterval with the largest error estimate is bisected until the sum
// of the error estimates meets max(epsabs, epsrel * |integral|), the
// subdivision limit is reached, roundoff is detected or the interval to be
// bisected has become too small to be divided.
//
// Result codes (ier): 0 accepted; 1 the limit of subintervals is reached
// (or limit = 1); 2 roundoff prevents the requested accuracy; 3 the interval
// to be bisected is too small to be divided further (bad integrand
// behaviour there); 6 invalid input (epsabs < 0 and epsrel < 0), nothing
// computed.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/detail/bisection.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/kronrod_rules.hpp"
#include "quadrature/qsort.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Number of subintervals of the workspace that qag holds itself.
inline constexpr int qag_limit = 500;

namespace detail {

/// Applies the Gauss-Kronrod rule selected by `key` (1: 15 points ... 6: 61
/// points), already clamped to 1..6.
template <class F>
void apply_rule(int key, F& f, float a, float b, float& result, float& abserr, float& resabs,
                float& resasc) {
  switch (key) {
    case 1:
      qk15(f, a, b, result, abserr, resabs, resasc);
      break;
    case 2:
      qk21(f, a, b, result, abserr, resabs, resasc);
      break;
    case 3:
      qk31(f, a, b, result, abserr, resabs, resasc);
      break;
    case 4:
      qk41(f, a, b, result, abserr, resabs, resasc);
      break;
    case 5:
      qk51(f, a, b, result, abserr, resabs, resasc);
      break;
    default:
      qk61(f, a, b, result, abserr, resabs, resasc);
      break;
  }
}

// Roundoff detection of a bisection: the two halves together reproduce the
// parent's value to this relative precision ...
inline constexpr float unchanged_area_tolerance = 1.0e-5f;
// ... while their error sum has not fallen below this share of the parent's.
inline constexpr float unchanged_error_ratio = 0.99f;
// Number of such bisections (and of bisections that increased the error
// after the first ten) at which roundoff is declared.
inline constexpr int unchanged_bisections_allowed = 6;
inline constexpr int growing_bisections_allowed = 20;

/// What qage makes of its first rule application over the whole range: the
/// result code it sets then, and whether the range is to be bisected.
struct FirstApplication {
  int ier;
  bool bisect;
};

inline FirstApplication judge_first_application(float result, float abserr, float resabs,
                                                float resasc, float epsabs, float epsrel,
                                                int limit) noexcept {
  int ier = 0;
  const float errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(result))));
  // The rule raised its estimate to the roundoff floor: nothing better is
  // possible. The floor is compared as the rule stored it, rounded to float,
  // so that an estimate equal to the floor is recognised whichever way that
  // rounding went.
  if (abserr <= single(wide(roundoff_floor) * wide(resabs)) && abserr > errbnd) ier = 2;
  if (limit == 1) ier = 1;
  // An estimate equal to resasc is saturated (the rule could not resolve f)
  // and is not accepted on its own.
  const bool bisect = ier == 0 && !(abserr <= errbnd && abserr != resasc) && abserr != 0.0f;
  return {ier, bisect};
}

/// Integrand calls of qage with rule `rule` (1..6) after `bisections`
/// bisections: each rule application costs 10 * rule + 1 points (15 for
/// rule 1).
constexpr int rule_evaluations(int rule, int bisections) noexcept {
  return rule == 1 ? 30 * bisections + 15 : (10 * rule + 1) * (2 * bisections + 1);
}

}  // namespace detail

/// Adaptive integration of `f` over [a, b] with a caller-supplied workspace.
///
/// key selects the rule: 1 qk15, 2 qk21, 3 qk31, 4 qk41, 5 qk51, 6 qk61 (a
/// value below 1 is taken as 1, above 6 as 6). limit (>= 1) is the largest
/// number of subintervals; alist, blist, rlist, elist and iord must hold at
/// least limit elements. On return subintervals 0 .. last-1 cover [a, b]
/// (numbered in the order of their creation): alist/blist are their ends,
/// rlist/elist their integral and error estimates, and iord lists their
/// indices by decreasing error estimate. neval counts the integrand calls.
template <class F>
requires Integrand<F>
void qage(F&& f, float a, float b, float epsabs, float epsrel, int key, int limit, float& result,
          float& abserr, int& neval, int& ier, std::span<float> alist, std::span<float> blist,
          std::span<float> rlist, std::span<float> elist, std::span<int> iord, int& last) {
  assert(limit >= 1);
  assert(alist.size() >= static_cast<std::size_t>(limit) &&
         blist.size() >= static_cast<std::size_t>(limit) &&
         rlist.size() >= static_cast<std::size_t>(limit) &&
         elist.size() >= static_cast<std::size_t>(limit) &&
         iord.size() >= static_cast<std::size_t>(limit));

  ier = 0;
  neval = 0;
  last = 0;
  result = 0.0f;
  abserr = 0.0f;
  alist[0] = a;
  blist[0] = b;
  rlist[0] = 0.0f;
  elist[0] = 0.0f;
  iord[0] = 0;
  if (epsabs < 0.0f && epsrel < 0.0f) {
    ier = 6;
    return;
  }

  const int rule = std::clamp(key, 1, 6);
  const float rule_real = static_cast<float>(rule);

  // First approximation over the whole range.
  float resabs = 0.0f;  // integral of |f| over the range
  float resasc = 0.0f;  // integral of |f - mean| over the range
  detail::apply_rule(rule, f, a, b, result, abserr, resabs, resasc);
  last = 1;
  rlist[0] = result;
  elist[0] = abserr;
  iord[0] = 0;

  const detail::FirstApplication first =
      detail::judge_first_application(result, abserr, resabs, resasc, epsabs, epsrel, limit);
  ier = first.ier;
  float errbnd = 0.0f;

  int bisections = 0;
  if (first.bisect) {
    float errmax = abserr;
    int maxerr = 0;
    float area = result;
    float errsum = abserr;
    int nrmax = 0;
    int unchanged_bisections = 0;
    int growing_bisections = 0;

    for (last = 2; last <= limit; ++last) {
      const int newest = last - 1;
      const float a1 = alist[maxerr];
      const float b1 = single(0.5 * (wide(alist[maxerr]) + wide(blist[maxerr])));
      const float a2 = b1;
      const float b2 = blist[maxerr];
      float area1 = 0.0f, error1 = 0.0f, resabs1 = 0.0f, resasc1 = 0.0f;
      float area2 = 0.0f, error2 = 0.0f, resabs2 = 0.0f, resasc2 = 0.0f;
      detail::apply_rule(rule, f, a1, b1, area1, error1, resabs1, resasc1);
      detail::apply_rule(rule, f, a2, b2, area2, error2, resabs2, resasc2);
      ++bisections;

      const float area12 = single(wide(area1) + wide(area2));
      const float erro12 = single(wide(error1) + wide(error2));
      errsum = single(wide(errsum) + wide(erro12) - wide(errmax));
      area = single(wide(area) + wide(area12) - wide(rlist[maxerr]));

      // Roundoff shows as bisections that neither change the value nor
      // reduce the error, or that increase the error; saturated halves say
      // nothing about roundoff.
      if (resasc1 != error1 && resasc2 != error2) {
        if (std::abs(wide(rlist[maxerr]) - wide(area12)) <=
                wide(detail::unchanged_area_tolerance) * std::abs(wide(area12)) &&
            wide(erro12) >= wide(detail::unchanged_error_ratio) * wide(errmax)) {
          ++unchanged_bisections;
        }
        if (last > 10 && erro12 > errmax) ++growing_bisections;
      }
      rlist[maxerr] = area1;
      rlist[newest] = area2;
      errbnd = std::max(epsabs, single(wide(epsrel) * std::abs(wide(area))));

      // Written as "not within the bound" so that a NaN error sum (from an
      // integrand returning NaN) also ends the loop at the limit.
      if (!(errsum <= errbnd)) {
        if (unchanged_bisections >= detail::unchanged_bisections_allowed ||
            growing_bisections >= detail::growing_bisections_allowed) {
          ier = 2;
        }
        if (last == limit) ier = 1;
        // The halves can no longer be told apart at this precision: their
        // ends lie within a relative distance of about 1000 * rule * epmach.
        if (std::max(std::abs(wide(a1)), std::abs(wide(b2))) <=
            (1.0 + wide(rule_real) * 1000.0 * wide(epmach)) *
                (std::abs(wide(a2)) + wide(qage_tiny_interval_offset))) {
          ier = 3;
        }
      }

      // The half with the larger error keeps the number maxerr.
      detail::store_halves(maxerr, newest, {a1, b1, a2, b2, area1, area2, error1, error2}, alist,
                           blist, rlist, elist);
      qsort(limit, last, maxerr, errmax, elist, iord, nrmax);
      if (ier != 0 || errsum <= errbnd) break;
    }

    // The list sum, accumulated without intermediate rounding.
    result = detail::list_sum(rlist, last);
    abserr = errsum;
  }

  neval = detail::rule_evaluations(rule, bisections);
}

/// Adaptive integration of `f` over [a, b] with a workspace of qag_limit
/// (500) subintervals held in the call's own storage; see qage.
template <class F>
requires Integrand<F>
void qag(F&& f, float a, float b, float epsabs, float epsrel, int key, float& result, float& abserr,
         int& neval, int& ier) {
  std::array<float, qag_limit> alist;
  std::array<float, qag_limit> blist;
  std::array<float, qag_limit> rlist;
  std::array<float, qag_limit> elist;
  std::array<int, qag_limit> iord;
  int last = 0;
  qage(f, a, b, epsabs, epsrel, key, qag_limit, result, abserr, neval, ier, alist, blist, rlist,
       elist, iord, last);
}

}  // namespace quadrature
