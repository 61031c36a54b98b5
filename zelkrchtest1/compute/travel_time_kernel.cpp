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
  using D = quadrature::DoubleLanesSse2;
  static D over_365(const D& x) noexcept { return x / quadrature::splat<D>(365.0); }
  D half_over_root(const D& spread) const noexcept {
    return quadrature::from_floats<D>(
        _mm_div_ps(_mm_set1_ps(0.5f), _mm_sqrt_ps(quadrature::to_floats(spread))));
  }
  D exp(const D& x) const noexcept {
    return quadrature::from_floats<D>(quadrature::exp4_sse2(quadrature::to_floats(x)));
  }
};

struct Avx2Ops {
  using D = quadrature::DoubleLanesAvx2;
  QUADRATURE_TARGET_AVX2 static D over_365(const D& x) noexcept {
    return x / quadrature::splat<D>(365.0);
  }
  QUADRATURE_TARGET_AVX2 D half_over_root(const D& spread) const noexcept {
    return quadrature::from_floats<D>(
        _mm_div_ps(_mm_set1_ps(0.5f), _mm_sqrt_ps(quadrature::to_floats(spread))));
  }
  QUADRATURE_TARGET_AVX2 D exp(const D& x) const noexcept {
    return quadrature::from_floats<D>(quadrature::exp4_avx2(quadrature::to_floats(x)));
  }
};

// x / 365 without a division, with the bits of the IEEE quotient.
//
// y = RN(1/365), q = RN(x y), r = RN(x - 365 q) by a fused multiply-add, and
// the result RN(q + r y) by another. This is Markstein's correction step
// (P. Markstein, IA-64 and Elementary Functions, 2000; J.-M. Muller et al.,
// Handbook of Floating-Point Arithmetic, the theorem on Markstein's
// iteration): in binary floating point with rounding to nearest, if y is
// within half an ulp of 1/b and q within one ulp of x/b, then r = x - b q is
// a double (the fused multiply-add computes it exactly) and RN(q + r y) is
// RN(x / b), as long as no result underflows or overflows.
//
// The conditions here: y = RN(1/365) = 0x1.6719f3601671ap-9 is within half
// an ulp by definition; its relative error |365 y - 1| = 7.8e-18 < 2^-54
// (computed exactly with rationals). So |x y - x/365| < 2^-54 |x/365|, which
// is below half an ulp of x/365 (for x/365 in [2^e, 2^(e+1)) an ulp is
// 2^(e-52)), and rounding x y adds at most another half ulp: q is within one
// ulp of x/365. The kernel divides products of two or three floats (t v and
// e q v), whose magnitude is 0 or between 2^-447 and 2^385: the quotient is
// a normal double and nothing overflows. For the lanes where x is 0,
// infinite or not a number the correction is written as r' = 365 q - x
// and q - r' y, which keeps the sign of a zero quotient (-0 stays -0), and
// the lanes where it gives NaN (x infinite or not a number) take RN(x y),
// which is then x / 365 exactly.

struct Avx512Ops {
  using D = quadrature::DoubleLanesAvx512;
  QUADRATURE_TARGET_AVX512 static D over_365(const D& x) noexcept {
    const __m512d y = _mm512_set1_pd(1.0 / 365.0);
    const __m512d q = _mm512_mul_pd(x.v, y);
    const __m512d r = _mm512_fmsub_pd(q, _mm512_set1_pd(365.0), x.v);  // 365 q - x, exactly
    const __m512d corrected = _mm512_fnmadd_pd(r, y, q);               // q - r y, rounded once
    return {_mm512_mask_mov_pd(corrected, _mm512_cmp_pd_mask(corrected, corrected, _CMP_UNORD_Q),
                               q)};
  }
  QUADRATURE_TARGET_AVX512 D half_over_root(const D& spread) const noexcept {
    return quadrature::from_floats<D>(
        _mm256_div_ps(_mm256_set1_ps(0.5f), _mm256_sqrt_ps(quadrature::to_floats(spread))));
  }
  QUADRATURE_TARGET_AVX512 D exp(const D& x) const noexcept {
    return quadrature::from_floats<D>(quadrature::exp8_avx512(quadrature::to_floats(x)));
  }
};

// Spans go through the lanes in groups of four (eight); a last, partial
// group is padded with t = 0, a time the kernel maps to 0.

template <class D, class Ops>
void kernel_span(const KernelContext& c, std::span<const float> t, std::span<float> f) noexcept {
  const KernelLanes<D> k = kernel_lanes<D>(c);
  quadrature::for_each_lane_group<quadrature::lane_width<D>>(
      t, f, [&k](const float* ts, float* fs) {
        quadrature::store_floats(
            fs, travel_time_formula(k, quadrature::load_floats<D>(ts), Ops{}));
      });
}

[[gnu::flatten]] void kernel_batch_sse2(const KernelContext& c, std::span<const float> t,
                                        std::span<float> f) noexcept {
  kernel_span<quadrature::DoubleLanesSse2, Sse2Ops>(c, t, f);
}

QUADRATURE_TARGET_AVX2 [[gnu::flatten]] void kernel_batch_avx2(const KernelContext& c,
                                                               std::span<const float> t,
                                                               std::span<float> f) noexcept {
  kernel_span<quadrature::DoubleLanesAvx2, Avx2Ops>(c, t, f);
}

QUADRATURE_TARGET_AVX512 [[gnu::flatten]] void kernel_batch_avx512(const KernelContext& c,
                                                                   std::span<const float> t,
                                                                   std::span<float> f) noexcept {
  kernel_span<quadrature::DoubleLanesAvx512, Avx512Ops>(c, t, f);
}

#endif  // QUADRATURE_SIMD_X86

#if QUADRATURE_SIMD_X86
QUADRATURE_TARGET_AVX512 [[gnu::flatten]] void divide_by_365_avx512(std::span<const double> x,
                                                                    std::span<double> q) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= x.size(); i += 8) {
    const quadrature::DoubleLanesAvx512 lanes{_mm512_loadu_pd(&x[i])};
    _mm512_storeu_pd(&q[i], Avx512Ops::over_365(lanes).v);
  }
  if (i == x.size()) return;
  alignas(64) double rest[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (std::size_t m = i; m < x.size(); ++m) rest[m - i] = x[m];
  const quadrature::DoubleLanesAvx512 lanes{_mm512_load_pd(rest)};
  _mm512_store_pd(rest, Avx512Ops::over_365(lanes).v);
  for (std::size_t m = i; m < x.size(); ++m) q[m] = rest[m - i];
}
#endif

}  // namespace

void divide_by_365(quadrature::SimdPath path, std::span<const double> x,
                   std::span<double> q) noexcept {
#if QUADRATURE_SIMD_X86
  if (path == quadrature::SimdPath::avx512) {
    divide_by_365_avx512(x, q);
    return;
  }
#else
  (void)path;
#endif
  for (std::size_t i = 0; i < x.size(); ++i) q[i] = x[i] / 365.0;
}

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
