// quadrature::cos against an independent reference on every float: the
// arguments up to the largest float (reduced through the bits of 2/pi),
// subnormals, +-0, +-inf and NaN included.
//
// Both overloads are checked (the one with the counter must give the same
// bits), and the number of arguments that take the accurate path is printed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "elementary/reference.hpp"
#include "quadrature/elementary_functions.hpp"

namespace er = elementary_reference;

TEST(CosExhaustive, EveryFloatIsCorrectlyRounded) {
  std::atomic<std::uint64_t> accurate{0};
  const er::Findings f = er::sweep_all_floats([&](float x) -> std::string {
    std::uint64_t count = 0;
    const float got = quadrature::cos(x);
    const float counted = quadrature::cos(x, count);
    if (count != 0) accurate += count;
    const float want = er::reference_cos(x);
    if (er::same(got, want) && er::same(counted, want)) return {};
    return "cos(" + er::hex(x) + ") = " + er::hex(got) + " (with a counter " + er::hex(counted) +
           "), correctly rounded " + er::hex(want);
  });
  for (const auto& e : f.examples) ADD_FAILURE() << e;
  EXPECT_EQ(f.mismatches, 0u);
  std::printf("accurate path taken for %llu of the inputs swept (stride %llu)\n",
              static_cast<unsigned long long>(accurate.load()),
              static_cast<unsigned long long>(er::stride));
}
