// Machine constants of the single-precision format and the thresholds the
// integrators derive from them. Each derived value is formed in double from
// the base constants and rounded to float once, so every routine compares
// against the same float.
#pragma once

#include <limits>
#include <numbers>

#include "quadrature/single.hpp"

namespace quadrature {

/// Spacing of floats at 1: 2^-23 = 1.1920929e-07.
inline constexpr float epmach = std::numeric_limits<float>::epsilon();
/// Smallest positive normalised float: 2^-126 = 1.1754944e-38.
inline constexpr float uflow = std::numeric_limits<float>::min();
/// Largest finite float: (2 - 2^-23) * 2^127 = 3.4028235e+38.
inline constexpr float oflow = std::numeric_limits<float>::max();

/// pi rounded to the nearest float: 3.14159274.
inline constexpr float pi = std::numbers::pi_v<float>;

/// 50 * epmach = 5.9604645e-06: relative roundoff floor of every Gauss-Kronrod
/// rule and of the nested rules; first-step roundoff test of qage.
inline constexpr float roundoff_floor = single(50.0 * wide(epmach));
/// uflow / (50 * epmach) = 1.9721522e-33: the roundoff floor applies only to
/// an integrand whose absolute integral is above this size.
inline constexpr float roundoff_floor_threshold = single(wide(uflow) / (50.0 * wide(epmach)));
/// 100 * epmach = 1.1920929e-05: first-step roundoff test of the extrapolating
/// integrators.
inline constexpr float extrapolating_roundoff_limit = single(100.0 * wide(epmach));
/// 0.5 * epmach = 2^-24: lower bound of the extrapolation error estimate.
inline constexpr float extrapolation_error_floor = single(0.5 * wide(epmach));
/// 1 - 50 * epmach = 0.99999404: sign test of the extrapolating integrators
/// on a finite or infinite range.
inline constexpr float sign_test_factor = single(1.0 - 50.0 * wide(epmach));
/// 1 - 0.5 * epmach = 0.99999994: sign test of the break-point integrator.
inline constexpr float breakpoint_sign_test_factor = single(1.0 - 0.5 * wide(epmach));
/// 1 + 1000 * epmach = 1.0001192: relative width of an interval too small to
/// be bisected again (extrapolating integrators).
inline constexpr float tiny_interval_factor = single(1.0 + 1000.0 * wide(epmach));
/// 1000 * uflow = 1.1754944e-35: absolute part of the same test.
inline constexpr float tiny_interval_offset = single(1000.0 * wide(uflow));
/// 10000 * uflow = 1.1754944e-34: absolute part of qage's tiny-interval test,
/// whose relative part grows with the rule number.
inline constexpr float qage_tiny_interval_offset = single(10000.0 * wide(uflow));

}  // namespace quadrature
