#include "quadrature/timestamp.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>

namespace quadrature {
namespace {

constexpr std::array<std::string_view, 12> month_names{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

/// Appends `value` right-justified in `width` columns with at least
/// `min_digits` digits (leading zeros), or `width` asterisks when it does not
/// fit: the Iw.m edit of the system's text layer.
void append_integer(std::string& line, int value, int width, int min_digits) {
  std::array<char, 16> digits{};
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::string_view digit_text(digits.data(), static_cast<std::size_t>(end - digits.data()));
  const int zeros = std::max(0, min_digits - static_cast<int>(digit_text.size()));
  const int length = (value < 0 ? 1 : 0) + zeros + static_cast<int>(digit_text.size());
  if (ec != std::errc{} || length > width) {
    line.append(static_cast<std::size_t>(width), '*');
    return;
  }
  line.append(static_cast<std::size_t>(width - length), ' ');
  if (value < 0) line.push_back('-');
  line.append(static_cast<std::size_t>(zeros), '0');
  line.append(digit_text);
}

}  // namespace

ClockValues local_clock() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  // The library stands alone, so its one system difference stays here:
  // the thread-safe local time conversion is spelt differently on Windows.
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  const auto since_second = now - system_clock::from_time_t(seconds);
  const long long millis = duration_cast<milliseconds>(since_second).count();
  ClockValues clock;
  clock.year = local.tm_year + 1900;
  clock.month = local.tm_mon + 1;
  clock.day = local.tm_mday;
  clock.hour = local.tm_hour;
  clock.minute = local.tm_min;
  clock.second = local.tm_sec;
  clock.millisecond = static_cast<int>(millis < 0 ? 0 : (millis > 999 ? 999 : millis));
  return clock;
}

std::string format_timestamp(const ClockValues& clock) {
  int hour_shown = clock.hour;
  std::string_view half_of_day = "AM";
  if (clock.hour == 12) {
    half_of_day = clock.minute == 0 && clock.second == 0 ? "Noon" : "PM";
  } else if (clock.hour > 12) {
    hour_shown = clock.hour - 12;
    half_of_day = "PM";
  }
  // A month outside 1..12 has no name; show a blank one rather than read
  // outside the table.
  const std::string_view month =
      clock.month >= 1 && clock.month <= 12 ? month_names[clock.month - 1] : std::string_view{};

  std::string line;
  append_integer(line, clock.day, 2, 2);
  line.push_back(' ');
  line.append(month);
  line.push_back(' ');
  append_integer(line, clock.year, 4, 1);
  line.append("  ");
  append_integer(line, hour_shown, 2, 1);
  line.push_back(':');
  append_integer(line, clock.minute, 2, 2);
  line.push_back(':');
  append_integer(line, clock.second, 2, 2);
  line.push_back('.');
  append_integer(line, clock.millisecond, 3, 3);
  line.push_back(' ');
  line.append(half_of_day);
  return line;
}

void timestamp(std::ostream& out, const ClockValues& clock) {
  out << format_timestamp(clock) << '\n';
}

void timestamp() { timestamp(std::cout, local_clock()); }

}  // namespace quadrature
