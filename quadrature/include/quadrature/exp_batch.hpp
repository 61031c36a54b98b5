// quadrature::exp over a span of floats, vectorised.
//
//     quadrature::exp_batch(x, y);                     // y[i] = quadrature::exp(x[i])
//     quadrature::exp_batch(SimdPath::sse2, x, y);     // on a chosen path
//
// Every path returns, for every x[i], the bits of the scalar quadrature::exp
// (a NaN argument gives a NaN). Four lanes at a time run the scalar
// function's fast path (detail/exp_lanes_x86.hpp); the rare lane whose
// result lies too close to a rounding boundary, and every NaN argument or
// one above 88, is evaluated again by the scalar function. Arguments below
// -104 give +0 in the vector code.
#pragma once

#include <cstddef>
#include <span>

#include "quadrature/detail/exp_lanes_x86.hpp"
#include "quadrature/elementary_functions.hpp"
#include "quadrature/simd_path.hpp"

namespace quadrature {

namespace detail {

/// Evaluates with the scalar function the lanes of x[0..4) whose bits are
/// set in `pending`, into y.
inline void finish_pending_lanes(const float* x, float* y, int pending) noexcept {
  for (int lane = 0; lane < 4; ++lane) {
    if ((pending >> lane & 1) != 0) y[lane] = quadrature::exp(x[lane]);
  }
}

inline void exp_batch_scalar(std::span<const float> x, std::span<float> y) noexcept {
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = quadrature::exp(x[i]);
}

#if QUADRATURE_SIMD_X86

/// The last n < 4 values of a span, padded with zeros to four lanes.
struct PartialLanes {
  float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float y[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

inline void exp_batch_sse2(std::span<const float> x, std::span<float> y) noexcept {
  const std::size_t n = x.size();
  std::size_t i = 0;
  int pending = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_ps(&y[i], exp_lanes_sse2(_mm_loadu_ps(&x[i]), pending));
    if (pending != 0) finish_pending_lanes(&x[i], &y[i], pending);
  }
  if (i == n) return;
  PartialLanes part;
  for (std::size_t m = i; m < n; ++m) part.x[m - i] = x[m];
  _mm_storeu_ps(part.y, exp_lanes_sse2(_mm_loadu_ps(part.x), pending));
  if (pending != 0) finish_pending_lanes(part.x, part.y, pending);
  for (std::size_t m = i; m < n; ++m) y[m] = part.y[m - i];
}

QUADRATURE_TARGET_AVX2 inline void exp_batch_avx2(std::span<const float> x, std::span<float> y) noexcept {
  const std::size_t n = x.size();
  std::size_t i = 0;
  int pending = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_ps(&y[i], exp_lanes_avx2(_mm_loadu_ps(&x[i]), pending));
    if (pending != 0) finish_pending_lanes(&x[i], &y[i], pending);
  }
  if (i == n) return;
  PartialLanes part;
  for (std::size_t m = i; m < n; ++m) part.x[m - i] = x[m];
  _mm_storeu_ps(part.y, exp_lanes_avx2(_mm_loadu_ps(part.x), pending));
  if (pending != 0) finish_pending_lanes(part.x, part.y, pending);
  for (std::size_t m = i; m < n; ++m) y[m] = part.y[m - i];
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
