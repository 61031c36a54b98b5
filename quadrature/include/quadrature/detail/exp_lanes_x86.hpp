// The fast path of quadrature::exp on four float lanes at once, for SSE2
// (two double lanes per register) and AVX2 (four), and on eight float lanes
// for AVX-512F (eight double lanes).
//
// Every lane goes through exactly the double operations of detail::exp_fast
// in the same order and without fused multiply-adds, so it holds the double
// the scalar function computes. One step takes another form with the same
// result: k = the rounded t 64/ln2 is read from the bit pattern of the
// shifted sum (its low bits hold k + 2^51), and the scaling by 2^(k div 64)
// adds (k div 64) to the exponent field of table (1 + p). That value lies in
// [0.98, 2.03] and the scaled result in [2^-152, 2^128], a normal double, so
// the addition is the exact multiplication the scalar code does.
//
// The rounding test is a cheaper one on a wider interval: the lane's result
// is the float f nearest to the double v when v (1 - 2^-48) and v (1 + 2^-48),
// computed in double (two more roundings of 2^-53 each), both round to f.
// Rounding to float is monotonic, so every value between them rounds to f
// too, and that interval contains the scalar test's v (1 +- exp_fast_error):
// whenever the lanes accept f, the scalar function's own test accepts the
// same f. The interval is twice as wide as the scalar's, so a few more
// lanes (about 50 of all 2^32 floats) go on to the scalar function.
// A lane is left pending (its bit set in `pending`) when the test cannot
// decide it, or when its argument is not a number or above
// exp_lanes_largest; the caller then evaluates it with quadrature::exp.
// Arguments below detail::exp_zero_below give +0 in the vector code (when
// all four are, at the cost of one comparison: most arguments of the
// travel-time kernel far from the arrival window are).
#pragma once

#include "quadrature/simd_path.hpp"

#if QUADRATURE_SIMD_X86

#include <immintrin.h>

#include <cstdint>

#include "quadrature/elementary_functions.hpp"

namespace quadrature::detail {

/// Largest argument the lanes evaluate themselves: e^88 < 2^128 keeps the
/// result and its upper float neighbour finite. Larger arguments (which
/// overflow from 88.72 on) are left to the scalar function.
inline constexpr float exp_lanes_largest = 88.0f;

/// The leading doubles of exp2_table, contiguous for the lane loads.
struct Exp2Leading {
  alignas(64) double value[64];
};
inline constexpr Exp2Leading exp2_leading = [] {
  Exp2Leading t{};
  for (int j = 0; j < 64; ++j) t.value[j] = exp2_table[j].hi;
  return t;
}();

/// Lanes of the argument that the vector code decides: those in
/// [exp_zero_below, exp_lanes_largest], and those below (result +0).
struct ExpLaneClasses {
  int in_range;
  int below;
};

inline ExpLaneClasses classify_exp_lanes(__m128 x) noexcept {
  const __m128 in_range = _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(exp_zero_below)),
                                     _mm_cmple_ps(x, _mm_set1_ps(exp_lanes_largest)));
  const __m128 below = _mm_cmplt_ps(x, _mm_set1_ps(exp_zero_below));
  return {_mm_movemask_ps(in_range), _mm_movemask_ps(below)};
}

/// The argument clamped into the range the lanes evaluate (a NaN becomes
/// the lower end), so that no lane's arithmetic leaves the finite doubles.
inline __m128 clamp_exp_argument(__m128 x) noexcept {
  return _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(exp_zero_below)),
                    _mm_set1_ps(exp_lanes_largest));
}

// ---------------------------------------------------------------------------
// SSE2

/// exp_fast on two double lanes.
inline __m128d exp_fast_sse2(__m128d t) noexcept {
  const __m128d shifter = _mm_set1_pd(rounding_shifter);
  const __m128d shifted = _mm_add_pd(_mm_mul_pd(t, _mm_set1_pd(inv_exp_step)), shifter);
  const __m128d kd = _mm_sub_pd(shifted, shifter);
  const __m128i k_bits = _mm_castpd_si128(shifted);
  const __m128d r = _mm_sub_pd(_mm_sub_pd(t, _mm_mul_pd(kd, _mm_set1_pd(exp_step_hi))),
                               _mm_mul_pd(kd, _mm_set1_pd(exp_step_mid)));
  __m128d q = _mm_add_pd(_mm_set1_pd(exp_taylor[4].hi), _mm_mul_pd(r, _mm_set1_pd(exp_taylor[5].hi)));
  q = _mm_add_pd(_mm_set1_pd(exp_taylor[3].hi), _mm_mul_pd(r, q));
  q = _mm_add_pd(_mm_set1_pd(exp_taylor[2].hi), _mm_mul_pd(r, q));
  const __m128d p = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r), q));
  const auto j0 = static_cast<unsigned>(_mm_cvtsi128_si64(k_bits)) & 63u;
  const auto j1 = static_cast<unsigned>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(k_bits, k_bits))) & 63u;
  const __m128d table = _mm_set_pd(exp2_leading.value[j1], exp2_leading.value[j0]);
  const __m128d m = _mm_add_pd(table, _mm_mul_pd(table, p));
  const __m128i scale = _mm_slli_epi64(_mm_srli_epi64(k_bits, 6), 52);
  return _mm_castsi128_pd(_mm_add_epi64(_mm_castpd_si128(m), scale));
}

/// Relative half-width of the lanes' rounding test (see the head).
inline constexpr double exp_lanes_margin = 0x1p-48;
static_assert(exp_lanes_margin >= 2.0 * exp_fast_error);

/// Bits (one per double lane) of the lanes of v decided by the rounding test;
/// f holds the floats of v in its low two lanes.
inline int decided_lanes_sse2(__m128d v, __m128 f) noexcept {
  const __m128d margin = _mm_mul_pd(v, _mm_set1_pd(exp_lanes_margin));
  const __m128i low = _mm_castps_si128(_mm_cvtpd_ps(_mm_sub_pd(v, margin)));
  const __m128i high = _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(v, margin)));
  const __m128i fi = _mm_castps_si128(f);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(low, fi), _mm_cmpeq_epi32(high, fi));
  return _mm_movemask_ps(_mm_castsi128_ps(same)) & 0x3;
}

/// e^x on four float lanes; see the head of this file for `pending`.
inline __m128 exp_lanes_sse2(__m128 x, int& pending) noexcept {
  const ExpLaneClasses classes = classify_exp_lanes(x);
  pending = 0;
  if (classes.below == 0xF) return _mm_setzero_ps();
  const __m128 xc = clamp_exp_argument(x);
  const __m128d v0 = exp_fast_sse2(_mm_cvtps_pd(xc));
  const __m128d v1 = exp_fast_sse2(_mm_cvtps_pd(_mm_movehl_ps(xc, xc)));
  const __m128 f0 = _mm_cvtpd_ps(v0);
  const __m128 f1 = _mm_cvtpd_ps(v1);
  const int decided0 = decided_lanes_sse2(v0, f0);
  const int decided1 = decided_lanes_sse2(v1, f1);
  const int decided = (decided0 | decided1 << 2) & classes.in_range;
  pending = ~(decided | classes.below) & 0xF;
  const __m128 f = _mm_movelh_ps(f0, f1);
  return _mm_andnot_ps(_mm_cmplt_ps(x, _mm_set1_ps(exp_zero_below)), f);
}

// ---------------------------------------------------------------------------
// AVX2 (no FMA: the target enables AVX2 alone)

/// exp_fast on four double lanes. (Four loads of the table measured a little
/// faster than a gather.)
QUADRATURE_TARGET_AVX2 inline __m256d exp_fast_avx2(__m256d t) noexcept {
  const __m256d shifter = _mm256_set1_pd(rounding_shifter);
  const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(t, _mm256_set1_pd(inv_exp_step)), shifter);
  const __m256d kd = _mm256_sub_pd(shifted, shifter);
  const __m256i k_bits = _mm256_castpd_si256(shifted);
  const __m256d r = _mm256_sub_pd(_mm256_sub_pd(t, _mm256_mul_pd(kd, _mm256_set1_pd(exp_step_hi))),
                                  _mm256_mul_pd(kd, _mm256_set1_pd(exp_step_mid)));
  __m256d q = _mm256_add_pd(_mm256_set1_pd(exp_taylor[4].hi),
                            _mm256_mul_pd(r, _mm256_set1_pd(exp_taylor[5].hi)));
  q = _mm256_add_pd(_mm256_set1_pd(exp_taylor[3].hi), _mm256_mul_pd(r, q));
  q = _mm256_add_pd(_mm256_set1_pd(exp_taylor[2].hi), _mm256_mul_pd(r, q));
  const __m256d p = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r), q));
  alignas(32) std::int64_t j[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(j), _mm256_and_si256(k_bits, _mm256_set1_epi64x(63)));
  const __m256d table = _mm256_set_pd(exp2_leading.value[j[3]], exp2_leading.value[j[2]],
                                      exp2_leading.value[j[1]], exp2_leading.value[j[0]]);
  const __m256d m = _mm256_add_pd(table, _mm256_mul_pd(table, p));
  const __m256i scale = _mm256_slli_epi64(_mm256_srli_epi64(k_bits, 6), 52);
  return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(m), scale));
}

/// e^x on four float lanes; see the head of this file for `pending`.
QUADRATURE_TARGET_AVX2 inline __m128 exp_lanes_avx2(__m128 x, int& pending) noexcept {
  const ExpLaneClasses classes = classify_exp_lanes(x);
  pending = 0;
  if (classes.below == 0xF) return _mm_setzero_ps();
  const __m256d v = exp_fast_avx2(_mm256_cvtps_pd(clamp_exp_argument(x)));
  const __m128 f = _mm256_cvtpd_ps(v);
  const __m256d margin = _mm256_mul_pd(v, _mm256_set1_pd(exp_lanes_margin));
  const __m128i low = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_sub_pd(v, margin)));
  const __m128i high = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(v, margin)));
  const __m128i fi = _mm_castps_si128(f);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(low, fi), _mm_cmpeq_epi32(high, fi));
  const int decided = _mm_movemask_ps(_mm_castsi128_ps(same)) & classes.in_range;
  pending = ~(decided | classes.below) & 0xF;
  return _mm_andnot_ps(_mm_cmplt_ps(x, _mm_set1_ps(exp_zero_below)), f);
}

// ---------------------------------------------------------------------------
// AVX-512F (no fused multiply-add here either: every operation is the
// scalar path's own; the masked forms of the conversions and shifts, with a
// full mask, avoid GCC 12's false report of an uninitialised register)

/// exp_fast on eight double lanes; the table is read by permutes.
QUADRATURE_TARGET_AVX512 inline __m512d exp_fast_avx512(__m512d t) noexcept {
  const __m512d shifter = _mm512_set1_pd(rounding_shifter);
  const __m512d shifted = _mm512_add_pd(_mm512_mul_pd(t, _mm512_set1_pd(inv_exp_step)), shifter);
  const __m512d kd = _mm512_sub_pd(shifted, shifter);
  const __m512i k_bits = _mm512_castpd_si512(shifted);
  const __m512d r = _mm512_sub_pd(_mm512_sub_pd(t, _mm512_mul_pd(kd, _mm512_set1_pd(exp_step_hi))),
                                  _mm512_mul_pd(kd, _mm512_set1_pd(exp_step_mid)));
  __m512d q = _mm512_add_pd(_mm512_set1_pd(exp_taylor[4].hi),
                            _mm512_mul_pd(r, _mm512_set1_pd(exp_taylor[5].hi)));
  q = _mm512_add_pd(_mm512_set1_pd(exp_taylor[3].hi), _mm512_mul_pd(r, q));
  q = _mm512_add_pd(_mm512_set1_pd(exp_taylor[2].hi), _mm512_mul_pd(r, q));
  const __m512d p = _mm512_add_pd(r, _mm512_mul_pd(_mm512_mul_pd(r, r), q));
  const __m512i j = _mm512_and_si512(k_bits, _mm512_set1_epi64(63));
  // The 64 table entries are eight registers: four two-register permutes
  // pick the entry within each sixteen (index bits 0 to 3), two selections
  // by bits 4 and 5 the sixteen. (Measured 4 to 6 % faster than a gather.)
  const double* e = exp2_leading.value;
  const __m512d p0 = _mm512_permutex2var_pd(_mm512_load_pd(e), j, _mm512_load_pd(e + 8));
  const __m512d p1 = _mm512_permutex2var_pd(_mm512_load_pd(e + 16), j, _mm512_load_pd(e + 24));
  const __m512d p2 = _mm512_permutex2var_pd(_mm512_load_pd(e + 32), j, _mm512_load_pd(e + 40));
  const __m512d p3 = _mm512_permutex2var_pd(_mm512_load_pd(e + 48), j, _mm512_load_pd(e + 56));
  const __mmask8 bit4 = _mm512_test_epi64_mask(j, _mm512_set1_epi64(16));
  const __mmask8 bit5 = _mm512_test_epi64_mask(j, _mm512_set1_epi64(32));
  const __m512d table = _mm512_mask_blend_pd(bit5, _mm512_mask_blend_pd(bit4, p0, p1),
                                             _mm512_mask_blend_pd(bit4, p2, p3));
  const __m512d m = _mm512_add_pd(table, _mm512_mul_pd(table, p));
  const __m512i scale = _mm512_maskz_slli_epi64(0xFF, _mm512_maskz_srli_epi64(0xFF, k_bits, 6), 52);
  return _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(m), scale));
}

/// e^x on eight float lanes; see the head of this file for `pending` (one
/// bit per lane).
QUADRATURE_TARGET_AVX512 inline __m256 exp_lanes_avx512(__m256 x, int& pending) noexcept {
  const __m256 lowest = _mm256_set1_ps(exp_zero_below);
  const __m256 largest = _mm256_set1_ps(exp_lanes_largest);
  const int below = _mm256_movemask_ps(_mm256_cmp_ps(x, lowest, _CMP_LT_OQ));
  pending = 0;
  if (below == 0xFF) return _mm256_setzero_ps();
  const int in_range = _mm256_movemask_ps(
      _mm256_and_ps(_mm256_cmp_ps(x, lowest, _CMP_GE_OQ), _mm256_cmp_ps(x, largest, _CMP_LE_OQ)));
  // Clamped into the evaluated range, a NaN to the lower end (max and min
  // return their second operand when the first is a NaN).
  const __m256 xc = _mm256_min_ps(_mm256_max_ps(x, lowest), largest);
  const __m512d v = exp_fast_avx512(_mm512_maskz_cvtps_pd(0xFF, xc));
  const __m256 f = _mm512_maskz_cvtpd_ps(0xFF, v);
  const __m512d margin = _mm512_mul_pd(v, _mm512_set1_pd(exp_lanes_margin));
  const __m256i low = _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xFF, _mm512_sub_pd(v, margin)));
  const __m256i high = _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(v, margin)));
  const __m256i fi = _mm256_castps_si256(f);
  const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(low, fi), _mm256_cmpeq_epi32(high, fi));
  const int decided = _mm256_movemask_ps(_mm256_castsi256_ps(same)) & in_range;
  pending = ~(decided | below) & 0xFF;
  return _mm256_andnot_ps(_mm256_cmp_ps(x, lowest, _CMP_LT_OQ), f);
}

}  // namespace quadrature::detail

#endif  // QUADRATURE_SIMD_X86
