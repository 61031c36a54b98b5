/*
 * Checks the text of a time stamp, first for fixed clock values and then for the machine's own
 * clock. The fixed cases fill ClockValues in the order year, month, day, hour, minute, second,
 * millisecond, so the whole line can be compared exactly. The tests that read the real clock can
 * only check the layout of the line and the range of each field.
 */
#include "quadrature/timestamp.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace {

using quadrature::ClockValues;

struct Case {
  ClockValues clock;
  const char* line;
};

TEST(Timestamp, LineForGivenClockValues) {
  const Case cases[] = {
      // Afternoon: three blanks between the year and a one-digit hour.
      {{2024, 12, 14, 15, 7, 9, 42}, "14 December 2024   3:07:09.042 PM"},
      // The hour after midnight is 0, before noon.
      {{2024, 7, 5, 0, 30, 0, 0}, "05 July 2024   0:30:00.000 AM"},
      // Noon exactly, whatever the milliseconds; a second later it is PM.
      {{2024, 7, 5, 12, 0, 0, 500}, "05 July 2024  12:00:00.500 Noon"},
      {{2024, 7, 5, 12, 0, 1, 0}, "05 July 2024  12:00:01.000 PM"},
      {{2024, 7, 5, 12, 1, 0, 0}, "05 July 2024  12:01:00.000 PM"},
      // September fills the month column; 23 h is 11 PM.
      {{2024, 9, 1, 23, 59, 59, 999}, "01 September 2024  11:59:59.999 PM"},
      {{2024, 1, 31, 11, 59, 59, 1}, "31 January 2024  11:59:59.001 AM"},
      {{2024, 5, 9, 13, 5, 6, 70}, "09 May 2024   1:05:06.070 PM"},
      // A year wider than its 4 columns shows as asterisks.
      {{10000, 2, 29, 6, 0, 0, 0}, "29 February ****   6:00:00.000 AM"},
  };
  // The stream overload must write the same text as format_timestamp, followed by a single
  // newline.
  for (const Case& c : cases) {
    EXPECT_EQ(quadrature::format_timestamp(c.clock), c.line);
    std::ostringstream out;
    quadrature::timestamp(out, c.clock);
    EXPECT_EQ(out.str(), std::string(c.line) + "\n");
  }
}

TEST(Timestamp, EveryMonthHasItsName) {
  const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
  for (int month = 1; month <= 12; ++month) {
    const std::string line = quadrature::format_timestamp({2001, month, 2, 8, 0, 0, 0});
    EXPECT_EQ(line, "02 " + std::string(names[month - 1]) + " 2001   8:00:00.000 AM");
  }
}

TEST(Timestamp, WritesOneLineOfTheCurrentTimeToStandardOutput) {
  testing::internal::CaptureStdout();
  quadrature::timestamp();
  const std::string written = testing::internal::GetCapturedStdout();
  // The pattern has to match the whole output, so an extra line or a missing newline fails.
  // Leading blanks are allowed in the year and the hour, and the seconds may pass 59 where the
  // minutes may not.
  const std::regex layout(
      "\\d\\d (January|February|March|April|May|June|July|August|September|October|November|"
      "December) [ \\d]{3}\\d  [ 1]\\d:[0-5]\\d:[0-6]\\d\\.\\d{3} (AM|PM|Noon)\n");
  EXPECT_TRUE(std::regex_match(written, layout)) << written;
}

TEST(Timestamp, LocalClockValuesAreInRange) {
  const ClockValues c = quadrature::local_clock();
  EXPECT_GE(c.year, 2000);
  EXPECT_GE(c.month, 1);
  EXPECT_LE(c.month, 12);
  EXPECT_GE(c.day, 1);
  EXPECT_LE(c.day, 31);
  EXPECT_GE(c.hour, 0);
  EXPECT_LE(c.hour, 23);
  EXPECT_GE(c.minute, 0);
  EXPECT_LE(c.minute, 59);
  EXPECT_GE(c.second, 0);
  // A leap second is reported as 60, so the bound is one above that of the minutes.
  EXPECT_LE(c.second, 60);
  EXPECT_GE(c.millisecond, 0);
  EXPECT_LE(c.millisecond, 999);
}

}  // namespace
