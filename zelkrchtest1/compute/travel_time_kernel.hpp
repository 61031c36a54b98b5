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
#include "quadrature/double_lanes.hpp"
#include "quadrature/elementary_functions.hpp"
#include "quadrature/exp_lanes.hpp"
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

/// The kernel's parameters as lanes of D (quadrature/double_lanes.hpp):
/// D pi and D 4 are exact products of two floats.
template <class D>
struct KernelLanes {
  D depth, vlct, dfst_pi, dfst_4;
  float zero_value;  // the value where exp underflows: (0 v) / 365
};

template <class D>
KernelLanes<D> kernel_lanes(const KernelContext& c) noexcept {
  using quadrature::splat;
  using quadrature::wide;
  return {splat<D>(wide(c.depth)), splat<D>(wide(c.vlct)), splat<D>(wide(c.dfst) * wide(c.pi)),
          splat<D>(wide(c.dfst) * 4.0), quadrature::single(0.0 * wide(c.vlct) / 365.0)};
}

/// f(t) in every lane, the one definition of the formula for the scalar
/// kernel (D = double, its float lanes F = float) and the vector paths (D a
/// vector of doubles, F the same lanes as floats). Every quantity is formed
/// from floats in double (D) and rounded to float (F) where the number rule
/// stores it: w, D pi t, q, the exponent argument and the value. `ops`
/// supplies the two steps in float: ops.half_over_root(s) = 0.5 / sqrt(s)
/// (the IEEE square root of the float s, the quotient in double rounded to
/// float) and ops.exp(x) = quadrature::exp(x). (The divisions stay
/// divisions: on the AVX-512 lanes x / 365 formed by a multiplication with an
/// exact fused correction, the same bits, measured 12 % slower; see
/// bench/RESULTS.md.)
///
/// Times at or below the cut-off (or not a number) give 0. Where the exp
/// argument of every other lane is below exp's underflow bound, e = +0, and
/// whenever q is a number (D pi t > 0) the value is (0 q) v / 365 =
/// (0 v) / 365, the same for every lane: such lanes skip the square root,
/// two divisions and the exp.
/// (The value is stored into `f` rather than returned: a function compiled
/// for the baseline must not return a 32-byte register.)
template <class D, class Ops>
inline void travel_time_formula(const KernelLanes<D>& k, const quadrature::FloatLanes<D>& t,
                                const Ops& ops, quadrature::FloatLanes<D>& f) noexcept {
  using quadrature::any_lane;
  using quadrature::from_floats;
  using quadrature::lane_and;
  using quadrature::lane_and_not;
  using quadrature::lane_greater;
  using quadrature::lane_less;
  using quadrature::lane_select;
  using quadrature::splat;
  using quadrature::splat_floats;
  using quadrature::to_floats;
  using F = quadrature::FloatLanes<D>;
  const auto active = lane_greater(t, splat_floats<D>(kernel_time_cutoff));
  if (!any_lane(active)) {
    f = splat_floats<D>(0.0f);
    return;
  }
  const D td = from_floats<D>(t);
  const D lag = k.depth - td * k.vlct / splat<D>(365.0);
  const F w = to_floats(lag * lag);
  const F spread = to_floats(k.dfst_pi * td);
  const F exponent = to_floats(-from_floats<D>(w) / (k.dfst_4 * td));
  const auto underflow = lane_and(lane_less(exponent, splat_floats<D>(quadrature::exp4_zero_below)),
                                  lane_greater(spread, splat_floats<D>(0.0f)));
  if (!any_lane(lane_and_not(active, underflow))) {
    f = lane_select(active, splat_floats<D>(k.zero_value), splat_floats<D>(0.0f));
    return;
  }
  const F q = ops.half_over_root(spread);
  const F e = ops.exp(exponent);
  const F value = to_floats(from_floats<D>(e) * from_floats<D>(q) * k.vlct / splat<D>(365.0));
  f = lane_select(active, value, splat_floats<D>(0.0f));
}

/// The two float steps of the formula for one value at a time, with the
/// exponential `Exp`.
template <class Exp>
struct ScalarKernelOps {
  const Exp& exp_of;
  float half_over_root(float spread) const noexcept {
    return quadrature::single(0.5 / quadrature::wide(std::sqrt(spread)));
  }
  float exp(float x) const noexcept { return static_cast<float>(exp_of(x)); }
};

/// f(t) rounded as the program's number rule requires: w, q and the exponent
/// argument are each stored as floats, the square root (IEEE) and the
/// exponential (quadrature::exp) are correctly rounded single-precision
/// functions, so the kernel's value is the same on every platform.
template <class Exp = KernelExp>
inline float travel_time_kernel(const KernelContext& c, float t, const Exp& exp = {}) noexcept {
  float f = 0.0f;
  travel_time_formula(kernel_lanes<double>(c), t, ScalarKernelOps<Exp>{exp}, f);
  return f;
}

/// f[i] = travel_time_kernel(c, t[i]) for every i < t.size() (f at least as
/// long), the same bits for every time, computed four times at a time on
/// `path` (eight on AVX-512; the path must be available on this processor).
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
