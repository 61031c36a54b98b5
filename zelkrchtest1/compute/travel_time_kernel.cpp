#include "zelkrchtest1/compute/travel_time_kernel.hpp"

#include <cstddef>

#include "quadrature/double_lanes.hpp"
#include "quadrature/exp_lanes.hpp"
#include "quadrature/lane_loop.hpp"

namespace zelkrchtest1 {

namespace {

void kernel_batch_scalar(const KernelContext& c, std::span<const float> t,
                         std::span<float> f) noexcept {
  for (std::size_t i = 0; i < t.size(); ++i) f[i] = travel_time_kernel(c, t[i]);
}

#if QUADRATURE_SIMD_X86

// The vector paths run travel_time_formula on lanes of doubles; the two float
// steps run on the float register of the same lanes. q = 0.5 / sqrt(spread)
// is divided in float there: the scalar kernel divides in double and rounds
// the quotient to float, which for a quotient of two floats is the float
// quotient itself (a double has more than 2 x 24 + 2 bits, so the second
// rounding never meets a float midpoint), and the float division takes half
// the time of the double one.

struct Sse2Ops {
  static __m128 half_over_root(__m128 spread) noexcept {
    return _mm_div_ps(_mm_set1_ps(0.5f), _mm_sqrt_ps(spread));
  }
  static __m128 exp(__m128 x) noexcept { return quadrature::exp4_sse2(x); }
};

struct Avx2Ops {
  QUADRATURE_TARGET_AVX2 static __m128 half_over_root(__m128 spread) noexcept {
    return _mm_div_ps(_mm_set1_ps(0.5f), _mm_sqrt_ps(spread));
  }
  QUADRATURE_TARGET_AVX2 static __m128 exp(__m128 x) noexcept { return quadrature::exp4_avx2(x); }
};

struct Avx512Ops {
  using F = quadrature::FloatLanes8;
  QUADRATURE_TARGET_AVX512 static F half_over_root(F spread) noexcept {
    return quadrature::float_lanes8(
        _mm256_div_ps(_mm256_set1_ps(0.5f), _mm256_sqrt_ps(quadrature::reg(spread))));
  }
  QUADRATURE_TARGET_AVX512 static F exp(F x) noexcept {
    return quadrature::float_lanes8(quadrature::exp8_avx512(quadrature::reg(x)));
  }
};

// Spans go through the lanes in groups of four (eight); a last, partial
// group is padded with t = 0, a time the kernel maps to 0.

template <class D, class Ops>
void kernel_span(const KernelContext& c, std::span<const float> t, std::span<float> f) noexcept {
  const KernelLanes<D> k = kernel_lanes<D>(c);
  quadrature::for_each_lane_group<quadrature::lane_width<D>>(
      t, f, [&k](const float* ts, float* fs) {
        quadrature::FloatLanes<D> value;
        travel_time_formula(k, quadrature::load_float_lanes<D>(ts), Ops{}, value);
        quadrature::store_float_lanes(fs, value);
      });
}

[[gnu::flatten]] void kernel_batch_sse2(const KernelContext& c, std::span<const float> t,
                                        std::span<float> f) noexcept {
  kernel_span<quadrature::DoubleLanesSse2, Sse2Ops>(c, t, f);
}

[[gnu::flatten]] QUADRATURE_TARGET_AVX2 void kernel_batch_avx2(const KernelContext& c,
                                                               std::span<const float> t,
                                                               std::span<float> f) noexcept {
  kernel_span<quadrature::DoubleLanesAvx2, Avx2Ops>(c, t, f);
}

[[gnu::flatten]] QUADRATURE_TARGET_AVX512 void kernel_batch_avx512(const KernelContext& c,
                                                                   std::span<const float> t,
                                                                   std::span<float> f) noexcept {
  kernel_span<quadrature::DoubleLanesAvx512, Avx512Ops>(c, t, f);
}

#endif  // QUADRATURE_SIMD_X86

}  // namespace

void travel_time_kernel_batch(const KernelContext& c, quadrature::SimdPath path,
                              std::span<const float> t, std::span<float> f) noexcept {
#if QUADRATURE_SIMD_X86
  switch (path) {
    case quadrature::SimdPath::sse2:
      kernel_batch_sse2(c, t, f);
      return;
    case quadrature::SimdPath::avx2:
      kernel_batch_avx2(c, t, f);
      return;
    case quadrature::SimdPath::avx512:
      kernel_batch_avx512(c, t, f);
      return;
    case quadrature::SimdPath::scalar:
      break;
  }
#else
  (void)path;
#endif
  kernel_batch_scalar(c, t, f);
}

}  // namespace zelkrchtest1
