// The vectorised exp against the scalar quadrature::exp: every float on
// every path this processor has, and spans of every short length with the
// special arguments in every lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quadrature/elementary_functions.hpp"
#include "quadrature/exp_batch.hpp"
#include "quadrature/simd_path_fixture.hpp"
#include "quadrature/sweep_stride.hpp"

namespace {

using quadrature::SimdPath;

using sweep_stride::stride;

/// Same bits, or both not a number (the payload of a NaN is not compared).
bool same(float a, float b) {
  return (a != a && b != b) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

std::string hex(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%a (0x%08x)", static_cast<double>(v), std::bit_cast<std::uint32_t>(v));
  return buf;
}

using ExpBatchPath = simd_path_fixture::PathTest;

TEST_P(ExpBatchPath, EveryFloatGivesTheScalarBits) {
  const SimdPath path = GetParam();
  sweep_stride::announce();
  const std::vector<std::uint32_t> edges = sweep_stride::binade_edges();
  constexpr std::uint64_t total = std::uint64_t{1} << 32;
  // Spans of an odd length, so that every span ends in a partial group.
  constexpr std::uint64_t span_length = 4099;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::mutex guard;
  std::uint64_t mismatches = 0;
  std::vector<std::string> examples;
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < threads; ++w) {
    pool.emplace_back([&, w] {
      std::vector<float> x(span_length), y(span_length);
      std::uint64_t local = 0;
      std::vector<std::string> found;
      const auto check_span = [&](std::uint64_t n) {  // the first n entries of x
        quadrature::exp_batch(path, std::span<const float>(x.data(), n), std::span<float>(y.data(), n));
        for (std::uint64_t m = 0; m < n; ++m) {
          const float want = quadrature::exp(x[m]);
          if (same(y[m], want)) continue;
          ++local;
          if (found.size() < 10) found.push_back("exp(" + hex(x[m]) + ") = " + hex(y[m]) + ", scalar " + hex(want));
        }
      };
      const std::uint64_t samples = (total + stride - 1) / stride;
      for (std::uint64_t first = w * span_length; first < samples; first += threads * span_length) {
        const std::uint64_t n = std::min(span_length, samples - first);
        for (std::uint64_t m = 0; m < n; ++m)
          x[m] = std::bit_cast<float>(static_cast<std::uint32_t>((first + m) * stride));
        check_span(n);
      }
      // This worker's share of the binade edges, as one more span.
      std::uint64_t n = 0;
      for (std::size_t i = w; i < edges.size(); i += threads) x[n++] = std::bit_cast<float>(edges[i]);
      check_span(n);
      const std::lock_guard<std::mutex> lock(guard);
      mismatches += local;
      for (auto& e : found) {
        if (examples.size() < 20) examples.push_back(std::move(e));
      }
    });
  }
  for (auto& t : pool) t.join();
  for (const auto& e : examples) ADD_FAILURE() << e;
  EXPECT_EQ(mismatches, 0u);
}

// Arguments at the edges of every range the vector code tells apart, each
// put into every lane position of spans of length 1 to 17 (partial groups
// of the four- and the eight-lane paths included); the entries of y past the span keep their values.
TEST_P(ExpBatchPath, SpecialArgumentsInEveryLaneOfShortSpans) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> specials = {
      std::numeric_limits<float>::quiet_NaN(),
      -std::numeric_limits<float>::quiet_NaN(),
      inf,
      -inf,
      0.0f,
      -0.0f,
      -104.0f,                                   // smallest argument of the fast path
      std::nextafter(-104.0f, -inf),             // largest that gives 0 outright
      -103.97207f,                               // e^x near 2^-150: 0 or the least subnormal
      -87.33655f,                                // near the least normal float
      88.0f,                                     // largest argument of the lanes
      std::nextafter(88.0f, inf),                // scalar function from here on
      88.72283f,                                 // at the overflow edge
      89.0f,
      1.0e-30f,
      -std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
  };
  const SimdPath path = GetParam();
  const float filler = 0.5f;
  const float sentinel = -7.0f;
  quadrature::exp_batch(path, std::span<const float>(), std::span<float>());  // nothing to do
  for (std::size_t length = 1; length <= 17; ++length) {
    for (std::size_t position = 0; position < length; ++position) {
      for (const float s : specials) {
        std::vector<float> x(length, filler);
        x[position] = s;
        std::vector<float> y(length + 3, sentinel);
        quadrature::exp_batch(path, x, std::span<float>(y.data(), length));
        for (std::size_t m = 0; m < length; ++m) {
          EXPECT_TRUE(same(y[m], quadrature::exp(x[m])))
              << "length " << length << ", lane " << m << ": exp(" << hex(x[m]) << ") = " << hex(y[m]);
        }
        for (std::size_t m = length; m < y.size(); ++m) EXPECT_EQ(y[m], sentinel) << "written past the span";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ExpBatchPath, testing::Values(SimdPath::sse2, SimdPath::avx2, SimdPath::avx512),
                         simd_path_fixture::path_name);

}  // namespace
