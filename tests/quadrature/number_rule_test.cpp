// The number rule needs a math function call to give the same bits wherever
// it stands: the library's rules and the tests that compare two of them call
// the same function at the same abscissae, once with arguments the optimizer
// can compute at compile time (a rule inlined with a constant interval) and
// once with run-time values. GCC replaces a call with a known argument by the
// correctly rounded value (from MPFR) unless -frounding-math is given, while
// the C library's single-precision functions are not correctly rounded; then
// the two calls differ in the last bit and so do the rules' results.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The same float, out of the optimizer's sight.
float opaque(float x) {
  volatile float v = x;
  return v;
}

TEST(NumberRule, MathFunctionOfAConstantIsTheRunTimeCall) {
  // 0x1.9609dp-1 = 0.5 + 0.5 x 0.58608723 (rounded) is a node of the
  // 15-point rule on [0, 1]. exp of it is 2.2101129292534294... (200-bit
  // reference): 0.4996 ulp above 0x1.1ae4fap+1, the nearest float, which is
  // what compile-time folding gives; glibc's expf returns 0x1.1ae4fcp+1.
  constexpr float node = 0x1.9609dp-1f;
  EXPECT_EQ(bits(std::exp(node)), bits(std::exp(opaque(node))));
  EXPECT_EQ(bits(std::exp(-node)), bits(std::exp(opaque(-node))));
  EXPECT_EQ(bits(std::pow(node, 1.5f)), bits(std::pow(opaque(node), opaque(1.5f))));
  EXPECT_EQ(bits(std::log(node)), bits(std::log(opaque(node))));
  EXPECT_EQ(bits(std::cos(node)), bits(std::cos(opaque(node))));
  EXPECT_EQ(bits(std::sin(node)), bits(std::sin(opaque(node))));
}

}  // namespace
