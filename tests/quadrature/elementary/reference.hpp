// Independent references for the correctly rounded exp, pow, log, sin and
// cos, and a runner that spreads a sweep over all float bit patterns over the
// CPUs.
//
// The reference of a float result is the C library's double exp, pow, log,
// sin or cos (error below one ulp of double, i.e. 2^-52 relative, for every
// argument: glibc reduces the arguments of sin and cos exactly) when every
// value within 2^-50 of it rounds to the same float; otherwise, and for every
// random case, MPFR with a 24-bit precision and the float exponent range
// rounds the exact value once (subnormals included).
#pragma once

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quadrature/sweep_stride.hpp"

namespace elementary_reference {

/// Inputs are visited with this stride (quadrature/sweep_stride.hpp: 1 in
/// `make test-exhaustive`, else a prime).
using sweep_stride::stride;

/// MPFR's exponent range of binary32 (a thread-local setting of MPFR).
inline void use_float_range() {
  mpfr_set_emin(-148);
  mpfr_set_emax(128);
}

/// f(x) rounded once to float by MPFR, for f one of mpfr_exp, mpfr_log, mpfr_sin, mpfr_cos.
inline float mpfr_float(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), float x) {
  mpfr_t a;
  mpfr_init2(a, 24);
  mpfr_set_flt(a, x, MPFR_RNDN);
  int t = f(a, a, MPFR_RNDN);
  t = mpfr_subnormalize(a, t, MPFR_RNDN);
  const float r = mpfr_get_flt(a, MPFR_RNDN);
  mpfr_clear(a);
  return r;
}

inline float mpfr_exp_float(float x) { return mpfr_float(mpfr_exp, x); }

inline float mpfr_pow_float(float x, float y) {
  mpfr_t a, b;
  mpfr_init2(a, 24);
  mpfr_init2(b, 24);
  mpfr_set_flt(a, x, MPFR_RNDN);
  mpfr_set_flt(b, y, MPFR_RNDN);
  int t = mpfr_pow(a, a, b, MPFR_RNDN);
  t = mpfr_subnormalize(a, t, MPFR_RNDN);
  const float r = mpfr_get_flt(a, MPFR_RNDN);
  mpfr_clear(a);
  mpfr_clear(b);
  return r;
}

/// The float of `approx` if every value within 2^-50 of it rounds to it.
inline bool round_if_clear(double approx, float& out) {
  // Beyond the double range the float result is infinite or zero as well.
  if (std::isinf(approx) || approx == 0.0) {
    out = static_cast<float>(approx);
    return true;
  }
  const double margin = std::abs(approx) * 0x1p-50;
  const float lo = static_cast<float>(approx - margin);
  const float hi = static_cast<float>(approx + margin);
  if (std::bit_cast<std::uint32_t>(lo) != std::bit_cast<std::uint32_t>(hi) && !(lo != lo)) {
    return false;
  }
  out = lo;
  return true;
}

inline float reference_exp(float x) {
  float out;
  if (round_if_clear(std::exp(static_cast<double>(x)), out)) return out;
  return mpfr_exp_float(x);
}

inline float reference_pow(float x, float y) {
  float out;
  if (round_if_clear(std::pow(static_cast<double>(x), static_cast<double>(y)), out)) return out;
  return mpfr_pow_float(x, y);
}

inline float reference_log(float x) {
  float out;
  if (round_if_clear(std::log(static_cast<double>(x)), out)) return out;
  return mpfr_float(mpfr_log, x);
}

inline float reference_sin(float x) {
  float out;
  if (round_if_clear(std::sin(static_cast<double>(x)), out)) return out;
  return mpfr_float(mpfr_sin, x);
}

inline float reference_cos(float x) {
  float out;
  if (round_if_clear(std::cos(static_cast<double>(x)), out)) return out;
  return mpfr_float(mpfr_cos, x);
}

/// Same bits, or both not a number.
inline bool same(float a, float b) {
  return (a != a && b != b) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline std::string hex(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
  return buf;
}

/// Mismatches found by a sweep: their count and the first few, described.
struct Findings {
  std::uint64_t mismatches = 0;
  std::vector<std::string> examples;
};

/// Calls check(x) for every float bit pattern (every stride-th one and the
/// edges of every binade) on all CPUs; check returns an empty string when x
/// passes, else a description.
template <class Check>
Findings sweep_all_floats(Check check) {
  sweep_stride::announce();
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const std::vector<std::uint32_t> edges = sweep_stride::binade_edges();
  constexpr std::uint64_t total = std::uint64_t{1} << 32;
  Findings findings;
  std::mutex guard;
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < threads; ++w) {
    pool.emplace_back([&, w] {
      use_float_range();
      Findings local;
      const auto visit = [&](std::uint32_t bits) {
        std::string fault = check(std::bit_cast<float>(bits));
        if (!fault.empty()) {
          ++local.mismatches;
          if (local.examples.size() < 10) local.examples.push_back(std::move(fault));
        }
      };
      // Interleaved blocks balance the cheap and the costly ranges.
      constexpr std::uint64_t block = std::uint64_t{1} << 20;
      for (std::uint64_t start = w * block; start < total; start += threads * block) {
        const std::uint64_t first = (start + stride - 1) / stride * stride;
        for (std::uint64_t b = first; b < start + block; b += stride) visit(static_cast<std::uint32_t>(b));
      }
      for (std::size_t i = w; i < edges.size(); i += threads) visit(edges[i]);
      mpfr_free_cache();  // this thread's cached constants
      const std::lock_guard<std::mutex> lock(guard);
      findings.mismatches += local.mismatches;
      for (auto& e : local.examples) {
        if (findings.examples.size() < 20) findings.examples.push_back(std::move(e));
      }
    });
  }
  for (auto& t : pool) t.join();
  return findings;
}

/// Checks a function of one float on every float (as sweep_all_floats):
/// both overloads, own(x) and own(x, counter), must give the reference's
/// bits. Reports every mismatch (the first few described) as a test failure
/// and prints how many arguments took the accurate path.
template <class Own, class OwnCounted, class Reference>
void check_every_float(const char* name, Own own, OwnCounted own_counted, Reference reference) {
  std::atomic<std::uint64_t> accurate{0};
  const Findings f = sweep_all_floats([&](float x) -> std::string {
    std::uint64_t count = 0;
    const float got = own(x);
    const float counted = own_counted(x, count);
    if (count != 0) accurate += count;
    const float want = reference(x);
    if (same(got, want) && same(counted, want)) return {};
    return std::string(name) + "(" + hex(x) + ") = " + hex(got) + " (with a counter " +
           hex(counted) + "), correctly rounded " + hex(want);
  });
  for (const auto& e : f.examples) ADD_FAILURE() << e;
  EXPECT_EQ(f.mismatches, 0u);
  std::printf("accurate path taken for %llu of the inputs swept (stride %llu)\n",
              static_cast<unsigned long long>(accurate.load()),
              static_cast<unsigned long long>(stride));
}

}  // namespace elementary_reference
