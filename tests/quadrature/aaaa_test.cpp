/*
 * Checks one function's call form at compile time, then calls it once.
 */
#include "quadrature/aaaa.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(Aaaa, TakesNothingReturnsNothingAndCannotThrow) {
  // Neither assertion evaluates its operand, so no call happens here.
  static_assert(std::is_same_v<decltype(quadrature::aaaa()), void>);
  static_assert(noexcept(quadrature::aaaa()));
  EXPECT_NO_THROW(quadrature::aaaa());
}

}  // namespace
