// The error estimate shared by the Gauss-Kronrod rules and the nested rules
// of qng.
#pragma once

#include <algorithm>
#include <cmath>

#include "quadrature/constants.hpp"
#include "quadrature/single.hpp"

namespace quadrature::detail {

/// t^1.5, correctly rounded: t sqrt(t) formed in double and rounded once.
/// An exhaustive comparison with quadrature::pow(t, 1.5f) over every float
/// (a test keeps it) finds the same bits everywhere, negative t, zeros,
/// +inf and NaN included, but for t = -inf (pow: +inf, here NaN), which the
/// scaled ratio never is; it is several times faster than pow.
inline float power_one_and_a_half(float t) noexcept {
  return single(wide(t) * std::sqrt(wide(t)));
}

/// Turns the raw difference `abserr` = |higher rule - lower rule| into the
/// reported estimate.
///
/// The raw difference of two embedded rules is typically far larger than the
/// true error of the higher rule, whose error decays much faster; scaling by
/// (200 * abserr / resasc)^1.5 relative to the spread `resasc` of the
/// integrand (its L1 distance from its mean) reflects that, and the estimate
/// never exceeds `resasc` (it equals it exactly when the raw difference is
/// at least resasc / 200: the adaptive integrators recognise such a
/// saturated estimate by that equality). Below 50 * epmach * `resabs` no
/// estimate can be trusted, since that much roundoff is in the sum itself.
///
/// A difference that is not a number next to a finite spread comes from an
/// integrand value that was NaN, and is returned as it is: the cap at
/// `resasc` and the roundoff floor (std::min and std::max drop a NaN
/// operand) would turn it into a finite estimate that some bound could
/// accept. qng meets this case, since it scales the differences of its
/// higher rules with the spread and size of its 21-point rule. (In a single
/// rule a NaN value makes the spread NaN too, and an infinite spread goes on
/// to the cap, which leaves it infinite.)
inline float scale_error(float abserr, float resabs, float resasc) {
  if (std::isnan(abserr) && std::isfinite(resasc)) return abserr;
  if (resasc != 0.0f && abserr != 0.0f) {
    const float t = single(200.0 * wide(abserr) / wide(resasc));
    const float p = power_one_and_a_half(t);
    abserr = single(wide(resasc) * wide(std::min(1.0f, p)));
  }
  if (resabs > roundoff_floor_threshold) {
    abserr = std::max(single(wide(roundoff_floor) * wide(resabs)), abserr);
  }
  return abserr;
}

}  // namespace quadrature::detail
