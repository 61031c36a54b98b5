// One console line with the local date and time, for instance
//   14 December 2024   3:07:09.042 PM
#pragma once

#include <iosfwd>
#include <string>

namespace quadrature {

/// The clock values the line is made of: month 1..12, day 1..31, hour
/// 0..23, minute and second 0..59, millisecond 0..999.
struct ClockValues {
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

/// The local date and time of the system clock, with milliseconds.
ClockValues local_clock();

/// The timestamp line for the given clock values, without a line end: day
/// (2 digits), month name, year (4 columns), the hour on a 12-hour clock
/// (0..11 before noon) with minutes, seconds and milliseconds, and "AM",
/// "PM" or "Noon" (12:00:00, whatever the milliseconds). A value that does
/// not fit its columns is shown as asterisks.
std::string format_timestamp(const ClockValues& clock);

/// Writes the timestamp line for `clock` to `out`, ended by a line end.
void timestamp(std::ostream& out, const ClockValues& clock);

/// Writes the timestamp line for the current local time to standard output.
void timestamp();

}  // namespace quadrature
