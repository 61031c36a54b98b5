// quadrature::sin against an independent reference on every float: the
// arguments up to the largest float (reduced through the bits of 2/pi),
// subnormals, +-0, +-inf and NaN included.
//
// Both overloads are checked (the one with the counter must give the same
// bits), and the number of arguments that take the accurate path is printed.
#include <gtest/gtest.h>

#include <cstdint>

#include "elementary/reference.hpp"
#include "quadrature/elementary_functions.hpp"

namespace er = elementary_reference;

TEST(SinExhaustive, EveryFloatIsCorrectlyRounded) {
  er::check_every_float(
      "sin", [](float x) { return quadrature::sin(x); },
      [](float x, std::uint64_t& count) { return quadrature::sin(x, count); },
      er::reference_sin);
}
