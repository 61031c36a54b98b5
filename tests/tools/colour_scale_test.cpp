// The colour map and the tick values of the map scale.
#include "rchmap/colour_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rchmap {
namespace {

// Viridis at ten evenly spaced points, as published for the colour map.
const char* const viridis_ten[] = {"#440154", "#482878", "#3e4a89", "#31688e", "#26828e",
                                   "#1f9e89", "#35b779", "#6dcd59", "#b4de2c", "#fde725"};

TEST(ColourMap, StopsAreViridisAtTenPoints) {
  for (int k = 0; k < 10; ++k) EXPECT_EQ(hex_colour(colour_at(k / 9.0)), viridis_ten[k]) << k;
}

TEST(ColourMap, OutsideTheRangeTakesTheEndColours) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(hex_colour(colour_at(-3.0)), "#440154");
  EXPECT_EQ(hex_colour(colour_at(nan)), "#440154");
  EXPECT_EQ(hex_colour(colour_at(7.0)), "#fde725");
}

TEST(ColourMap, BetweenStopsTheChannelsAreInterpolated) {
  // A quarter of the way from #440154 to #482878: 68 + 4/4 = 69 (45),
  // 1 + 39/4 = 10.75 -> 11 (0b), 84 + 36/4 = 93 (5d).
  EXPECT_EQ(hex_colour(colour_at(0.25 / 9.0)), "#450b5d");
  // Halfway-and-a-bit from #b4de2c to #fde725 (t = 0.75): 180 + 73 x 0.75 =
  // 234.75 -> 235 (eb), 222 + 9 x 0.75 = 228.75 -> 229 (e5), 44 - 7 x 0.75
  // = 38.75 -> 39 (27).
  EXPECT_EQ(hex_colour(colour_at(8.75 / 9.0)), "#ebe527");
}

/// Relative luminance of an sRGB colour.
double luminance(Rgb c) {
  const auto linear = [](int channel) {
    const double s = channel / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

TEST(ColourMap, LightnessRisesWithTheValue) {
  // A larger value is never drawn darker: the order of the values can be
  // read from the map without the colour bar.
  double previous = -1.0;
  for (int n = 0; n <= 200; ++n) {
    const double l = luminance(colour_at(n / 200.0));
    EXPECT_GE(l, previous) << n;
    previous = l;
  }
  EXPECT_GT(luminance(colour_at(1.0)), 10 * luminance(colour_at(0.0)));
}

struct ScaleCase {
  double low, high;
  std::vector<std::string> labels;
};

TEST(ValueScale, TicksAtRoundStepsInsideTheRange) {
  // Step: range / 5 rounded to 1, 2 or 5 x 10^e (7.5 and more rounds up to
  // the next power of ten), by hand for each case.
  const ScaleCase cases[] = {
      // 0.0009 / 5 = 0.00018 -> 0.0002
      {0.0001f, 0.001f, {"0.0002", "0.0004", "0.0006", "0.0008", "0.0010"}},
      // 129 / 5 = 25.8 -> 20
      {62.0, 191.0, {"80", "100", "120", "140", "160", "180"}},
      // 271.5 / 5 = 54.3 -> 50
      {0.0, 271.5, {"0", "50", "100", "150", "200", "250"}},
      // 10 / 5 = 2
      {-3.0, 7.0, {"-2", "0", "2", "4", "6"}},
      // 40 / 5 = 8 -> 10
      {0.0, 40.0, {"0", "10", "20", "30", "40"}},
      // 0.4 / 5 = 0.08 -> 0.1
      {0.0, 0.4, {"0.0", "0.1", "0.2", "0.3", "0.4"}},
      // 3.5e-6 / 5 = 7e-7 -> 5e-7
      {2.83e-6,
       6.33e-6,
       {"0.0000030", "0.0000035", "0.0000040", "0.0000045", "0.0000050", "0.0000055", "0.0000060"}},
  };
  for (const ScaleCase& c : cases) {
    const ValueScale scale = scale_over(c.low, c.high);
    std::vector<std::string> labels;
    for (const double t : scale.ticks) {
      EXPECT_GE(t, c.low - 1e-12) << c.low;
      EXPECT_LE(t, c.high + 1e-12) << c.high;
      labels.push_back(tick_label(t, scale.decimals));
    }
    EXPECT_EQ(labels, c.labels) << c.low << " .. " << c.high;
  }
}

TEST(ValueScale, PositionIsLinearFromLowToHigh) {
  const ValueScale scale = scale_over(12.0, 21.0);
  EXPECT_EQ(scale.position(12.0), 0.0);
  EXPECT_EQ(scale.position(21.0), 1.0);
  EXPECT_NEAR(scale.position(16.0), 4.0 / 9.0, 1e-15);
}

TEST(ValueScale, OneValueGivesOneTickAndTheMiddleColour) {
  const ValueScale scale = scale_over(5.0, 5.0);
  EXPECT_EQ(scale.position(5.0), 0.5);
  ASSERT_EQ(scale.ticks.size(), 1u);
  EXPECT_EQ(tick_label(scale.ticks[0], scale.decimals), "5.000");
  const ValueScale zero = scale_over(0.0, 0.0);
  ASSERT_EQ(zero.ticks.size(), 1u);
  EXPECT_EQ(tick_label(zero.ticks[0], zero.decimals), "0");
}

TEST(ValueScale, LabelsNeverShowMinusZero) {
  EXPECT_EQ(tick_label(-0.0, 2), "0.00");
  EXPECT_EQ(tick_label(-1.0e-12, 2), "0.00");
  EXPECT_EQ(tick_label(-0.25, 2), "-0.25");
  EXPECT_EQ(tick_label(3 * 0.0002, 4), "0.0006");
}

}  // namespace
}  // namespace rchmap
