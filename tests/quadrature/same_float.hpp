// Comparing floats bit for bit in tests of the library's functions.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ios>

namespace quadrature_test {

/// Same bits (so +0 and -0 differ), or both not a number.
inline ::testing::AssertionResult same_float(float got, float want) {
  if ((got != got && want != want) ||
      std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << want;
}

}  // namespace quadrature_test
