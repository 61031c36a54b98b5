// quadrature::pow(x, y) on every float x for the exponents the library and
// the program use (1.5 in the rules' error scaling, power-law exponents such
// as 1.2 and 0.8) and a few with a special structure.
#include <gtest/gtest.h>

#include <limits>

#include "elementary/reference.hpp"
#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/elementary_functions.hpp"

namespace er = elementary_reference;

namespace {

/// Sweeps every x for one y; `reference` gives the correctly rounded x^y.
template <class Reference>
void expect_every_x(float y, Reference reference) {
  const er::Findings f = er::sweep_all_floats([&](float x) -> std::string {
    const float got = quadrature::pow(x, y);
    const float want = reference(x);
    if (er::same(got, want)) return {};
    return "pow(" + er::hex(x) + ", " + er::hex(y) + ") = " + er::hex(got) +
           ", correctly rounded " + er::hex(want);
  });
  for (const auto& e : f.examples) ADD_FAILURE() << e;
  EXPECT_EQ(f.mismatches, 0u) << "y = " << er::hex(y);
}

}  // namespace

// Exponents whose reference is the C library's double pow, checked for its
// distance to a rounding boundary, with MPFR next to one.
class PowExhaustive : public ::testing::TestWithParam<float> {};

TEST_P(PowExhaustive, EveryXIsCorrectlyRounded) {
  const float y = GetParam();
  expect_every_x(y, [y](float x) { return er::reference_pow(x, y); });
}

INSTANTIATE_TEST_SUITE_P(Exponents, PowExhaustive,
                         ::testing::Values(1.5f, 3.0f, 1.0f / 3.0f, 1.2f, 0.8f));

// Exponents with an exact reference: IEEE square root, division and product
// are correctly rounded in double, and rounding such a double to float once
// more is innocuous (53 >= 2 * 24 + 2); a square of a float is exact in double.
TEST(PowExhaustiveExact, SquareRoot) {
  expect_every_x(0.5f, [](float x) -> float {
    if (x == 0.0f) return 0.0f;                               // pow(-0, 0.5) = +0
    if (x == -std::numeric_limits<float>::infinity()) return -x;  // pow(-inf, 0.5) = +inf
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
  });
}

TEST(PowExhaustiveExact, Square) {
  expect_every_x(2.0f, [](float x) { return static_cast<float>(static_cast<double>(x) * x); });
}

TEST(PowExhaustiveExact, Reciprocal) {
  expect_every_x(-1.0f, [](float x) { return static_cast<float>(1.0 / static_cast<double>(x)); });
}

// The error scaling's t sqrt(t) is the correctly rounded t^1.5 on every float
// but -inf (pow(-inf, 1.5) = +inf by C's rule, t sqrt(t) is NaN; the scaled
// ratio is never negative).
TEST(PowExhaustiveExact, ErrorScalingPowerIsPow) {
  expect_every_x(1.5f, [](float t) {
    if (t == -std::numeric_limits<float>::infinity()) return quadrature::pow(t, 1.5f);
    return quadrature::detail::power_one_and_a_half(t);
  });
}
