// quadrature::log against an independent reference on every float: zero, subnormal,
// negative, infinite and NaN arguments included.
//
// Both overloads are checked (the one with the counter must give the same
// bits), and the number of arguments that take the accurate path is printed.
#include <gtest/gtest.h>

#include <cstdint>

#include "elementary/reference.hpp"
#include "quadrature/elementary_functions.hpp"

namespace er = elementary_reference;

TEST(LogExhaustive, EveryFloatIsCorrectlyRounded) {
  er::check_every_float(
      "log", [](float x) { return quadrature::log(x); },
      [](float x, std::uint64_t& count) { return quadrature::log(x, count); },
      er::reference_log);
}
