// Double-precision lanes, for a formula written once and run on one value
// at a time or on several values in vector registers with the same bits.
//
// A lane type D is `double` itself (one lane) or one of
//
//     DoubleLanesSse2     4 lanes in two SSE2 registers
//     DoubleLanesAvx2     4 lanes in one AVX2 register
//     DoubleLanesAvx512   8 lanes in one AVX-512 register
//
// and offers, lane by lane, exactly the IEEE double operations its name says
// (no fused multiply-add: the build's -ffp-contract=off holds for the vector
// operators as for scalar code):
//
//     a + b, a - b, a * b, a / b, -a
//     lane_abs(a)                       |a|
//     rounded(a)                        a rounded to float, kept as a double
//     splat<D>(v)                       every lane v
//     load_floats<D>(p)                 D's width floats p[0 ..] widened
//     store_floats(p, a)                every lane rounded to float into p[0 ..]
//     lane_width<D>                     the number of lanes
//     FloatLanes<D>                     the same lanes as floats (float for
//                                       double, __m128 for four, FloatLanes8
//                                       for eight lanes)
//     to_floats(a), from_floats<D>(f)   rounds every lane to float / widens
//     splat_floats<D>(v)                every float lane v
//     load_float_lanes<D>(p), store_float_lanes(p, f)   D's width floats
//     lane_greater(a, b), lane_less(a, b)   a lane mask (LaneMask<D>; bool for double)
//     lane_and(m, n), lane_and_not(m, n)   m and n, m and not n
//     lane_select(m, a, b)             a where m is set, otherwise b
//     any_lane(m), all_lanes(m)
//
// The comparisons, masks and selections work on float lanes as well
// (lane_greater(f, g) of two FloatLanes<D>, ...).
//
// So a formula templated over D, evaluated from float operands in double
// and rounded to float with to_floats() (or rounded()) where the scalar code
// rounds, gives the scalar code's bits in every lane. The vector types may only be used
// in functions compiled for their instruction set (QUADRATURE_TARGET_AVX2,
// QUADRATURE_TARGET_AVX512) that run where simd_path_available says so.
//
// How to write such a formula: a template over D taking its lanes by const
// reference (a 32- or 64-byte register passed by value to a function not
// compiled for AVX would change the calling convention), called from a
// function of the path's target marked [[gnu::flatten]]:
//
//     template <class D>
//     D twice_rounded(const D& x) { return rounded(x * splat<D>(2.0)); }
//
//     [[gnu::flatten]] QUADRATURE_TARGET_AVX2 void twice_avx2(const float* x, float* y) {
//       store_floats(y, twice_rounded(load_floats<DoubleLanesAvx2>(x)));
//     }
//
// The operations of the wider types carry their target, so they cannot be
// forced inline into the template itself (compiled for the baseline);
// flatten inlines the template and, inside it, every operation into the
// function of the right target, where they become single instructions.
// (The AVX-512 conversions use their masked forms with a full mask: the
// unmasked ones start from an undefined register, which GCC 12 reports as
// uninitialised once inlined; with a constant full mask GCC emits the
// unmasked instruction.)
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "quadrature/simd_path.hpp"

#if QUADRATURE_SIMD_X86
#include <immintrin.h>
#endif

// With optimisation the lanes of the AVX2 and AVX-512 types are registers,
// and the path functions (flatten) inline every operation into code of their
// target. Without it (a debug build) GCC inlines nothing, so the operations
// are called from the formula, compiled for the baseline, and a 32- or 64-byte
// register would pass between two calling conventions (in memory on one
// side, in a register on the other): there the lanes are arrays of doubles
// (floats), which every target passes the same way.
#ifndef QUADRATURE_LANES_IN_REGISTERS
#if defined(__OPTIMIZE__)
#define QUADRATURE_LANES_IN_REGISTERS 1
#else
#define QUADRATURE_LANES_IN_REGISTERS 0
#endif
#endif

namespace quadrature {

// ---------------------------------------------------------------------------
// One lane: double

template <class D>
inline constexpr std::size_t lane_width = D::width;
template <>
inline constexpr std::size_t lane_width<double> = 1;

template <class D>
struct LaneMaskOf {
  using type = D;
};
template <>
struct LaneMaskOf<double> {
  using type = bool;
};
/// The result of a lane comparison.
template <class D>
using LaneMask = typename LaneMaskOf<D>::type;

template <class D>
D splat(double v) noexcept;
template <class D>
D load_floats(const float* p) noexcept;

/// The float register that holds D's lanes rounded to float (to_floats)
/// and widens back into D (from_floats<D>).
template <class D>
struct FloatLanesOf {
  using type = float;
};
template <class D>
using FloatLanes = typename FloatLanesOf<D>::type;
template <class D>
D from_floats(FloatLanes<D> f) noexcept;
template <class D>
FloatLanes<D> splat_floats(float v) noexcept;
template <>
[[gnu::always_inline]] inline float splat_floats<double>(float v) noexcept {
  return v;
}
template <class D>
FloatLanes<D> load_float_lanes(const float* p) noexcept;
template <>
[[gnu::always_inline]] inline float load_float_lanes<double>(const float* p) noexcept {
  return *p;
}
[[gnu::always_inline]] inline void store_float_lanes(float* p, float f) noexcept { *p = f; }

template <>
[[gnu::always_inline]] inline double splat<double>(double v) noexcept {
  return v;
}
template <>
[[gnu::always_inline]] inline double load_floats<double>(const float* p) noexcept {
  return static_cast<double>(*p);
}
[[gnu::always_inline]] inline float to_floats(double a) noexcept { return static_cast<float>(a); }
template <>
[[gnu::always_inline]] inline double from_floats<double>(float f) noexcept {
  return static_cast<double>(f);
}
[[gnu::always_inline]] inline void store_floats(float* p, double a) noexcept {
  *p = static_cast<float>(a);
}
[[gnu::always_inline]] inline double rounded(double a) noexcept {
  return static_cast<double>(static_cast<float>(a));
}
[[gnu::always_inline]] inline double lane_abs(double a) noexcept { return std::fabs(a); }
[[gnu::always_inline]] inline bool lane_greater(double a, double b) noexcept { return a > b; }
[[gnu::always_inline]] inline bool lane_less(double a, double b) noexcept { return a < b; }
[[gnu::always_inline]] inline double lane_select(bool m, double a, double b) noexcept {
  return m ? a : b;
}
[[gnu::always_inline]] inline bool lane_greater(float a, float b) noexcept { return a > b; }
[[gnu::always_inline]] inline bool lane_less(float a, float b) noexcept { return a < b; }
[[gnu::always_inline]] inline float lane_select(bool m, float a, float b) noexcept {
  return m ? a : b;
}
[[gnu::always_inline]] inline bool lane_and(bool m, bool n) noexcept { return m && n; }
[[gnu::always_inline]] inline bool lane_and_not(bool m, bool n) noexcept { return m && !n; }
[[gnu::always_inline]] inline bool any_lane(bool m) noexcept { return m; }
[[gnu::always_inline]] inline bool all_lanes(bool m) noexcept { return m; }

#if QUADRATURE_SIMD_X86

// ---------------------------------------------------------------------------
// Four float lanes (SSE2; inlined into AVX2 code they take its encoding)

[[gnu::always_inline]] inline __m128 lane_greater(__m128 a, __m128 b) noexcept {
  return _mm_cmpgt_ps(a, b);
}
[[gnu::always_inline]] inline __m128 lane_less(__m128 a, __m128 b) noexcept {
  return _mm_cmplt_ps(a, b);
}
[[gnu::always_inline]] inline __m128 lane_and(__m128 m, __m128 n) noexcept {
  return _mm_and_ps(m, n);
}
[[gnu::always_inline]] inline __m128 lane_and_not(__m128 m, __m128 n) noexcept {
  return _mm_andnot_ps(n, m);
}
[[gnu::always_inline]] inline __m128 lane_select(__m128 m, __m128 a, __m128 b) noexcept {
  return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}
[[gnu::always_inline]] inline void store_float_lanes(float* p, __m128 f) noexcept {
  _mm_storeu_ps(p, f);
}
[[gnu::always_inline]] inline bool any_lane(__m128 m) noexcept { return _mm_movemask_ps(m) != 0; }
[[gnu::always_inline]] inline bool all_lanes(__m128 m) noexcept {
  return _mm_movemask_ps(m) == 0xF;
}

// ---------------------------------------------------------------------------
// Eight float lanes (AVX), the float lanes of the AVX-512 path

struct FloatLanes8 {
#if QUADRATURE_LANES_IN_REGISTERS
  __m256 v;
#else
  float m[8];
#endif
};
QUADRATURE_TARGET_AVX2 inline __m256 reg(const FloatLanes8& a) noexcept {
#if QUADRATURE_LANES_IN_REGISTERS
  return a.v;
#else
  return _mm256_loadu_ps(a.m);
#endif
}
QUADRATURE_TARGET_AVX2 inline FloatLanes8 float_lanes8(__m256 v) noexcept {
#if QUADRATURE_LANES_IN_REGISTERS
  return {v};
#else
  FloatLanes8 a;
  _mm256_storeu_ps(a.m, v);
  return a;
#endif
}
QUADRATURE_TARGET_AVX2 inline FloatLanes8 lane_greater(FloatLanes8 a, FloatLanes8 b) noexcept {
  return float_lanes8(_mm256_cmp_ps(reg(a), reg(b), _CMP_GT_OQ));
}
QUADRATURE_TARGET_AVX2 inline FloatLanes8 lane_less(FloatLanes8 a, FloatLanes8 b) noexcept {
  return float_lanes8(_mm256_cmp_ps(reg(a), reg(b), _CMP_LT_OQ));
}
QUADRATURE_TARGET_AVX2 inline FloatLanes8 lane_and(FloatLanes8 m, FloatLanes8 n) noexcept {
  return float_lanes8(_mm256_and_ps(reg(m), reg(n)));
}
QUADRATURE_TARGET_AVX2 inline FloatLanes8 lane_and_not(FloatLanes8 m, FloatLanes8 n) noexcept {
  return float_lanes8(_mm256_andnot_ps(reg(n), reg(m)));
}
QUADRATURE_TARGET_AVX2 inline FloatLanes8 lane_select(FloatLanes8 m, FloatLanes8 a,
                                                      FloatLanes8 b) noexcept {
  return float_lanes8(_mm256_blendv_ps(reg(b), reg(a), reg(m)));
}
QUADRATURE_TARGET_AVX2 inline void store_float_lanes(float* p, FloatLanes8 f) noexcept {
  _mm256_storeu_ps(p, reg(f));
}
QUADRATURE_TARGET_AVX2 inline bool any_lane(FloatLanes8 m) noexcept {
  return _mm256_movemask_ps(reg(m)) != 0;
}
QUADRATURE_TARGET_AVX2 inline bool all_lanes(FloatLanes8 m) noexcept {
  return _mm256_movemask_ps(reg(m)) == 0xFF;
}

// ---------------------------------------------------------------------------
// SSE2: four lanes in two registers (so that a formula's float stages fill
// one four-float register, as the AVX2 lanes do)

struct DoubleLanesSse2 {
  static constexpr std::size_t width = 4;
  __m128d lo, hi;
};
template <>
struct FloatLanesOf<DoubleLanesSse2> {
  using type = __m128;
};

#define QUADRATURE_SSE2_BINARY(op, intrinsic)                                             \
  [[gnu::always_inline]] inline DoubleLanesSse2 operator op(DoubleLanesSse2 a,            \
                                                            DoubleLanesSse2 b) noexcept { \
    return {intrinsic(a.lo, b.lo), intrinsic(a.hi, b.hi)};                                \
  }
QUADRATURE_SSE2_BINARY(+, _mm_add_pd)
QUADRATURE_SSE2_BINARY(-, _mm_sub_pd)
QUADRATURE_SSE2_BINARY(*, _mm_mul_pd)
QUADRATURE_SSE2_BINARY(/, _mm_div_pd)
#undef QUADRATURE_SSE2_BINARY

[[gnu::always_inline]] inline DoubleLanesSse2 operator-(DoubleLanesSse2 a) noexcept {
  const __m128d sign = _mm_set1_pd(-0.0);
  return {_mm_xor_pd(a.lo, sign), _mm_xor_pd(a.hi, sign)};
}
template <>
[[gnu::always_inline]] inline DoubleLanesSse2 splat<DoubleLanesSse2>(double v) noexcept {
  return {_mm_set1_pd(v), _mm_set1_pd(v)};
}
template <>
[[gnu::always_inline]] inline DoubleLanesSse2 load_floats<DoubleLanesSse2>(
    const float* p) noexcept {
  const __m128 f = _mm_loadu_ps(p);
  return {_mm_cvtps_pd(f), _mm_cvtps_pd(_mm_movehl_ps(f, f))};
}
/// The four lanes rounded to float, in one register.
[[gnu::always_inline]] inline __m128 to_floats(DoubleLanesSse2 a) noexcept {
  return _mm_movelh_ps(_mm_cvtpd_ps(a.lo), _mm_cvtpd_ps(a.hi));
}
template <>
[[gnu::always_inline]] inline __m128 splat_floats<DoubleLanesSse2>(float v) noexcept {
  return _mm_set1_ps(v);
}
template <>
[[gnu::always_inline]] inline __m128 load_float_lanes<DoubleLanesSse2>(const float* p) noexcept {
  return _mm_loadu_ps(p);
}
template <>
[[gnu::always_inline]] inline DoubleLanesSse2 from_floats<DoubleLanesSse2>(__m128 f) noexcept {
  return {_mm_cvtps_pd(f), _mm_cvtps_pd(_mm_movehl_ps(f, f))};
}
[[gnu::always_inline]] inline void store_floats(float* p, DoubleLanesSse2 a) noexcept {
  _mm_storeu_ps(p, to_floats(a));
}
[[gnu::always_inline]] inline DoubleLanesSse2 rounded(DoubleLanesSse2 a) noexcept {
  return {_mm_cvtps_pd(_mm_cvtpd_ps(a.lo)), _mm_cvtps_pd(_mm_cvtpd_ps(a.hi))};
}
[[gnu::always_inline]] inline DoubleLanesSse2 lane_abs(DoubleLanesSse2 a) noexcept {
  const __m128d sign = _mm_set1_pd(-0.0);
  return {_mm_andnot_pd(sign, a.lo), _mm_andnot_pd(sign, a.hi)};
}
[[gnu::always_inline]] inline DoubleLanesSse2 lane_greater(DoubleLanesSse2 a,
                                                           DoubleLanesSse2 b) noexcept {
  return {_mm_cmpgt_pd(a.lo, b.lo), _mm_cmpgt_pd(a.hi, b.hi)};
}
[[gnu::always_inline]] inline DoubleLanesSse2 lane_less(DoubleLanesSse2 a,
                                                        DoubleLanesSse2 b) noexcept {
  return {_mm_cmplt_pd(a.lo, b.lo), _mm_cmplt_pd(a.hi, b.hi)};
}
[[gnu::always_inline]] inline DoubleLanesSse2 lane_and(DoubleLanesSse2 m,
                                                       DoubleLanesSse2 n) noexcept {
  return {_mm_and_pd(m.lo, n.lo), _mm_and_pd(m.hi, n.hi)};
}
[[gnu::always_inline]] inline DoubleLanesSse2 lane_and_not(DoubleLanesSse2 m,
                                                           DoubleLanesSse2 n) noexcept {
  return {_mm_andnot_pd(n.lo, m.lo), _mm_andnot_pd(n.hi, m.hi)};
}
[[gnu::always_inline]] inline DoubleLanesSse2 lane_select(DoubleLanesSse2 m, DoubleLanesSse2 a,
                                                          DoubleLanesSse2 b) noexcept {
  return {_mm_or_pd(_mm_and_pd(m.lo, a.lo), _mm_andnot_pd(m.lo, b.lo)),
          _mm_or_pd(_mm_and_pd(m.hi, a.hi), _mm_andnot_pd(m.hi, b.hi))};
}
[[gnu::always_inline]] inline bool any_lane(DoubleLanesSse2 m) noexcept {
  return _mm_movemask_pd(_mm_or_pd(m.lo, m.hi)) != 0;
}
[[gnu::always_inline]] inline bool all_lanes(DoubleLanesSse2 m) noexcept {
  return _mm_movemask_pd(_mm_and_pd(m.lo, m.hi)) == 3;
}

// ---------------------------------------------------------------------------
// AVX2: four lanes

struct DoubleLanesAvx2 {
  static constexpr std::size_t width = 4;
#if QUADRATURE_LANES_IN_REGISTERS
  __m256d v;
#else
  double m[4];
#endif
};
QUADRATURE_TARGET_AVX2 inline __m256d reg(const DoubleLanesAvx2& a) noexcept {
#if QUADRATURE_LANES_IN_REGISTERS
  return a.v;
#else
  return _mm256_loadu_pd(a.m);
#endif
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lanes_avx2(__m256d v) noexcept {
#if QUADRATURE_LANES_IN_REGISTERS
  return {v};
#else
  DoubleLanesAvx2 a;
  _mm256_storeu_pd(a.m, v);
  return a;
#endif
}
template <>
struct FloatLanesOf<DoubleLanesAvx2> {
  using type = __m128;
};

#define QUADRATURE_AVX2_BINARY(op, intrinsic)                                             \
  QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 operator op(DoubleLanesAvx2 a,            \
                                                            DoubleLanesAvx2 b) noexcept { \
    return lanes_avx2(intrinsic(reg(a), reg(b)));                                         \
  }
QUADRATURE_AVX2_BINARY(+, _mm256_add_pd)
QUADRATURE_AVX2_BINARY(-, _mm256_sub_pd)
QUADRATURE_AVX2_BINARY(*, _mm256_mul_pd)
QUADRATURE_AVX2_BINARY(/, _mm256_div_pd)
#undef QUADRATURE_AVX2_BINARY

QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lane_and(DoubleLanesAvx2 m,
                                                       DoubleLanesAvx2 n) noexcept {
  return lanes_avx2(_mm256_and_pd(reg(m), reg(n)));
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lane_and_not(DoubleLanesAvx2 m,
                                                           DoubleLanesAvx2 n) noexcept {
  return lanes_avx2(_mm256_andnot_pd(reg(n), reg(m)));
}

QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 operator-(DoubleLanesAvx2 a) noexcept {
  return lanes_avx2(_mm256_xor_pd(reg(a), _mm256_set1_pd(-0.0)));
}
template <>
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 splat<DoubleLanesAvx2>(double v) noexcept {
  return lanes_avx2(_mm256_set1_pd(v));
}
template <>
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 load_floats<DoubleLanesAvx2>(
    const float* p) noexcept {
  return lanes_avx2(_mm256_cvtps_pd(_mm_loadu_ps(p)));
}
QUADRATURE_TARGET_AVX2 inline __m128 to_floats(DoubleLanesAvx2 a) noexcept {
  return _mm256_cvtpd_ps(reg(a));
}
template <>
QUADRATURE_TARGET_AVX2 inline __m128 splat_floats<DoubleLanesAvx2>(float v) noexcept {
  return _mm_set1_ps(v);
}
template <>
QUADRATURE_TARGET_AVX2 inline __m128 load_float_lanes<DoubleLanesAvx2>(const float* p) noexcept {
  return _mm_loadu_ps(p);
}
template <>
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 from_floats<DoubleLanesAvx2>(__m128 f) noexcept {
  return lanes_avx2(_mm256_cvtps_pd(f));
}
QUADRATURE_TARGET_AVX2 inline void store_floats(float* p, DoubleLanesAvx2 a) noexcept {
  _mm_storeu_ps(p, _mm256_cvtpd_ps(reg(a)));
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 rounded(DoubleLanesAvx2 a) noexcept {
  return lanes_avx2(_mm256_cvtps_pd(_mm256_cvtpd_ps(reg(a))));
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lane_abs(DoubleLanesAvx2 a) noexcept {
  return lanes_avx2(_mm256_andnot_pd(_mm256_set1_pd(-0.0), reg(a)));
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lane_greater(DoubleLanesAvx2 a,
                                                           DoubleLanesAvx2 b) noexcept {
  return lanes_avx2(_mm256_cmp_pd(reg(a), reg(b), _CMP_GT_OQ));
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lane_less(DoubleLanesAvx2 a,
                                                        DoubleLanesAvx2 b) noexcept {
  return lanes_avx2(_mm256_cmp_pd(reg(a), reg(b), _CMP_LT_OQ));
}
QUADRATURE_TARGET_AVX2 inline DoubleLanesAvx2 lane_select(DoubleLanesAvx2 m, DoubleLanesAvx2 a,
                                                          DoubleLanesAvx2 b) noexcept {
  return lanes_avx2(_mm256_blendv_pd(reg(b), reg(a), reg(m)));
}
QUADRATURE_TARGET_AVX2 inline bool any_lane(DoubleLanesAvx2 m) noexcept {
  return _mm256_movemask_pd(reg(m)) != 0;
}
QUADRATURE_TARGET_AVX2 inline bool all_lanes(DoubleLanesAvx2 m) noexcept {
  return _mm256_movemask_pd(reg(m)) == 0xF;
}

// ---------------------------------------------------------------------------
// AVX-512F: eight lanes; a mask is one bit per lane

struct DoubleLanesAvx512 {
  static constexpr std::size_t width = 8;
#if QUADRATURE_LANES_IN_REGISTERS
  __m512d v;
#else
  double m[8];
#endif
};
QUADRATURE_TARGET_AVX512 inline __m512d reg(const DoubleLanesAvx512& a) noexcept {
#if QUADRATURE_LANES_IN_REGISTERS
  return a.v;
#else
  return _mm512_loadu_pd(a.m);
#endif
}
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 lanes_avx512(__m512d v) noexcept {
#if QUADRATURE_LANES_IN_REGISTERS
  return {v};
#else
  DoubleLanesAvx512 a;
  _mm512_storeu_pd(a.m, v);
  return a;
#endif
}
struct LaneMaskAvx512 {
  __mmask8 bits;
};
template <>
struct FloatLanesOf<DoubleLanesAvx512> {
  using type = FloatLanes8;
};
template <>
struct LaneMaskOf<DoubleLanesAvx512> {
  using type = LaneMaskAvx512;
};

#define QUADRATURE_AVX512_BINARY(op, intrinsic)                                                 \
  QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 operator op(DoubleLanesAvx512 a,            \
                                                                DoubleLanesAvx512 b) noexcept { \
    return lanes_avx512(intrinsic(reg(a), reg(b)));                                             \
  }
QUADRATURE_AVX512_BINARY(+, _mm512_add_pd)
QUADRATURE_AVX512_BINARY(-, _mm512_sub_pd)
QUADRATURE_AVX512_BINARY(*, _mm512_mul_pd)
QUADRATURE_AVX512_BINARY(/, _mm512_div_pd)
#undef QUADRATURE_AVX512_BINARY

QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 operator-(DoubleLanesAvx512 a) noexcept {
  return lanes_avx512(_mm512_castsi512_pd(
      _mm512_xor_si512(_mm512_castpd_si512(reg(a)), _mm512_set1_epi64(INT64_MIN))));
}
QUADRATURE_TARGET_AVX512 inline LaneMaskAvx512 lane_and(LaneMaskAvx512 m,
                                                        LaneMaskAvx512 n) noexcept {
  return {static_cast<__mmask8>(m.bits & n.bits)};
}
QUADRATURE_TARGET_AVX512 inline LaneMaskAvx512 lane_and_not(LaneMaskAvx512 m,
                                                            LaneMaskAvx512 n) noexcept {
  return {static_cast<__mmask8>(m.bits & ~n.bits)};
}
template <>
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 splat<DoubleLanesAvx512>(double v) noexcept {
  return lanes_avx512(_mm512_set1_pd(v));
}
template <>
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 load_floats<DoubleLanesAvx512>(
    const float* p) noexcept {
  return lanes_avx512(_mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)));
}
QUADRATURE_TARGET_AVX512 inline FloatLanes8 to_floats(DoubleLanesAvx512 a) noexcept {
  return float_lanes8(_mm512_maskz_cvtpd_ps(0xFF, reg(a)));
}
template <>
QUADRATURE_TARGET_AVX512 inline FloatLanes8 splat_floats<DoubleLanesAvx512>(float v) noexcept {
  return float_lanes8(_mm256_set1_ps(v));
}
template <>
QUADRATURE_TARGET_AVX512 inline FloatLanes8 load_float_lanes<DoubleLanesAvx512>(
    const float* p) noexcept {
  return float_lanes8(_mm256_loadu_ps(p));
}
template <>
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 from_floats<DoubleLanesAvx512>(
    FloatLanes8 f) noexcept {
  return lanes_avx512(_mm512_maskz_cvtps_pd(0xFF, reg(f)));
}
QUADRATURE_TARGET_AVX512 inline void store_floats(float* p, DoubleLanesAvx512 a) noexcept {
  _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(0xFF, reg(a)));
}
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 rounded(DoubleLanesAvx512 a) noexcept {
  return lanes_avx512(_mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, reg(a))));
}
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 lane_abs(DoubleLanesAvx512 a) noexcept {
  return lanes_avx512(_mm512_castsi512_pd(
      _mm512_and_si512(_mm512_castpd_si512(reg(a)), _mm512_set1_epi64(INT64_MAX))));
}
QUADRATURE_TARGET_AVX512 inline LaneMaskAvx512 lane_greater(DoubleLanesAvx512 a,
                                                            DoubleLanesAvx512 b) noexcept {
  return {_mm512_cmp_pd_mask(reg(a), reg(b), _CMP_GT_OQ)};
}
QUADRATURE_TARGET_AVX512 inline LaneMaskAvx512 lane_less(DoubleLanesAvx512 a,
                                                         DoubleLanesAvx512 b) noexcept {
  return {_mm512_cmp_pd_mask(reg(a), reg(b), _CMP_LT_OQ)};
}
QUADRATURE_TARGET_AVX512 inline DoubleLanesAvx512 lane_select(LaneMaskAvx512 m, DoubleLanesAvx512 a,
                                                              DoubleLanesAvx512 b) noexcept {
  return lanes_avx512(_mm512_mask_blend_pd(m.bits, reg(b), reg(a)));
}
QUADRATURE_TARGET_AVX512 inline bool any_lane(LaneMaskAvx512 m) noexcept { return m.bits != 0; }
QUADRATURE_TARGET_AVX512 inline bool all_lanes(LaneMaskAvx512 m) noexcept { return m.bits == 0xFF; }

#endif  // QUADRATURE_SIMD_X86

}  // namespace quadrature
