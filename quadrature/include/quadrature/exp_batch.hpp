// quadrature::exp over a span of floats, vectorised.
//
//     quadrature::exp_batch(x, y);                     // y[i] = quadrature::exp(x[i])
//     quadrature::exp_batch(SimdPath::sse2, x, y);     // on a chosen path
//
// Every path returns, for every x[i], the bits of the scalar quadrature::exp
// (a NaN argument gives a NaN), four lanes at a time (eight on AVX-512;
// exp_lanes.hpp).
#pragma once

#include <cstddef>
#include <span>

#include "quadrature/elementary_functions.hpp"
#include "quadrature/exp_lanes.hpp"
#include "quadrature/lane_loop.hpp"
#include "quadrature/simd_path.hpp"

namespace quadrature {

namespace detail {

inline void exp_batch_scalar(std::span<const float> x, std::span<float> y) noexcept {
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = quadrature::exp(x[i]);
}

#if QUADRATURE_SIMD_X86

inline void exp_batch_sse2(std::span<const float> x, std::span<float> y) noexcept {
  for_each_lane_group<4>(
      x, y, [](const float* xs, float* ys) { _mm_storeu_ps(ys, exp4_sse2(_mm_loadu_ps(xs))); });
}

QUADRATURE_TARGET_AVX2 inline void exp_batch_avx2(std::span<const float> x,
                                                  std::span<float> y) noexcept {
  for_each_lane_group<4>(x, y, [](const float* xs, float* ys) QUADRATURE_TARGET_AVX2 {
    _mm_storeu_ps(ys, exp4_avx2(_mm_loadu_ps(xs)));
  });
}

QUADRATURE_TARGET_AVX512 inline void exp_batch_avx512(std::span<const float> x,
                                                      std::span<float> y) noexcept {
  for_each_lane_group<8>(x, y, [](const float* xs, float* ys) QUADRATURE_TARGET_AVX512 {
    _mm256_storeu_ps(ys, exp8_avx512(_mm256_loadu_ps(xs)));
  });
}

#endif  // QUADRATURE_SIMD_X86

}  // namespace detail

/// y[i] = quadrature::exp(x[i]) for every i < x.size() (y at least as long),
/// on `path`, which must be available (simd_path_available).
inline void exp_batch(SimdPath path, std::span<const float> x, std::span<float> y) noexcept {
#if QUADRATURE_SIMD_X86
  switch (path) {
    case SimdPath::sse2:
      detail::exp_batch_sse2(x, y);
      return;
    case SimdPath::avx2:
      detail::exp_batch_avx2(x, y);
      return;
    case SimdPath::avx512:
      detail::exp_batch_avx512(x, y);
      return;
    case SimdPath::scalar:
      break;
  }
#else
  (void)path;
#endif
  detail::exp_batch_scalar(x, y);
}

/// y[i] = quadrature::exp(x[i]) on the widest path of this processor.
inline void exp_batch(std::span<const float> x, std::span<float> y) noexcept {
  exp_batch(widest_simd_path(), x, y);
}

}  // namespace quadrature
