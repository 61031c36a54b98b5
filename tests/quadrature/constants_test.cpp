#include "quadrature/constants.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The documented values are given to 8 significant digits, which pins a float
// down to within one unit in the last place.
constexpr double documented_digits_tolerance = 1.0e-7;
TEST(Constants, MachineConstantsAreThoseOfTheFloatFormat) {
  EXPECT_EQ(quadrature::epmach, std::ldexp(1.0f, -23));
  EXPECT_EQ(quadrature::uflow, std::ldexp(1.0f, -126));
  EXPECT_EQ(quadrature::oflow, std::ldexp(2.0f - std::ldexp(1.0f, -23), 127));
}

struct DerivedCase {
  const char* name;
  float value;
  float expected;
};

TEST(Constants, DerivedConstantsHoldTheirFloatValues) {
  const DerivedCase cases[] = {
      {"50 epmach", quadrature::roundoff_floor, 5.9604645e-06f},
      {"uflow / (50 epmach)", quadrature::roundoff_floor_threshold, 1.9721522e-33f},
      {"100 epmach", quadrature::extrapolating_roundoff_limit, 1.1920929e-05f},
      {"0.5 epmach", quadrature::extrapolation_error_floor, 5.9604645e-08f},
      {"1 - 50 epmach", quadrature::sign_test_factor, 0.99999404f},
      {"1 - 0.5 epmach", quadrature::breakpoint_sign_test_factor, 0.99999994f},
      {"1 + 1000 epmach", quadrature::tiny_interval_factor, 1.0001192f},
      {"1000 uflow", quadrature::tiny_interval_offset, 1.1754944e-35f},
      {"10000 uflow", quadrature::qage_tiny_interval_offset, 1.1754944e-34f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.value, c.expected, documented_digits_tolerance * c.expected) << c.name;
  }
  EXPECT_EQ(quadrature::extrapolation_error_floor, std::ldexp(1.0f, -24));
}

TEST(Constants, PiIsTheNearestFloat) {
  // pi = 3.14159265358979...; the floats around it are 0x1.921fb4p+1 and
  // 0x1.921fb6p+1 = 3.14159274, 8.7e-8 above pi and the nearer of the two.
  constexpr double pi = 3.14159265358979323846;
  EXPECT_EQ(quadrature::pi, 0x1.921fb6p+1f);
  EXPECT_LE(std::abs(static_cast<double>(quadrature::pi) - pi), std::ldexp(1.0, -23));
}

}  // namespace
