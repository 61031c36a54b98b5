// quadrature::exp against an independent reference on every float.
#include <gtest/gtest.h>

#include "elementary/reference.hpp"
#include "quadrature/elementary_functions.hpp"

namespace er = elementary_reference;

TEST(ExpExhaustive, EveryFloatIsCorrectlyRounded) {
  // Worker threads call this lambda concurrently, so it keeps no shared state and reports only
  // through its return value.
  const er::Findings f = er::sweep_all_floats([](float x) -> std::string {
    const float got = quadrature::exp(x);
    const float want = er::reference_exp(x);
    // Compares bits, so +0 and -0 differ but any two NaNs match.
    if (er::same(got, want)) return {};
    return "exp(" + er::hex(x) + ") = " + er::hex(got) + ", correctly rounded " + er::hex(want);
  });
  for (const auto& e : f.examples) ADD_FAILURE() << e;
  // The sweep keeps at most 20 examples, so the full count is checked separately.
  EXPECT_EQ(f.mismatches, 0u);
}
