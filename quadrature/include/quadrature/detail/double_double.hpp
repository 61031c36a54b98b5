// Double-double arithmetic and the rounding decisions shared by the library's
// correctly rounded elementary functions (elementary_functions.hpp).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "quadrature/detail/elementary_tables.hpp"

namespace quadrature::detail {

// Error-free transformations without FMA.

/// a + b = s + e exactly.
inline DoubleDouble two_sum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

/// a + b = s + e exactly, provided a == 0 or |a| >= |b|.
inline DoubleDouble fast_two_sum(double a, double b) noexcept {
  const double s = a + b;
  return {s, b - (s - a)};
}

/// Veltkamp's split of a into two halves of 26 bits each.
inline DoubleDouble split(double a) noexcept {
  constexpr double splitter = 134217729.0;  // 2^27 + 1
  const double t = splitter * a;
  const double hi = t - (t - a);
  return {hi, a - hi};
}

/// a * b = p + e exactly (Dekker), for products far from overflow.
inline DoubleDouble two_prod(double a, double b) noexcept {
  const double p = a * b;
  const DoubleDouble as = split(a);
  const DoubleDouble bs = split(b);
  const double e = (((as.hi * bs.hi - p) + as.hi * bs.lo) + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

/// Sum of two double-doubles (relative error a few 2^-106 without cancellation).
inline DoubleDouble dd_add(DoubleDouble a, DoubleDouble b) noexcept {
  DoubleDouble s = two_sum(a.hi, b.hi);
  const DoubleDouble t = two_sum(a.lo, b.lo);
  s = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(s.hi, s.lo + t.lo);
}

/// Product of two double-doubles (relative error a few 2^-106).
inline DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b) noexcept {
  const DoubleDouble p = two_prod(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

/// 2^n as a double, for -1022 <= n <= 1023.
inline double power_of_two(int n) noexcept {
  return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

/// Added to a double v with |v| < 2^51, gives a double whose unit in the
/// last place is 1, so the sum is v rounded to an integer (ties to even); the
/// low bits of the sum's bit pattern are that integer plus 2^51.
inline constexpr double rounding_shifter = 0x1.8p52;

/// Rounds a double to the nearest integer (ties to even), for |v| < 2^51.
inline double nearest_integer(double v) noexcept {
  return (v + rounding_shifter) - rounding_shifter;
}

/// Positive float neighbours by their bit patterns.
inline float next_float_up(float f) noexcept {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) + 1u);
}
inline float next_float_down(float f) noexcept {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) - 1u);
}

/// Decides the correctly rounded float of a positive value known only to lie
/// within rel_err * v.hi of v = v.hi + v.lo (|v.lo| at most half an ulp of
/// v.hi). The rounding boundary nearest to v.hi is the midpoint between the
/// two floats around it, on the grid of the float that v.hi itself rounds to
/// (normal, subnormal or the edge to infinity, taken as 2^128); the result is
/// decided when v is farther from that midpoint than the bound. Returns false
/// when it is not.
inline bool round_to_float(DoubleDouble v, double rel_err, float& out) noexcept {
  constexpr double overflow_edge = 0x1p128;
  constexpr float inf = std::numeric_limits<float>::infinity();
  if (v.hi >= overflow_edge) {
    out = inf;
    return true;
  }
  const float f = static_cast<float>(v.hi);
  const double fd = f == inf ? overflow_edge : static_cast<double>(f);
  float lower = f;
  float upper = f;
  if (v.hi >= fd) {
    upper = next_float_up(f);
  } else {
    lower = next_float_down(f);
  }
  const double upper_d = upper == inf ? overflow_edge : static_cast<double>(upper);
  const double midpoint = 0.5 * (static_cast<double>(lower) + upper_d);  // exact
  // v.hi - midpoint is exact (Sterbenz) except for values below 2^-151,
  // where the distance is far larger than any bound used here.
  const double distance = (v.hi - midpoint) + v.lo;
  if (!(std::abs(distance) > rel_err * v.hi)) return false;
  out = distance > 0.0 ? upper : lower;
  return true;
}

/// The fast paths' decision: the float of a positive y known to within
/// rel_err * y, when every value in that interval rounds to the same float.
/// Rounding is monotonic, so comparing the roundings of the two ends (widened
/// to 2 rel_err, which covers their own rounding) decides it, on the subnormal
/// grid and at the edge to infinity too.
inline bool round_if_clear(double y, double rel_err, float& out) noexcept {
  const double margin = y * (2.0 * rel_err);
  const float lo = static_cast<float>(y - margin);
  const float hi = static_cast<float>(y + margin);
  out = hi;
  return lo == hi;
}

}  // namespace quadrature::detail
