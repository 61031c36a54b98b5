// quadrature::pow on random (x, y) pairs over the whole domain against MPFR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "elementary/reference.hpp"
#include "quadrature/elementary_functions.hpp"

namespace er = elementary_reference;

TEST(PowRandom, TenMillionPairsAgreeWithMpfr) {
  // A fixed seed keeps a green run green on the same code; ZELK_POW_SEED
  // sweeps other pairs.
  std::uint64_t seed = 20261215;
  if (const char* s = std::getenv("ZELK_POW_SEED")) seed = std::strtoull(s, nullptr, 10);
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  const std::uint64_t pairs = 10'000'000 / er::stride;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  std::vector<er::Findings> found(threads);
  for (unsigned w = 0; w < threads; ++w) {
    pool.emplace_back([&, w] {
      er::use_float_range();
      std::mt19937_64 gen(seed + w);
      auto any_float = [&] { return std::bit_cast<float>(static_cast<std::uint32_t>(gen())); };
      for (std::uint64_t i = w; i < pairs; i += threads) {
        float x;
        float y;
        switch (i % 4) {
          case 0:  // any bit patterns: mostly huge exponents, special values
            x = any_float();
            y = any_float();
            break;
          case 1:  // any positive x, moderate y: results over the whole float range
            x = std::abs(any_float());
            y = std::uniform_real_distribution<float>(-40.0f, 40.0f)(gen);
            break;
          case 2:  // the program's power law: bases up to 2000, exponents 0.5..1.5
            x = std::uniform_real_distribution<float>(0.0f, 2000.0f)(gen);
            y = std::uniform_real_distribution<float>(0.5f, 1.5f)(gen);
            break;
          default:  // x near 1 with any y: huge exponents that stay in range
            x = std::uniform_real_distribution<float>(0.999f, 1.001f)(gen);
            y = any_float();
            break;
        }
        const float got = quadrature::pow(x, y);
        const float want = er::mpfr_pow_float(x, y);
        if (!er::same(got, want)) {
          ++found[w].mismatches;
          if (found[w].examples.size() < 10) {
            found[w].examples.push_back("pow(" + er::hex(x) + ", " + er::hex(y) + ") = " +
                                        er::hex(got) + ", correctly rounded " + er::hex(want));
          }
        }
      }
      mpfr_free_cache();  // this thread's cached constants
    });
  }
  for (auto& t : pool) t.join();
  std::uint64_t mismatches = 0;
  for (const auto& f : found) {
    mismatches += f.mismatches;
    for (const auto& e : f.examples) ADD_FAILURE() << e;
  }
  EXPECT_EQ(mismatches, 0u) << "seed " << seed;
}
