// exp, log and pow of floats, correctly rounded (elementary_functions.hpp
// describes the method).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "quadrature/detail/double_double.hpp"
#include "quadrature/detail/elementary_tables.hpp"

namespace quadrature::detail {

// ---------------------------------------------------------------------------
// exp

/// Bound of the relative error of exp_fast, see there.
inline constexpr double exp_fast_error = 0x1p-49;
/// Bound of the relative error of exp_accurate for an exact argument.
inline constexpr double exp_accurate_error = 0x1p-98;

/// e^t in double for |t| <= 110.
///
/// t = k ln2/64 + r with k = nearest integer of t 64/ln2 and |r| <= ln2/128
/// (plus rounding) < 2^-7.5; e^t = 2^(k div 64) 2^((k mod 64)/64) e^r with
/// the table value T ~ 2^(j/64) and e^r ~ 1 + p(r), p the Taylor polynomial of
/// degree 5. Relative error, each term a bound:
///   T rounded to double                          2^-53
///   r: k step_hi exact (32-bit step_hi, |k| < 2^14), two roundings of
///      2^-53 |r|, step_lo omitted: k 2^-75              < 2^-60
///   truncation r^6/720 (|r| < 2^-7.5)                   < 2^-54.4
///   evaluation of r^2 (...) (< 2^-16 of the result, 9 roundings) < 2^-66
///   p = r + ... rounded (|p| < 2^-7.4)                  < 2^-60.4
///   T p rounded                                          < 2^-60.4
///   T + T p rounded                                      2^-53
///   scaling by a power of two                            exact
/// Sum < 2^-51.4, so exp_fast_error = 2^-49 holds with a margin of 5.
inline double exp_fast(double t) noexcept {
  const double kd = nearest_integer(t * inv_exp_step);
  const int k = static_cast<int>(kd);
  const double r = (t - kd * exp_step_hi) - kd * exp_step_mid;
  constexpr double c2 = exp_taylor[2].hi, c3 = exp_taylor[3].hi, c4 = exp_taylor[4].hi,
                   c5 = exp_taylor[5].hi;
  const double r2 = r * r;
  const double p = r + r2 * ((c2 + c3 * r) + r2 * (c4 + c5 * r));  // Estrin: short chains
  const double table = exp2_table[k & 63].hi;
  return (table + table * p) * power_of_two(k >> 6);
}

/// e^(t.hi + t.lo) in double-double for |t.hi| <= 110, |t.lo| <= 2^-40.
///
/// The same reduction with the three-part step (reduction error
/// < 2^-113 absolute), the Taylor polynomial of degree 11 in double-double
/// (truncation |r|^12/12! < 2^-118) and the table in double-double.
/// Twelve Horner steps and the final product, each with a relative error of
/// a few 2^-106 that the small |r| does not amplify, give a relative error
/// below 2^-100 for an exact argument; exp_accurate_error = 2^-98.
inline DoubleDouble exp_accurate(DoubleDouble t) noexcept {
  const double kd = nearest_integer(t.hi * inv_exp_step);
  const int k = static_cast<int>(kd);
  DoubleDouble r = dd_add(two_sum(t.hi, -kd * exp_step_hi), two_sum(t.lo, -kd * exp_step_mid));
  r = dd_add(r, {-kd * exp_step_lo, 0.0});
  DoubleDouble p = exp_taylor[11];
  for (int n = 10; n >= 0; --n) p = dd_add(dd_mul(p, r), exp_taylor[n]);
  const DoubleDouble v = dd_mul(exp2_table[k & 63], p);
  const double scale = power_of_two(k >> 6);
  return {v.hi * scale, v.lo * scale};
}

/// e^-104 < 2^-150: exp of every smaller argument rounds to 0 (ties to even
/// at 2^-150 itself).
inline constexpr float exp_zero_below = -104.0f;

inline float exp_impl(float x, std::uint64_t* accurate_paths) noexcept {
  // e^89 > 2^128: every argument above 89 overflows.
  if (!(x >= exp_zero_below)) return x != x ? x + x : 0.0f;
  if (x > 89.0f) return std::numeric_limits<float>::infinity();
  float out;
  if (round_if_clear(exp_fast(x), exp_fast_error, out)) return out;
  if (accurate_paths != nullptr) ++*accurate_paths;
  // e^x for a float x != 0 is transcendental, so never a midpoint; the
  // exhaustive test shows that 2^-98 decides every float argument.
  const DoubleDouble v = exp_accurate({x, 0.0});
  if (round_to_float(v, exp_accurate_error, out)) return out;
  return static_cast<float>(v.hi);
}

// ---------------------------------------------------------------------------
// log

/// x = 2^e m with the mantissa m reduced to [0.699, 1.398); the table's
/// reciprocal c of m's interval (9 bits) makes z = m c - 1 exact, |z| < 2^-7,
/// and ln x = e ln2 - ln c + ln(1 + z); c = 1 on the two intervals next to 1,
/// so that for x near 1 the logarithm is ln(1 + z) alone, with no
/// cancellation.
struct LogReduction {
  double e;  ///< the exponent e
  int i;     ///< the table index of m's interval
  double z;  ///< m c - 1, exact
};

/// The reduction of a positive finite float x (subnormals included).
inline LogReduction log_reduce(float x) noexcept {
  std::uint32_t ix = std::bit_cast<std::uint32_t>(x);
  int e = 0;
  if (ix < 0x00800000u) {  // subnormal: scale into the normal range (exact)
    ix = std::bit_cast<std::uint32_t>(x * 0x1p23f);
    e = -23;
  }
  const std::uint32_t reduced = ix - log_offset_bits;
  e += static_cast<std::int32_t>(reduced) >> 23;
  const std::uint32_t i = (reduced >> (23 - log_table_bits)) & ((1u << log_table_bits) - 1u);
  const float m = std::bit_cast<float>(ix - (reduced & 0xFF800000u));
  const double z = static_cast<double>(m) * log_reciprocal[i] - 1.0;  // exact
  return {static_cast<double>(e), static_cast<int>(i), z};
}

/// Fast logarithm: ln x = head.hi + tail, in double.
///
/// head = e ln2_hi + (-ln c)_hi exactly, tail = the rest plus p(z), p the
/// Taylor polynomial of ln(1 + z) of degree 9 (truncation < 2^-63 |z|). Error
/// of l = head.hi + tail before its last rounding:
///   x near 1 (e = 0, c = 1): head = 0, l = p(z), relative error < 2^-52.8;
///   otherwise |ln x| >= 2^-8 (e = 0: m lies outside the two intervals next
///   to 1, |m - 1| >= 2^-8; e != 0: |ln x| >= ln(2 0.699) > 0.33) and
///   |tail| < 2^-6.9; three roundings of the tail and the error of p give
///   < 2^-58.3 absolute, i.e. < 2^-50.3 |ln x|.
struct LogFast {
  double head;  ///< e ln2_hi + (-ln c)_hi, exact
  double tail;  ///< the rest, |tail| < 2^-6.9
};

inline LogFast log_fast(const LogReduction& red) noexcept {
  const double ed = red.e;
  const double z = red.z;
  // fast_two_sum is exact here: e = 0, or |e ln2_hi| >= 0.69 > 0.36 >= |ln c|.
  const DoubleDouble head = fast_two_sum(ed * ln2_hi, log_of_inverse[red.i].hi);
  constexpr double c2 = log1p_taylor[1].hi, c3 = log1p_taylor[2].hi, c4 = log1p_taylor[3].hi,
                   c5 = log1p_taylor[4].hi, c6 = log1p_taylor[5].hi, c7 = log1p_taylor[6].hi,
                   c8 = log1p_taylor[7].hi, c9 = log1p_taylor[8].hi;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double p =
      z + z2 * (((c2 + c3 * z) + z2 * (c4 + c5 * z)) + z4 * ((c6 + c7 * z) + z2 * (c8 + c9 * z)));
  const double tail = (head.lo + (ed * (ln2_mid + ln2_lo) + log_of_inverse[red.i].lo)) + p;
  return {head.hi, tail};
}

/// Accurate logarithm in double-double: the Taylor polynomial of degree 15
/// (truncation < 2^-110 |z|), the three-part ln2 and the table's -ln c in
/// double-double, no cancellation as in log_fast: relative error < 2^-101.
inline DoubleDouble log_accurate(const LogReduction& red) noexcept {
  const double ed = red.e;
  DoubleDouble series = log1p_taylor[14];
  for (int n = 13; n >= 0; --n) series = dd_add(dd_mul(series, {red.z, 0.0}), log1p_taylor[n]);
  series = dd_mul(series, {red.z, 0.0});
  const DoubleDouble e_ln2 = dd_add(two_sum(ed * ln2_hi, ed * ln2_mid), {ed * ln2_lo, 0.0});
  return dd_add(dd_add(e_ln2, log_of_inverse[red.i]), series);
}

/// Bound of the relative error of log's fast path: log_fast's 2^-50.3 and the
/// rounding of head + tail, 2^-53, give < 2^-50; 2^-48 leaves a margin of 4.
inline constexpr double log_fast_error = 0x1p-48;
/// Bound of the relative error of log's accurate path (log_accurate's 2^-101,
/// with a margin of 64).
inline constexpr double log_accurate_error = 0x1p-95;

inline float log_impl(float x, std::uint64_t* accurate_paths) noexcept {
  const std::uint32_t ix = std::bit_cast<std::uint32_t>(x);
  // The common case in one unsigned comparison: x positive and finite, not 0
  // and not 1 (ln 1 = +0 exactly).
  if (ix - 1u >= 0x7F7FFFFFu || ix == 0x3F800000u) {
    if (x != x) return x + x;
    if (x == 0.0f) return -std::numeric_limits<float>::infinity();
    if (x < 0.0f) return std::numeric_limits<float>::quiet_NaN();
    if (x == 1.0f) return 0.0f;
    return x;  // +inf
  }
  const LogReduction red = log_reduce(x);
  const LogFast l = log_fast(red);
  float out;
  if (round_if_clear(l.head + l.tail, log_fast_error, out)) return out;
  if (accurate_paths != nullptr) ++*accurate_paths;
  // ln x for a float x != 1 is transcendental, so never a midpoint; the
  // exhaustive test shows that 2^-95 decides every float argument.
  const DoubleDouble v = log_accurate(red);
  const bool negative = v.hi < 0.0;
  const DoubleDouble magnitude = negative ? DoubleDouble{-v.hi, -v.lo} : v;
  if (!round_to_float(magnitude, log_accurate_error, out)) out = static_cast<float>(magnitude.hi);
  return negative ? -out : out;
}

// ---------------------------------------------------------------------------
// pow

/// Bound of the relative error of pow's fast path, see pow_positive.
inline constexpr double pow_fast_error = 0x1p-40;
/// Bound of the relative error of pow's accurate path, see pow_positive.
inline constexpr double pow_accurate_error = 0x1p-90;

/// Kind of a finite float as an exponent: 0 not an integer, 1 odd, 2 even.
inline int integer_kind(float y) noexcept {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(y) & 0x7FFFFFFFu;
  const int e = static_cast<int>(bits >> 23) - 127;
  if (bits == 0) return 2;
  if (e < 0) return 0;
  if (e >= 24) return 2;
  const int fraction_bits = 23 - e;
  if ((bits & ((1u << fraction_bits) - 1u)) != 0) return 0;
  return ((bits >> fraction_bits) & 1u) != 0 ? 1 : 2;
}

/// The exact value of x^y (x > 0 finite, y finite) when it is n 2^k with an
/// odd integer n < 2^25 and lies within [2^-160, 2^130]: only such a value
/// can be a float or the midpoint between two floats. With x = mx 2^ex and
/// y = my 2^ey (mx, my odd): for y an integer (ey >= 0), x^y = mx^y 2^(ex y)
/// needs y >= 0 unless mx = 1; for y = my / 2^q, x must be a 2^q-th power
/// (mx = s^(2^q), 2^q divides ex), and then x^y = s^my 2^(my ex / 2^q).
inline bool exact_pow(float x, float y, double& value) noexcept {
  std::uint32_t xb = std::bit_cast<std::uint32_t>(x);
  int ex = static_cast<int>(xb >> 23);
  std::uint64_t mx = xb & 0x7FFFFFu;
  if (ex == 0) {
    ex = 1;
  } else {
    mx |= 0x800000u;
  }
  ex -= 150;
  const int tx = std::countr_zero(mx);
  mx >>= tx;
  ex += tx;

  const std::uint32_t yb = std::bit_cast<std::uint32_t>(y) & 0x7FFFFFFFu;
  if (yb < 0x00800000u) return false;  // |y| < 2^-126: x^y is not a dyadic rational
  int ey = static_cast<int>(yb >> 23) - 150;
  std::int64_t my = static_cast<std::int64_t>((yb & 0x7FFFFFu) | 0x800000u);
  const int ty = std::countr_zero(static_cast<std::uint64_t>(my));
  my >>= ty;
  ey += ty;
  if (y < 0.0f) my = -my;

  std::uint64_t base = mx;  // the odd part of x^(2^-q)
  std::int64_t exponent2 = ex;
  if (ey >= 0) {
    if (ey > 20) return false;  // |y| > 2^44: far outside the float range
    my <<= ey;
  } else {
    for (int q = 0; q < -ey; ++q) {
      if (exponent2 % 2 != 0) return false;
      exponent2 /= 2;
      const auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(base)));
      if (root * root != base) return false;
      base = root;
    }
  }
  if (my < 0 && base != 1) return false;
  const std::uint64_t power = my < 0 ? static_cast<std::uint64_t>(-my) : static_cast<std::uint64_t>(my);
  std::uint64_t n = 1;
  if (base != 1) {
    for (std::uint64_t i = 0; i < power; ++i) {
      n *= base;
      if (n >= (1u << 25)) return false;
    }
  }
  const std::int64_t k = exponent2 * my;
  if (k < -185 || k > 130) return false;
  value = static_cast<double>(n) * power_of_two(static_cast<int>(k));
  return true;
}

/// x^y for x > 0 finite, x != 1, y finite and not 0.
///
/// ln x as in log_fast and log_accurate; then x^y = e^(y ln x).
///
/// Fast path, in double: with the logarithm l = head + tail of log_fast,
/// t = y head + y tail, with |head| < 3.2 |ln x| and |tail| < 2.1 |ln x|:
/// error < (2^-50.3 + 2^-53 (3.2 + 2.1 + 1)) |t| < 2^-49 |t|. Arguments
/// |t| > 105 give 0 or +inf outright (e^-105 < 2^-151, e^89 > 2^128), so the
/// absolute error of t is < 2^-42.3, and with exp_fast's 2^-51.4 the relative
/// error of the result is < 2^-42.2: pow_fast_error = 2^-40 (margin 4.6).
///
/// Accurate path: the logarithm of log_accurate, relative error < 2^-101;
/// t = y l with an exact product of the head, absolute error < 2^-101 |t|
/// + 2^-106 |t| < 2^-94 for |t| <= 105; exp_accurate adds 2^-100:
/// pow_accurate_error = 2^-90 (margin 13). When even that cannot decide, the
/// result is decided by exact_pow if x^y is a midpoint; otherwise (no such
/// argument is known) the double-double value is rounded.
inline float pow_positive(float x, float y, std::uint64_t* accurate_paths) noexcept {
  const LogReduction red = log_reduce(x);
  const LogFast l = log_fast(red);
  const double yd = y;
  const double t = yd * l.head + yd * l.tail;
  if (t > 105.0) return std::numeric_limits<float>::infinity();
  if (t < -105.0) return 0.0f;

  float out;
  if (round_if_clear(exp_fast(t), pow_fast_error, out)) return out;
  if (accurate_paths != nullptr) ++*accurate_paths;

  const DoubleDouble la = log_accurate(red);
  DoubleDouble yl = two_prod(yd, la.hi);
  yl = fast_two_sum(yl.hi, yl.lo + yd * la.lo);
  const DoubleDouble v = exp_accurate(yl);
  if (round_to_float(v, pow_accurate_error, out)) return out;
  double exact = 0.0;
  if (exact_pow(x, y, exact)) return static_cast<float>(exact);  // one correct rounding
  return static_cast<float>(v.hi + v.lo);
}

inline float pow_impl(float x, float y, std::uint64_t* accurate_paths) noexcept {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The common case first, in two unsigned comparisons: x positive, normal
  // and finite, and not 1; |y| normal and finite.
  const std::uint32_t ix = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t ay = std::bit_cast<std::uint32_t>(y) & 0x7FFFFFFFu;
  if (ix - 0x00800000u < 0x7F000000u && ay - 0x00800000u < 0x7F000000u && ix != 0x3F800000u) {
    return pow_positive(x, y, accurate_paths);
  }
  if (y == 0.0f || x == 1.0f) return 1.0f;  // even for a NaN operand
  if (x != x || y != y) return x + y;
  const bool negative = std::signbit(x);
  const float ax = std::abs(x);
  if (std::isinf(y)) {
    if (ax == 1.0f) return 1.0f;  // (-1)^(+-inf)
    return (ax < 1.0f) == (y < 0.0f) ? inf : 0.0f;
  }
  const int kind = integer_kind(y);
  const bool odd = kind == 1;
  if (ax == 0.0f) {
    if (y < 0.0f) return odd ? std::copysign(inf, x) : inf;
    return odd ? x : 0.0f;
  }
  if (ax == inf) {
    const float magnitude = y < 0.0f ? 0.0f : inf;
    return odd && negative ? -magnitude : magnitude;
  }
  if (negative && kind == 0) return std::numeric_limits<float>::quiet_NaN();
  if (ax == 1.0f) return odd && negative ? -1.0f : 1.0f;
  const float magnitude = pow_positive(ax, y, accurate_paths);
  return odd && negative ? -magnitude : magnitude;
}

}  // namespace quadrature::detail
