// sin and cos of floats, correctly rounded (elementary_functions.hpp
// describes the method).
//
// Argument reduction: |x| = n pi/2 + r with n an integer and |r| <= pi/4
// (to within a rounding), then sin x and cos x are +-sin r or +-cos r by the
// quadrant n mod 4. Floats up to pi/4 are their own r. Below 2^20 the
// reduction is Cody-Waite's in double, with pi/2 in three parts; from 2^20 up
// to the largest float, and on every accurate path, it multiplies the 24-bit
// mantissa by a 160-bit window of the binary digits of 2/pi in integers
// (Payne and Hanek), which keeps only what matters modulo 4.
//
// The closeness of a float to a multiple of pi/2 bounds the reduction's
// relative error: the exhaustive search of
// tests/quadrature/elementary_hard_case_search.cpp finds min |r| = 1.61e-9
// > 2^-30 over all floats above pi/4 (at 0x1.f37c8ap+95) and 4.19e-9 > 2^-28
// below 2^20 (at 0x1.f9cbe2p+7 = 252.9).
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "quadrature/detail/double_double.hpp"
#include "quadrature/detail/elementary_tables.hpp"

namespace quadrature::detail {

/// Bits of the float just above pi/4: floats with smaller bit patterns
/// (in magnitude) are reduced to themselves.
inline constexpr std::uint32_t quarter_pi_bits = 0x3F490FDBu;
/// Bits of 2^20: Cody-Waite's reduction below, Payne-Hanek's from here up.
inline constexpr std::uint32_t cody_waite_limit_bits = 0x49800000u;

/// A reduced argument: |x| = n pi/2 + r, quadrant = n mod 4.
struct TrigReduction {
  int quadrant;
  DoubleDouble r;
};

/// Cody-Waite's reduction of pi/4 < ax < 2^20, r rounded to double.
///
/// n = the integer nearest to ax 2/pi (n < 2^20); n pio2_hi and n pio2_mid
/// are exact (32-bit parts); ax - n pio2_hi is exact (for n >= 1, ax lies
/// within [n/2, 3n/2] pio2_hi: Sterbenz), the next difference is exact as a
/// two_sum; n pio2_lo errs by < 2^-96 and pio2_lo itself by n 2^-117 < 2^-97.
/// So r = b.hi + (b.lo - n pio2_lo) errs by < 2^-95 absolute, < 2^-67
/// relative (|r| > 2^-28 below 2^20), before its final rounding, which adds
/// 2^-53 relative.
inline TrigReduction reduce_medium(double ax) noexcept {
  const double nd = nearest_integer(ax * two_over_pi);
  const double a = ax - nd * pio2_hi;
  const DoubleDouble b = two_sum(a, -(nd * pio2_mid));
  const double r = b.hi + (b.lo - nd * pio2_lo);
  return {static_cast<int>(nd) & 3, {r, 0.0}};
}

/// Payne-Hanek's reduction of a float ax >= 1/2, r in double-double.
///
/// ax = m 2^E (m the 24-bit integer mantissa, -24 <= E <= 104). The bits of
/// ax 2/pi of weight 4 and more do not matter (m is an integer, n is needed
/// modulo 4), nor, to within m 2^-158 < 2^-134, those below 2^-158: so with
/// Q = the 160 bits of 2/pi of weights 2^(1-E) down to 2^(-158-E), read as an
/// integer, ax 2/pi = m Q 2^-158 (mod 4). The product m Q mod 2^160 is exact
/// in 32-bit limbs; its top two bits and the rounding bit give n mod 4, the
/// rest the fraction f = ax 2/pi - n in [-1/2, 1/2), to within 2^-134, i.e.
/// 2^-103 relative (|f| = |r| 2/pi > 2^-31, see the file comment). f is
/// converted to double-double with a relative error < 2^-104, and r = f pi/2
/// (dd_mul) with a few 2^-106 more: relative error < 2^-102.
inline TrigReduction reduce_large(float ax) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(ax);
  const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
  const int exponent = static_cast<int>(bits >> 23) - 150;
  // Bit g of the table (g = 0 the top bit of the zero word) has weight
  // 2^(31-g); the window's top bit, of weight 2^(1-E), is bit 30 + E.
  const int first = 30 + exponent;
  const int word = first >> 5;
  const int shift = first & 31;
  constexpr int limbs = 5;
  std::uint32_t window[limbs];
  for (int i = 0; i < limbs; ++i) {
    const std::uint64_t pair = (static_cast<std::uint64_t>(two_over_pi_bits[word + i]) << 32) |
                               two_over_pi_bits[word + i + 1];
    window[i] = static_cast<std::uint32_t>(pair >> (32 - shift));
  }
  std::uint32_t n[limbs];
  std::uint64_t carry = 0;
  for (int i = limbs - 1; i >= 0; --i) {
    carry += m * window[i];  // < 2^56 + 2^24
    n[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  // The product's top two bits are ax 2/pi mod 4 rounded down; adding the bit
  // of weight 1/2 rounds it to nearest.
  const std::uint64_t top = (static_cast<std::uint64_t>(n[0]) << 32) | n[1];
  const int quadrant = static_cast<int>(((top + (std::uint64_t{1} << 61)) >> 62) & 3u);
  // The fraction: the product without its two integer bits, a signed number of
  // 160 bits (hi: 64, mid: 64, low: 32) in units of 2^-160.
  std::uint64_t hi = (top << 2) | (n[2] >> 30);
  std::uint64_t mid = (static_cast<std::uint64_t>(n[2]) << 34) |
                      (static_cast<std::uint64_t>(n[3]) << 2) | (n[4] >> 30);
  std::uint64_t low = static_cast<std::uint64_t>(n[4] << 2) << 32;  // in the top 32 bits
  const bool negative = (hi >> 63) != 0;
  if (negative) {  // two's complement of the 160 bits
    hi = ~hi;
    mid = ~mid;
    low = ~low & 0xFFFFFFFF00000000u;
    low += std::uint64_t{1} << 32;
    if (low == 0) {
      ++mid;
      if (mid == 0) ++hi;
    }
  }
  int scale = -64;
  if (hi == 0) {  // |f| < 2^-64: never for a float argument (|f| > 2^-31)
    hi = mid;
    mid = low;
    low = 0;
    scale -= 64;
  }
  const int lz = std::countl_zero(hi);
  if (lz > 0) {
    hi = (hi << lz) | (mid >> (64 - lz));
    mid = (mid << lz) | (low >> (64 - lz));
  }
  scale -= lz;
  // hi has 64 significant bits: its top 53 and the rest are exact doubles.
  const double f_top = static_cast<double>(hi & ~std::uint64_t{0x7FF});
  const double f_rest = static_cast<double>(hi & 0x7FFu) + static_cast<double>(mid) * 0x1p-64;
  const double unit = power_of_two(scale);
  DoubleDouble f = fast_two_sum(f_top, f_rest);
  f = {f.hi * unit, f.lo * unit};
  DoubleDouble r = dd_mul(f, pio2_dd);
  if (negative) r = {-r.hi, -r.lo};
  return {quadrant, r};
}

/// The fast polynomials' coefficients after the leading term, row 0 for sin
/// ((-1)^k/(2k+1)!, k = 1..7, and a 0), row 1 for cos ((-1)^k/(2k)!,
/// k = 1..8): one evaluation serves both, with no branch on which.
inline constexpr double trig_fast_coefficients[2][8] = {
    {sin_taylor[1].hi, sin_taylor[2].hi, sin_taylor[3].hi, sin_taylor[4].hi, sin_taylor[5].hi,
     sin_taylor[6].hi, sin_taylor[7].hi, 0.0},
    {cos_taylor[1].hi, cos_taylor[2].hi, cos_taylor[3].hi, cos_taylor[4].hi, cos_taylor[5].hi,
     cos_taylor[6].hi, cos_taylor[7].hi, cos_taylor[8].hi},
};

/// sin r (use_cos = 0) or cos r (use_cos = 1) in double for |r| <= pi/4:
/// b + (b r^2) p(r^2) with b = r or 1.
///
/// sin: the Taylor polynomial of degree 15, truncation < (pi/4)^16/17!
/// < 2^-53.7 |sin r|; the correction r^3 (...) (< 0.103 |r|) with a few
/// roundings and the final sum: relative error < 2^-51.8 for an exact r.
/// cos: the Taylor polynomial of degree 16, truncation < (pi/4)^18/18!/
/// cos(pi/4) < 2^-58; the correction r^2 (...) (< 0.31) with a few roundings
/// and the final sum, over cos r >= 0.707: relative error < 2^-51.5.
inline double sin_or_cos_poly(double r, int use_cos) noexcept {
  const double* k = trig_fast_coefficients[use_cos];
  const double bases[2] = {r, 1.0};
  const double b = bases[use_cos];
  const double r2 = r * r;
  const double r4 = r2 * r2;
  const double r8 = r4 * r4;
  const double p = ((k[0] + k[1] * r2) + r4 * (k[2] + k[3] * r2)) +
                   r8 * ((k[4] + k[5] * r2) + r4 * (k[6] + k[7] * r2));
  return b + (b * r2) * p;
}

/// sin r in double-double for |r| <= pi/4 (plus rounding): the Taylor
/// polynomial of degree 25 (truncation < (pi/4)^26/27! < 2^-102 |sin r|) by
/// Horner's rule in r^2, each step a few 2^-106: relative error < 2^-100.
inline DoubleDouble sin_accurate(DoubleDouble r) noexcept {
  const DoubleDouble r2 = dd_mul(r, r);
  DoubleDouble p = sin_taylor[12];
  for (int k = 11; k >= 0; --k) p = dd_add(dd_mul(p, r2), sin_taylor[k]);
  return dd_mul(p, r);
}

/// cos r in double-double for |r| <= pi/4 (plus rounding): the Taylor
/// polynomial of degree 26 (truncation < 2^-107 |cos r|), relative error
/// < 2^-100.
inline DoubleDouble cos_accurate(DoubleDouble r) noexcept {
  const DoubleDouble r2 = dd_mul(r, r);
  DoubleDouble p = cos_taylor[13];
  for (int k = 12; k >= 0; --k) p = dd_add(dd_mul(p, r2), cos_taylor[k]);
  return p;
}

/// Bound of the relative error of the fast path of sin and cos. With r
/// rounded to double (2^-53 relative) and Cody-Waite's 2^-67 relative, or
/// Payne-Hanek's 2^-102 relative, an error eps of r
/// moves sin r by < 1.11 eps and cos r by < 0.79 eps relative; with the
/// polynomials' 2^-51.5 the sum is < 2^-51, and 2^-48 leaves a margin of 8.
inline constexpr double trig_fast_error = 0x1p-48;
/// Bound of the relative error of the accurate path: the reduction's
/// 2^-102, the polynomials' 2^-100, with a margin of 256.
inline constexpr double trig_accurate_error = 0x1p-92;

/// Which of +-sin r and +-cos r is the result: sin(n pi/2 + r) = sin r,
/// cos r, -sin r, -cos r for n = 0, 1, 2, 3 (mod 4), cos(n pi/2 + r)
/// = sin((n + 1) pi/2 + r); sin is odd, cos even.
struct TrigBranch {
  bool use_cos;  ///< cos r, else sin r
  bool flip;     ///< negated
};

inline TrigBranch trig_branch(int quadrant, bool cosine, bool negative) noexcept {
  const int q = (quadrant + (cosine ? 1 : 0)) & 3;
  return {(q & 1) != 0, ((q & 2) != 0) != (negative && !cosine)};
}

/// sin x (cosine = false) or cos x (cosine = true).
inline float sin_cos_impl(float x, bool cosine, std::uint64_t* accurate_paths) noexcept {
  const std::uint32_t xbits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t abits = xbits & 0x7FFFFFFFu;
  if (abits >= 0x7F800000u) return x - x;  // NaN for +-inf and NaN
  const float ax = std::bit_cast<float>(abits);
  const bool negative = (xbits >> 31) != 0;  // -0 too: sin(-0) = -0
  TrigReduction red{0, {ax, 0.0}};
  if (abits > quarter_pi_bits) {
    red = abits < cody_waite_limit_bits ? reduce_medium(ax) : reduce_large(ax);
  }
  TrigBranch branch = trig_branch(red.quadrant, cosine, negative);
  // Selections by index, not by branches: the quadrant of an argument is
  // hard to predict.
  constexpr double signs[2] = {1.0, -1.0};
  const double v = sin_or_cos_poly(red.r.hi, branch.use_cos ? 1 : 0) * signs[branch.flip ? 1 : 0];
  float out;
  if (round_if_clear(v, trig_fast_error, out)) return out;
  if (accurate_paths != nullptr) ++*accurate_paths;

  // The accurate reduction may settle a quadrant differently next to an odd
  // multiple of pi/4 (with r next to +-pi/4 either way).
  if (abits > quarter_pi_bits) {
    red = reduce_large(ax);
    branch = trig_branch(red.quadrant, cosine, negative);
  }
  DoubleDouble a = branch.use_cos ? cos_accurate(red.r) : sin_accurate(red.r);
  if (branch.flip) a = {-a.hi, -a.lo};
  const bool result_negative = a.hi < 0.0;
  if (result_negative) a = {-a.hi, -a.lo};
  // sin x and cos x of a float x != 0 are transcendental, so never a midpoint;
  // the exhaustive tests show that 2^-92 decides every float argument.
  if (!round_to_float(a, trig_accurate_error, out)) out = static_cast<float>(a.hi);
  return result_negative ? -out : out;
}

}  // namespace quadrature::detail
