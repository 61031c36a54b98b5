#include "rchmap/colour_scale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rchmap {

namespace {

/// Wanted number of intervals between ticks; the step is rounded to 1, 2 or
/// 5 times a power of ten, giving 3 to 7 ticks.
constexpr double wanted_intervals = 5.0;
/// A tick within this fraction of a step outside the range still counts as
/// inside (the range ends are floats read from text).
constexpr double tick_slack = 1.0e-9;
/// Largest number of decimals a tick label takes; a 4-byte real has no
/// more significant digits to show.
constexpr int most_decimals = 12;

std::uint8_t blend(std::uint8_t a, std::uint8_t b, double t) noexcept {
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

Rgb colour_at(double position) noexcept {
  if (!(position > 0.0)) return colour_map_stops.front();
  if (position >= 1.0) return colour_map_stops.back();
  const double scaled = position * static_cast<double>(colour_map_stops.size() - 1);
  const std::size_t k = std::min(static_cast<std::size_t>(scaled), colour_map_stops.size() - 2);
  const double t = scaled - static_cast<double>(k);
  const Rgb& a = colour_map_stops[k];
  const Rgb& b = colour_map_stops[k + 1];
  return {blend(a.r, b.r, t), blend(a.g, b.g, t), blend(a.b, b.b, t)};
}

std::string hex_colour(Rgb colour) {
  std::string text = "#";
  for (const std::uint8_t channel : {colour.r, colour.g, colour.b}) {
    char digits[2] = {'0', '0'};
    std::to_chars(channel < 16 ? digits + 1 : digits, digits + 2, channel, 16);
    text.append(digits, 2);
  }
  return text;
}

double ValueScale::position(double value) const noexcept {
  if (!(high > low)) return 0.5;
  return (value - low) / (high - low);
}

ValueScale scale_over(double low, double high) {
  ValueScale scale;
  scale.low = low;
  scale.high = high;
  if (!(high > low)) {
    scale.ticks = {low};
    const double magnitude = std::fabs(low);
    scale.decimals =
        magnitude > 0.0
            ? std::clamp(3 - static_cast<int>(std::floor(std::log10(magnitude))), 0, most_decimals)
            : 0;
    return scale;
  }
  const double raw = (high - low) / wanted_intervals;
  const int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double power = std::pow(10.0, exponent);
  const double mantissa = raw / power;
  const int factor = mantissa < 1.5 ? 1 : mantissa < 3.5 ? 2 : mantissa < 7.5 ? 5 : 10;
  const double step = factor * power;
  const int step_exponent = factor == 10 ? exponent + 1 : exponent;
  scale.decimals = std::clamp(-step_exponent, 0, most_decimals);
  const auto first = static_cast<long long>(std::ceil(low / step - tick_slack));
  const auto last = static_cast<long long>(std::floor(high / step + tick_slack));
  for (long long k = first; k <= last; ++k) scale.ticks.push_back(static_cast<double>(k) * step);
  return scale;
}

std::string tick_label(double value, int decimals) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, r.ptr);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace rchmap
