// The library's own exp, pow, log, sin and cos of floats, correctly rounded.
//
// quadrature::exp(x), pow(x, y), log(x), sin(x) and cos(x) return the float
// nearest to the exact value of e^x, x^y, ln x, sin x and cos x (ties to
// even) over the whole float domain, subnormal arguments and results,
// overflow to +inf and underflow to 0 included, with the special cases of C's
// expf, powf, logf, sinf and cosf. The result depends on nothing but IEEE
// double and integer arithmetic: no long double, no call into the C library,
// no fused multiply-add (the library is built with -ffp-contract=off).
//
// Method. A fast path evaluates the function in double with a proven
// relative error bound; it is accepted when every value within that bound of
// the computed one rounds to the same float, i.e. when no rounding boundary
// of the float grid (a midpoint between two floats, in the subnormal range
// the grid of 2^-149) lies within the bound. Otherwise an accurate path
// evaluates the function again in double-double arithmetic (about 100 bits)
// and decides the rounding from that; for pow, a result that is exactly a
// midpoint is found by an exact integer test (the other functions have no
// such arguments: their values at floats other than the exact cases, log 1,
// sin 0, cos 0, are transcendental). The fast paths' bounds are derived at
// the functions (detail/exp_log_pow.hpp, detail/sin_cos.hpp); they are small
// enough that the accurate path is rare: over all 2^32 floats exp takes it
// for 53, log for 350, sin for 418 and cos for 460; pow for a few in a
// million random arguments.
//
// Headers: detail/double_double.hpp (double-double arithmetic and the
// rounding decisions), detail/exp_log_pow.hpp, detail/sin_cos.hpp, and the
// generated constants in detail/elementary_tables.hpp.
//
// The overloads with a counter add 1 to it on every call that takes the
// accurate path (for measurements; the library itself keeps no state).
#pragma once

#include <cstdint>

#include "quadrature/detail/exp_log_pow.hpp"
#include "quadrature/detail/sin_cos.hpp"

namespace quadrature {

/// e^x correctly rounded to float (ties to even); exp(NaN) is NaN,
/// exp(-inf) = +0, exp(+inf) = +inf.
inline float exp(float x) noexcept { return detail::exp_impl(x, nullptr); }

/// exp(x), adding 1 to `accurate_paths` when the accurate path decides it.
inline float exp(float x, std::uint64_t& accurate_paths) noexcept {
  return detail::exp_impl(x, &accurate_paths);
}

/// x^y correctly rounded to float (ties to even), with the special cases of
/// C's powf: pow(x, +-0) = 1 and pow(+1, y) = 1 for every x and y (NaN too);
/// pow(-1, +-inf) = 1; a NaN operand otherwise gives NaN; a negative finite x
/// with a non-integral finite y gives NaN; an odd integral y keeps the sign
/// of a negative x (also of -0 and -inf); pow(+-0, y < 0) = +-inf,
/// pow(+-0, y > 0) = +-0; the infinite cases follow the limits.
inline float pow(float x, float y) noexcept { return detail::pow_impl(x, y, nullptr); }

/// pow(x, y), adding 1 to `accurate_paths` when the accurate path decides it.
inline float pow(float x, float y, std::uint64_t& accurate_paths) noexcept {
  return detail::pow_impl(x, y, &accurate_paths);
}

/// ln x correctly rounded to float (ties to even): log(+-0) = -inf,
/// log(1) = +0, log(x < 0) = NaN, log(+inf) = +inf, log(NaN) = NaN;
/// subnormal arguments included.
inline float log(float x) noexcept { return detail::log_impl(x, nullptr); }

/// log(x), adding 1 to `accurate_paths` when the accurate path decides it.
inline float log(float x, std::uint64_t& accurate_paths) noexcept {
  return detail::log_impl(x, &accurate_paths);
}

/// sin x correctly rounded to float (ties to even) for every float x, the
/// largest included: sin(+-0) = +-0, sin(+-inf) = NaN, sin(NaN) = NaN.
inline float sin(float x) noexcept { return detail::sin_cos_impl(x, false, nullptr); }

/// sin(x), adding 1 to `accurate_paths` when the accurate path decides it.
inline float sin(float x, std::uint64_t& accurate_paths) noexcept {
  return detail::sin_cos_impl(x, false, &accurate_paths);
}

/// cos x correctly rounded to float (ties to even) for every float x, the
/// largest included: cos(+-0) = 1, cos(+-inf) = NaN, cos(NaN) = NaN.
inline float cos(float x) noexcept { return detail::sin_cos_impl(x, true, nullptr); }

/// cos(x), adding 1 to `accurate_paths` when the accurate path decides it.
inline float cos(float x, std::uint64_t& accurate_paths) noexcept {
  return detail::sin_cos_impl(x, true, &accurate_paths);
}

}  // namespace quadrature
