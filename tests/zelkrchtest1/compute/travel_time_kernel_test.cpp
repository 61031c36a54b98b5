// The travel-time kernel against its closed form in double, and the span
// form of the kernel against the scalar kernel, bit for bit, on every vector
// path of this processor: random cells and times over
// the ranges of a run, and the edge cases (times at and below the cut-off,
// times that are not numbers, exp arguments far outside the float range or
// close to a rounding boundary, parameters the program does not check).
#include "zelkrchtest1/compute/travel_time_kernel.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "quadrature/elementary_functions.hpp"
#include "quadrature/simd_path_fixture.hpp"
#include "zelkrchtest1/compute/kernel_reference.hpp"

namespace zelkrchtest1 {
namespace {

using quadrature::SimdPath;
using zelk_test::context;
using zelk_test::reference_kernel;
using zelk_test::simpson;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(TravelTimeKernel, MatchesClosedForm) {
  struct Case {
    float z, v, d, t;
  };
  const Case cases[] = {
      {120.0f, 2.0f, 0.05f, 365.0f * 60.0f},  // at the arrival peak
      {120.0f, 2.0f, 0.05f, 365.0f * 50.0f},  // on the rising limb
      {120.0f, 2.0f, 0.05f, 365.0f * 75.0f},  // on the tail
      {5.0f, 3.0f, 0.05f, 200.0f},            // shallow cell, first year
      {0.0f, 3.0f, 0.05f, 10.0f},             // water table at the surface
      {250.0f, 0.5f, 2.0f, 365.0f * 400.0f},  // strong dispersion
  };
  for (const Case& c : cases) {
    const float value = travel_time_kernel(context(c.z, c.v, c.d), c.t);
    const double expected = reference_kernel(c.z, c.v, c.d, c.t);
    // w, q and the exponent are each rounded to float; an exponent argument
    // of size E carries an absolute rounding error of about E * 6e-8.
    EXPECT_NEAR(value, expected, 2.0e-5 * expected) << c.z << " " << c.t;
  }
}

TEST(TravelTimeKernel, ZeroAtAndBelowCutoffAndForNaN) {
  const KernelContext c = context(0.0f, 3.0f, 0.05f);
  EXPECT_EQ(travel_time_kernel(c, 0.0f), 0.0f);
  EXPECT_EQ(travel_time_kernel(c, 1.0e-15f), 0.0f);
  EXPECT_EQ(travel_time_kernel(c, -5.0f), 0.0f);
  EXPECT_EQ(travel_time_kernel(c, std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_GT(travel_time_kernel(c, 1.0e-3f), 0.0f);
}

TEST(TravelTimeKernel, IntegratesToOneOverAllTimes) {
  struct Case {
    float z, v, d;
  };
  for (const Case c :
       {Case{30.0f, 3.0f, 0.05f}, Case{120.0f, 2.0f, 0.5f}, Case{60.0f, 2.0f, 0.2f}}) {
    const KernelContext k = context(c.z, c.v, c.d);
    const double end = 365.0 * (20.0 * c.z / c.v + 200.0);
    const double total = simpson([&](double t) { return double(travel_time_kernel(k, float(t))); },
                                 0.0, end, 400000);
    EXPECT_NEAR(total, 1.0, 2.0e-4) << c.z << " " << c.v << " " << c.d;
  }
}

/// Same bits, or both not a number (the payload of a NaN is not compared).
bool same(float a, float b) {
  return (a != a && b != b) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::string describe(const KernelContext& c, float t) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "depth %a vlct %a dfst %a t %a", static_cast<double>(c.depth),
                static_cast<double>(c.vlct), static_cast<double>(c.dfst), static_cast<double>(t));
  return buf;
}

/// Compares the span form on `path` with the scalar kernel at every time
/// (and that nothing past the span is written); returns the mismatches.
int compare(const KernelContext& c, SimdPath path, const std::vector<float>& t) {
  constexpr float sentinel = -3.0f;
  std::vector<float> f(t.size() + 2, sentinel);
  TravelTimeKernel kernel(c, path);
  kernel(std::span<const float>(t), std::span<float>(f.data(), t.size()));
  int mismatches = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const float want = travel_time_kernel(c, t[i]);
    if (same(f[i], want)) continue;
    if (++mismatches <= 5) {
      ADD_FAILURE() << describe(c, t[i]) << ": span form " << f[i] << ", scalar " << want;
    }
  }
  EXPECT_EQ(f[t.size()], sentinel);
  EXPECT_EQ(f[t.size() + 1], sentinel);
  return mismatches;
}

using KernelBatchPath = simd_path_fixture::PathTest;

TEST_P(KernelBatchPath, RandomCellsAndTimes) {
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<float> depth(0.0f, 500.0f);
  std::uniform_real_distribution<float> log_vlct(-2.0f, 1.5f);   // 0.01 ... 30 per year
  std::uniform_real_distribution<float> log_dfst(-6.0f, 1.0f);   // 1e-6 ... 10 per day
  std::uniform_real_distribution<float> years(0.0f, 300.0f);     // the planes of a series
  std::uniform_real_distribution<float> log_time(-20.0f, 7.0f);  // 1e-20 ... 1e7 days
  std::uniform_int_distribution<int> length(1, 70);
  std::uniform_int_distribution<int> kind(0, 9);
  const float edges[] = {0.0f,
                         -0.0f,
                         kernel_time_cutoff,
                         std::nextafter(kernel_time_cutoff, inf),
                         std::nextafter(kernel_time_cutoff, 0.0f),
                         -1.0f,
                         nan,
                         -nan,
                         inf,
                         -inf,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::denorm_min()};
  int mismatches = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const KernelContext c =
        context(trial % 50 == 0 ? 0.0f : depth(random), std::pow(10.0f, log_vlct(random)),
                std::pow(10.0f, log_dfst(random)));
    std::vector<float> t(static_cast<std::size_t>(length(random)));
    for (float& x : t) {
      const int k = kind(random);
      if (k < 6) {
        x = 365.0f * years(random);
      } else if (k < 9) {
        x = std::pow(10.0f, log_time(random));
      } else {
        x = edges[random() % std::size(edges)];
      }
    }
    mismatches += compare(c, GetParam(), t);
  }
  EXPECT_EQ(mismatches, 0);
}

// Parameters the program does not check: a velocity or dispersion of 0,
// negative or not a number, and extreme magnitudes (an exp argument that is
// positive and overflows, or 0/0).
TEST_P(KernelBatchPath, UncheckedParameters) {
  const float values[] = {0.0f, -0.0f, -2.0f, 3.0f, 1.0e-30f, 1.0e30f, inf, nan};
  std::vector<float> t;
  for (int n = -20; n <= 7; ++n) t.push_back(std::pow(10.0f, static_cast<float>(n)));
  t.push_back(365.0f * 40.0f);
  t.push_back(nan);
  int mismatches = 0;
  for (const float depth : {0.0f, 120.0f, -5.0f, 1.0e20f, nan}) {
    for (const float vlct : values) {
      for (const float dfst : values)
        mismatches += compare(context(depth, vlct, dfst), GetParam(), t);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Cells whose exp argument is one the fast path cannot round, so that the
// lane is handed to the scalar exp and its value put back in its place: the
// negative arguments of that kind (found by a sweep of every float through
// the fast path's test). With
// dfst = 0.25 and t = 1 the argument is -w exactly, w = (depth - vlct/365)^2
// rounded; the depth is the float nearest to sqrt(-x) and a small velocity
// (of either sign) takes up the rest, so that w = -x.
TEST_P(KernelBatchPath, ExpArgumentAtARoundingBoundary) {
  using quadrature::wide;
  const float arguments[] = {-0x1p-25f,       -0x1.c1c4b8p-10f, -0x1.6e1ddp-8f,  -0x1.e1dbe2p-8f,
                             -0x1.548c34p-7f, -0x1.71e81ep-6f,  -0x1.7acc62p+3f, -0x1.d2259ap+3f};
  int built = 0;
  for (const float x : arguments) {
    float rounded;
    ASSERT_FALSE(quadrature::detail::round_to_float({quadrature::detail::exp_fast(x), 0.0},
                                                    quadrature::detail::exp_fast_error, rounded))
        << x << " is decided by the fast path";
    const double root = std::sqrt(-wide(x));
    const auto depth = static_cast<float>(root);
    const auto vlct = static_cast<float>(365.0 * (wide(depth) - root));
    const double lag = wide(depth) - wide(vlct) / 365.0;
    if (vlct == 0.0f || static_cast<float>(lag * lag) != -x) continue;
    ++built;
    const std::vector<float> t(7, 1.0f);
    EXPECT_EQ(compare(context(depth, vlct, 0.25f), GetParam(), t), 0) << "exp argument " << x;
  }
  EXPECT_GE(built, 4) << "too few cells with these exp arguments";
}

// The span form divides 0.5 by the float square root in float, where the
// scalar kernel divides in double and rounds the quotient to float: the same
// bits for every positive float divisor. The quotient's significand depends
// on the divisor's alone except where it is subnormal or overflows, so every
// divisor of one binade in the middle and of the binades at both ends is
// enough. (The double quotient passes through a volatile so that the
// compiler cannot narrow the double division to a float one itself.)
TEST(KernelBatch, HalfOverAFloatInFloatIsTheRoundedDoubleQuotient) {
  const std::uint32_t ranges[][2] = {
      {0u, 0x01000000u},  // subnormals, 2^-126 ... 2^-125
      {std::bit_cast<std::uint32_t>(1.0f), std::bit_cast<std::uint32_t>(2.0f)},
      {std::bit_cast<std::uint32_t>(0x1p124f), std::bit_cast<std::uint32_t>(inf) + 1u},
  };
  std::uint64_t mismatches = 0;
  for (const auto& range : ranges) {
    for (std::uint32_t b = range[0]; b != range[1]; ++b) {
      const float r = std::bit_cast<float>(b);
      volatile double quotient = 0.5 / quadrature::wide(r);
      const float in_double = quadrature::single(quotient);
      const float in_float = 0.5f / r;
      if (!same(in_double, in_float) && ++mismatches <= 5) ADD_FAILURE() << "0.5 / " << r;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelBatchPath, testing::ValuesIn(quadrature::all_simd_paths),
                         simd_path_fixture::path_name);

}  // namespace
}  // namespace zelkrchtest1
