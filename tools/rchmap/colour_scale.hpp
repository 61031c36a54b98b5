// The colour scale of the maps: a perceptually uniform colour map over the
// range of the data, and tick values at round numbers inside that range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rchmap {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// Viridis sampled at ten evenly spaced points (dark violet to yellow): its
/// lightness rises steadily, so the order of values reads the same in grey
/// print and to colour-blind eyes. Between the points the colour is
/// interpolated linearly in sRGB, which is also how an SVG gradient through
/// the same stops is drawn, so the colour bar and the cells agree.
inline constexpr std::array<Rgb, 10> colour_map_stops = {{
    {0x44, 0x01, 0x54},
    {0x48, 0x28, 0x78},
    {0x3e, 0x4a, 0x89},
    {0x31, 0x68, 0x8e},
    {0x26, 0x82, 0x8e},
    {0x1f, 0x9e, 0x89},
    {0x35, 0xb7, 0x79},
    {0x6d, 0xcd, 0x59},
    {0xb4, 0xde, 0x2c},
    {0xfd, 0xe7, 0x25},
}};

/// Colour at a position of the map, 0 (lowest value) to 1 (highest); the
/// position is clamped to [0, 1], and a NaN gives the lowest colour.
[[nodiscard]] Rgb colour_at(double position) noexcept;

/// "#rrggbb" in lower case.
[[nodiscard]] std::string hex_colour(Rgb colour);

/// A linear scale from the smallest to the largest value of a map.
struct ValueScale {
  double low = 0.0;
  double high = 0.0;
  std::vector<double> ticks;  // round values in [low, high], increasing
  int decimals = 0;           // digits after the point in the tick labels

  /// Where a value sits on the colour map: (value - low) / (high - low), or
  /// 0.5 when all values are equal.
  [[nodiscard]] double position(double value) const noexcept;
};

/// Scale over [low, high] (low <= high, both finite) with ticks at the
/// multiples of a step of 1, 2 or 5 times a power of ten, chosen to give
/// about five ticks. When low == high the one tick is the value itself.
[[nodiscard]] ValueScale scale_over(double low, double high);

/// Tick label with the scale's decimals ("0.0002", "15", never "-0").
[[nodiscard]] std::string tick_label(double value, int decimals);

}  // namespace rchmap
