// quadrature::exp on four float lanes at once, for vectorised code of the
// library's users (x86-64 only):
//
//     const __m128 e = quadrature::exp4_sse2(x);   // every lane: quadrature::exp(x[lane])
//
// Every lane holds the bits of the scalar quadrature::exp, for every
// argument (a NaN gives a NaN). The lanes run the scalar function's fast
// path together (detail/exp_lanes_x86.hpp); the rare lane the fast path
// cannot decide, and every NaN argument or one above 88, is evaluated again
// by the scalar function. exp4_avx2 does the same with AVX2 and may only run
// where simd_path_available(SimdPath::avx2) holds; exp8_avx512 takes eight
// lanes with AVX-512F, where simd_path_available(SimdPath::avx512) holds.
#pragma once

#include "quadrature/elementary_functions.hpp"
#include "quadrature/simd_path.hpp"

namespace quadrature {

/// Arguments below this give +0 (in every lane and in the scalar
/// quadrature::exp); the lanes decide them with one comparison.
inline constexpr float exp4_zero_below = detail::exp_zero_below;

}  // namespace quadrature

#if QUADRATURE_SIMD_X86

#include <immintrin.h>

#include "quadrature/detail/exp_lanes_x86.hpp"

namespace quadrature {

namespace detail {

/// The lanes of y whose bits are set in `pending`, evaluated again by the
/// scalar function at the arguments x.
[[gnu::cold, gnu::noinline]] inline __m128 finish_pending_exp_lanes(__m128 x, __m128 y,
                                                                    int pending) noexcept {
  alignas(16) float xs[4];
  alignas(16) float ys[4];
  _mm_store_ps(xs, x);
  _mm_store_ps(ys, y);
  for (int lane = 0; lane < 4; ++lane)
    if ((pending >> lane & 1) != 0) ys[lane] = quadrature::exp(xs[lane]);
  return _mm_load_ps(ys);
}

/// The same for eight lanes.
[[gnu::cold, gnu::noinline]] QUADRATURE_TARGET_AVX512 inline __m256 finish_pending_exp_lanes8(
    __m256 x, __m256 y, int pending) noexcept {
  alignas(32) float xs[8];
  alignas(32) float ys[8];
  _mm256_store_ps(xs, x);
  _mm256_store_ps(ys, y);
  for (int lane = 0; lane < 8; ++lane)
    if ((pending >> lane & 1) != 0) ys[lane] = quadrature::exp(xs[lane]);
  return _mm256_load_ps(ys);
}

}  // namespace detail

/// e^x in four float lanes, with SSE2.
inline __m128 exp4_sse2(__m128 x) noexcept {
  int pending = 0;
  const __m128 y = detail::exp_lanes_sse2(x, pending);
  return pending == 0 ? y : detail::finish_pending_exp_lanes(x, y, pending);
}

/// e^x in four float lanes, with AVX2.
QUADRATURE_TARGET_AVX2 inline __m128 exp4_avx2(__m128 x) noexcept {
  int pending = 0;
  const __m128 y = detail::exp_lanes_avx2(x, pending);
  return pending == 0 ? y : detail::finish_pending_exp_lanes(x, y, pending);
}

/// e^x in eight float lanes, with AVX-512F.
QUADRATURE_TARGET_AVX512 inline __m256 exp8_avx512(__m256 x) noexcept {
  int pending = 0;
  const __m256 y = detail::exp_lanes_avx512(x, pending);
  return pending == 0 ? y : detail::finish_pending_exp_lanes8(x, y, pending);
}

}  // namespace quadrature

#endif  // QUADRATURE_SIMD_X86
