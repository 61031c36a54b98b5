#include "zelkrchtest1/compute/travel_time_kernel.hpp"

#include <cstddef>

#include "quadrature/elementary_functions.hpp"
#include "quadrature/exp_lanes.hpp"
#include "quadrature/lane_loop.hpp"

namespace zelkrchtest1 {

namespace {

void kernel_batch_scalar(const KernelContext& c, std::span<const float> t,
                         std::span<float> f) noexcept {
  for (std::size_t i = 0; i < t.size(); ++i) f[i] = travel_time_kernel(c, t[i]);
}

#if QUADRATURE_SIMD_X86

// Four times at a time, each lane through the scalar kernel's operations in
// its order: every division, square root and conversion is a correctly
// rounded IEEE operation, so a lane gives the scalar bits. The lanes are
// computed whatever t is and the times at or below the cut-off (or not a
// number) are set to 0 at the end, as the scalar kernel returns 0 for them.

// Far from the arrival window the exp argument of every lane is below the
// underflow bound, e = +0, and whenever q is a positive number or +0 (i.e.
// D pi t > 0) the value is (0 q) v / 365 = (0 v) / 365, the same for every
// lane (0 with the sign of v, or NaN for an infinite v): such a group of
// lanes skips the square root, two of the four divisions and the exp.

/// The kernel's constants in double lanes; dfst pi and dfst 4 are exact.
struct LaneConstants {
  double depth, vlct, dfst_pi, dfst_4;
  float zero_value;  // the value of the shortcut above: (0 v) / 365
};

LaneConstants lane_constants(const KernelContext& c) noexcept {
  using quadrature::single;
  using quadrature::wide;
  return {wide(c.depth), wide(c.vlct), wide(c.dfst) * wide(c.pi), wide(c.dfst) * 4.0,
          single(0.0 * wide(c.vlct) / 365.0)};
}

/// Lanes of t above the cut-off (a NaN is not).
__m128 active_lanes(__m128 t) noexcept { return _mm_cmpgt_ps(t, _mm_set1_ps(kernel_time_cutoff)); }

/// Whether every active lane can take the shortcut above.
bool all_lanes_underflow(__m128 active, __m128 exponent, __m128 spread) noexcept {
  const __m128 zero_lane =
      _mm_and_ps(_mm_cmplt_ps(exponent, _mm_set1_ps(quadrature::exp4_zero_below)),
                 _mm_cmpgt_ps(spread, _mm_setzero_ps()));
  return _mm_movemask_ps(_mm_andnot_ps(zero_lane, active)) == 0;
}

/// The value of the shortcut in the active lanes, 0 in the others.
__m128 underflow_value(const LaneConstants& k, __m128 active) noexcept {
  return _mm_and_ps(active, _mm_set1_ps(k.zero_value));
}

/// Two double lanes: the float-rounded w and D pi t of the scalar kernel.
struct HalfStage {
  __m128 w;       // low two float lanes
  __m128 spread;  // low two float lanes
};

HalfStage first_stage_sse2(const LaneConstants& k, __m128d t) noexcept {
  const __m128d lag = _mm_sub_pd(
      _mm_set1_pd(k.depth), _mm_div_pd(_mm_mul_pd(t, _mm_set1_pd(k.vlct)), _mm_set1_pd(365.0)));
  return {_mm_cvtpd_ps(_mm_mul_pd(lag, lag)), _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(k.dfst_pi), t))};
}

/// q = 0.5 / sqrt(spread). The scalar kernel divides in double and rounds
/// the quotient to float; for a quotient of two floats that is the float
/// quotient itself (a double has more than 2 x 24 + 2 bits, so the second
/// rounding never meets a float midpoint), and the float division takes
/// half the time of the double one.
__m128 lanes_q(__m128 spread) noexcept {
  return _mm_div_ps(_mm_set1_ps(0.5f), _mm_sqrt_ps(spread));
}

/// The exp argument -w / (D 4 t), two lanes.
__m128 half_exponent_sse2(const LaneConstants& k, __m128 w, __m128d t) noexcept {
  const __m128d minus_w = _mm_xor_pd(_mm_cvtps_pd(w), _mm_set1_pd(-0.0));
  return _mm_cvtpd_ps(_mm_div_pd(minus_w, _mm_mul_pd(_mm_set1_pd(k.dfst_4), t)));
}
/// e q v / 365, two lanes.
__m128 half_result_sse2(const LaneConstants& k, __m128 e, __m128 q) noexcept {
  const __m128d eq = _mm_mul_pd(_mm_cvtps_pd(e), _mm_cvtps_pd(q));
  return _mm_cvtpd_ps(_mm_div_pd(_mm_mul_pd(eq, _mm_set1_pd(k.vlct)), _mm_set1_pd(365.0)));
}

__m128 kernel_lanes_sse2(const LaneConstants& k, __m128 t) noexcept {
  const __m128d t0 = _mm_cvtps_pd(t);
  const __m128d t1 = _mm_cvtps_pd(_mm_movehl_ps(t, t));
  const HalfStage s0 = first_stage_sse2(k, t0);
  const HalfStage s1 = first_stage_sse2(k, t1);
  const __m128 spread = _mm_movelh_ps(s0.spread, s1.spread);
  const __m128 exponent =
      _mm_movelh_ps(half_exponent_sse2(k, s0.w, t0), half_exponent_sse2(k, s1.w, t1));
  const __m128 active = active_lanes(t);
  if (all_lanes_underflow(active, exponent, spread)) return underflow_value(k, active);
  const __m128 q = lanes_q(spread);
  const __m128 e = quadrature::exp4_sse2(exponent);
  const __m128 f = _mm_movelh_ps(half_result_sse2(k, e, q),
                                 half_result_sse2(k, _mm_movehl_ps(e, e), _mm_movehl_ps(q, q)));
  return _mm_and_ps(active, f);
}

QUADRATURE_TARGET_AVX2 __m128 kernel_lanes_avx2(const LaneConstants& k, __m128 t4) noexcept {
  const __m256d t = _mm256_cvtps_pd(t4);
  const __m256d lag =
      _mm256_sub_pd(_mm256_set1_pd(k.depth),
                    _mm256_div_pd(_mm256_mul_pd(t, _mm256_set1_pd(k.vlct)), _mm256_set1_pd(365.0)));
  const __m128 w = _mm256_cvtpd_ps(_mm256_mul_pd(lag, lag));
  const __m128 spread = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_set1_pd(k.dfst_pi), t));
  const __m256d minus_w = _mm256_xor_pd(_mm256_cvtps_pd(w), _mm256_set1_pd(-0.0));
  const __m128 exponent =
      _mm256_cvtpd_ps(_mm256_div_pd(minus_w, _mm256_mul_pd(_mm256_set1_pd(k.dfst_4), t)));
  const __m128 active = active_lanes(t4);
  if (all_lanes_underflow(active, exponent, spread)) return underflow_value(k, active);
  const __m128 q = lanes_q(spread);
  const __m128 e = quadrature::exp4_avx2(exponent);
  const __m256d eq = _mm256_mul_pd(_mm256_cvtps_pd(e), _mm256_cvtps_pd(q));
  const __m128 f = _mm256_cvtpd_ps(
      _mm256_div_pd(_mm256_mul_pd(eq, _mm256_set1_pd(k.vlct)), _mm256_set1_pd(365.0)));
  return _mm_and_ps(active, f);
}

// Spans go through the lanes in groups of four; a last, partial group is
// padded with t = 0, a time the kernel maps to 0.

void kernel_batch_sse2(const KernelContext& c, std::span<const float> t,
                       std::span<float> f) noexcept {
  const LaneConstants k = lane_constants(c);
  quadrature::for_each_lane_group<4>(t, f, [&k](const float* ts, float* fs) {
    _mm_storeu_ps(fs, kernel_lanes_sse2(k, _mm_loadu_ps(ts)));
  });
}

QUADRATURE_TARGET_AVX2 void kernel_batch_avx2(const KernelContext& c, std::span<const float> t,
                                              std::span<float> f) noexcept {
  const LaneConstants k = lane_constants(c);
  const auto group = [&k](const float* ts, float* fs) QUADRATURE_TARGET_AVX2 {
    _mm_storeu_ps(fs, kernel_lanes_avx2(k, _mm_loadu_ps(ts)));
  };
  quadrature::for_each_lane_group<4>(t, f, group);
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
    case quadrature::SimdPath::scalar:
      break;
  }
#else
  (void)path;
#endif
  kernel_batch_scalar(c, t, f);
}

}  // namespace zelkrchtest1
