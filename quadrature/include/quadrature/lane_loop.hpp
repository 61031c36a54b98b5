// A float function evaluated over a span a group of lanes at a time.
//
//     quadrature::for_each_lane_group<4>(x, y, [](const float* x4, float* y4) {
//       _mm_storeu_ps(y4, my_function_lanes(_mm_loadu_ps(x4)));
//     });
//
// `group` computes y[0 .. Lanes) from x[0 .. Lanes) (unaligned pointers). The
// spans are walked in whole groups; the last, partial group is copied into a
// buffer padded with `pad` (the group must accept that value; 0 by default),
// computed as a whole, and only its first values are copied back, so that
// `group` never reads or writes past the spans. y must be at least as long
// as x.
//
// The loop is inlined into its caller, so that a caller compiled for a wider
// instruction set runs it with that set. A group that uses the wider set
// carries the target too, so that it is inlined there as well:
//
//     QUADRATURE_TARGET_AVX2 void f_avx2(std::span<const float> x, std::span<float> y) {
//       const auto group = [](const float* x4, float* y4) QUADRATURE_TARGET_AVX2 { ... };
//       quadrature::for_each_lane_group<4>(x, y, group);
//     }
#pragma once

#include <cstddef>
#include <span>

namespace quadrature {

template <std::size_t Lanes, class Group>
[[gnu::always_inline]] inline void for_each_lane_group(std::span<const float> x, std::span<float> y,
                                                       Group&& group, float pad = 0.0f) {
  static_assert(Lanes >= 1);
  const std::size_t n = x.size();
  std::size_t i = 0;
  for (; i + Lanes <= n; i += Lanes) group(&x[i], &y[i]);
  if (i == n) return;
  float xs[Lanes];
  float ys[Lanes];
  for (std::size_t m = 0; m < Lanes; ++m) xs[m] = i + m < n ? x[i + m] : pad;
  group(static_cast<const float*>(xs), static_cast<float*>(ys));
  for (std::size_t m = i; m < n; ++m) y[m] = ys[m - i];
}

}  // namespace quadrature
