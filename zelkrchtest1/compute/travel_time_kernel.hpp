// The travel-time kernel of the delayed-recharge pass.
//
// A pulse infiltrated at the land surface moves down at the velocity v
// (length per year) and spreads with the dispersion coefficient D (length^2
// per day). The rate at which its water arrives at the depth z of the water
// table, t days after infiltration, is
//
//     f(t) = (v/365) / (2 sqrt(pi D t)) * exp(-(z - v t/365)^2 / (4 D t)),
//
// an inverse-Gaussian density whose integral over all t > 0 is 1. Integrals of
// f over one year are the yearly arrival fractions of the convolution.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/elementary_functions.hpp"
#include "quadrature/simd_path.hpp"
#include "quadrature/single.hpp"

namespace zelkrchtest1 {

/// What the kernel reads besides the time: the run's parameters and the depth
/// to water of the cell being processed (fixed for the whole cell).
struct KernelContext {
  float pi = quadrature::pi;  // pi rounded to float
  float vlct = 0.0f;          // velocity, length per year
  float dfst = 0.0f;          // dispersion coefficient, length^2 per day
  float depth = 0.0f;         // depth to water of the current cell
};

/// The exponential of the kernel: quadrature::exp. A measurement may hand
/// the kernel another functor with the same values (one that counts exp's
/// accurate paths, say).
struct KernelExp {
  float operator()(float x) const noexcept { return quadrature::exp(x); }
};

/// Below this time the kernel is 0: it keeps an integral from 0 away from the
/// singular factor 1/sqrt(t).
inline constexpr float kernel_time_cutoff = 1.0e-15f;

/// f(t) rounded as the program's number rule requires: w, q and the exponent
/// argument are each stored as floats, the square root (IEEE) and the
/// exponential (quadrature::exp) are correctly rounded single-precision
/// functions, so the kernel's value is the same on every platform.
template <class Exp = KernelExp>
inline float travel_time_kernel(const KernelContext& c, float t, const Exp& exp = {}) noexcept {
  using quadrature::single;
  using quadrature::wide;
  if (!(t > kernel_time_cutoff)) return 0.0f;  // also for t not a number
  const double lag = wide(c.depth) - wide(t) * wide(c.vlct) / 365.0;
  const float w = single(lag * lag);
  const float spread = single(wide(c.dfst) * wide(c.pi) * wide(t));
  const float q = single(0.5 / wide(std::sqrt(spread)));
  const float exponent = single(-wide(w) / (wide(c.dfst) * 4.0 * wide(t)));
  const float e = exp(exponent);
  return single(wide(e) * wide(q) * wide(c.vlct) / 365.0);
}

/// f[i] = travel_time_kernel(c, t[i]) for every i < t.size() (f at least as
/// long), the same bits for every time, computed four times at a time on
/// `path` (which must be available on this processor).
void travel_time_kernel_batch(const KernelContext& c, quadrature::SimdPath path,
                              std::span<const float> t, std::span<float> f) noexcept;

/// The kernel of one cell as an integrand of the library: called with one
/// time, or with a span of times and a span for their values (the same bits
/// either way). The vector path is chosen when the object is made.
class TravelTimeKernel {
 public:
  explicit TravelTimeKernel(const KernelContext& context,
                            quadrature::SimdPath path = quadrature::widest_simd_path()) noexcept
      : context_(context), path_(path) {}

  float operator()(float t) const noexcept { return travel_time_kernel(context_, t); }
  void operator()(std::span<const float> t, std::span<float> f) const noexcept {
    travel_time_kernel_batch(context_, path_, t, f);
  }

  [[nodiscard]] const KernelContext& context() const noexcept { return context_; }

 private:
  KernelContext context_;
  quadrature::SimdPath path_;
};

}  // namespace zelkrchtest1
