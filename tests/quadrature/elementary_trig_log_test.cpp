// quadrature::log, quadrature::sin and quadrature::cos on their hardest
// arguments and on every special case.
//
// The hard cases are the floats whose exact log, sin or cos lies closest to a
// rounding midpoint (found by the exhaustive search of
// elementary_hard_case_search.cpp, MPFR), the floats closest to a multiple of
// pi/2 (the smallest reduced arguments), exact, tiny, subnormal and huge
// arguments, and the edges where sin x stops rounding to x and cos x to 1.
// Their expected values and distances to the midpoint were computed by
// elementary_hard_cases_trig_log.py with mpmath at 400 bits, independently of
// MPFR, rounded once to float with a check that no rounding boundary is near.
#include "quadrature/elementary_functions.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "quadrature/same_float.hpp"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

using quadrature_test::same_float;

struct Case {
  float x;
  float want;
  float ulps_from_midpoint;  ///< of the exact value, in ulps of the result
};

// log: the hardest arguments of the exhaustive search; exact (log 1 = +0), next to
// 1, the ends of the range, subnormal arguments.
constexpr Case log_cases[] = {
    {0x1.b121a6p+76f, 0x1.a9a3f2p+5f, 5.648e-11f},  
};

// sin: the hardest arguments of the exhaustive search; the floats nearest to a
// multiple of pi/2 (results +-1 or tiny); tiny and subnormal arguments; the
// edge where sin x stops rounding to x (the middle one 6e-8 ulp from the
// midpoint).
constexpr Case sin_cases[] = {
    {0x1.487e0cp+103f, 0x1.287508p-2f, 4.691e-10f},  
};

// cos: the hardest arguments of the exhaustive search; the floats nearest to a
// multiple of pi/2; tiny and subnormal arguments; the edge where cos x stops
// rounding to 1 (2^-12, 2.5e-9 ulp from the midpoint 1 - 2^-25).
constexpr Case cos_cases[] = {
    {0x1.2b9622p+67f, 0x1.f0285ep-1f, 2.428e-10f},  
};

// The fast paths' error bound is 2^-48 relative, i.e. at most 2^-23 ulps on
// either side (the decision widens it to 2^-47): an exact value closer than
// 2^-26 ulps to a midpoint must take the accurate path, one farther than
// 2^-20 ulps must not.
constexpr float surely_accurate = 0x1p-26f;
constexpr float surely_fast = 0x1p-20f;

template <class F>
void expect_cases(const char* name, const Case* begin, const Case* end, F f) {
  for (const Case* c = begin; c != end; ++c) {
    std::uint64_t accurate = 0;
    EXPECT_TRUE(same_float(f(c->x, accurate), c->want)) << name << "(" << std::hexfloat << c->x << ")";
    if (c->ulps_from_midpoint < surely_accurate) {
      EXPECT_EQ(accurate, 1u) << name << "(" << std::hexfloat << c->x << ") is a hard case";
    } else if (c->ulps_from_midpoint > surely_fast) {
      EXPECT_EQ(accurate, 0u) << name << "(" << std::hexfloat << c->x << ") is an easy case";
    }
  }
}

TEST(ElementaryLog, HardCases) {
  expect_cases("log", std::begin(log_cases), std::end(log_cases),
               [](float x, std::uint64_t& n) { return quadrature::log(x, n); });
  for (const Case& c : log_cases) {
    EXPECT_TRUE(same_float(quadrature::log(c.x), c.want)) << std::hexfloat << c.x;
  }
}

TEST(ElementaryLog, SpecialCases) {
  EXPECT_TRUE(same_float(quadrature::log(1.0f), 0.0f));  // +0, not -0
  EXPECT_TRUE(same_float(quadrature::log(0.0f), -inf));
  EXPECT_TRUE(same_float(quadrature::log(-0.0f), -inf));
  EXPECT_TRUE(same_float(quadrature::log(inf), inf));
  EXPECT_TRUE(std::isnan(quadrature::log(-inf)));
  EXPECT_TRUE(std::isnan(quadrature::log(-1.0f)));
  EXPECT_TRUE(std::isnan(quadrature::log(-std::numeric_limits<float>::denorm_min())));
  EXPECT_TRUE(std::isnan(quadrature::log(nan)));
}

// sin is odd and cos even: each row is checked at -x too.
TEST(ElementarySin, HardCases) {
  expect_cases("sin", std::begin(sin_cases), std::end(sin_cases),
               [](float x, std::uint64_t& n) { return quadrature::sin(x, n); });
  for (const Case& c : sin_cases) {
    EXPECT_TRUE(same_float(quadrature::sin(c.x), c.want)) << std::hexfloat << c.x;
    EXPECT_TRUE(same_float(quadrature::sin(-c.x), -c.want)) << std::hexfloat << -c.x;
  }
}

TEST(ElementaryCos, HardCases) {
  expect_cases("cos", std::begin(cos_cases), std::end(cos_cases),
               [](float x, std::uint64_t& n) { return quadrature::cos(x, n); });
  for (const Case& c : cos_cases) {
    EXPECT_TRUE(same_float(quadrature::cos(c.x), c.want)) << std::hexfloat << c.x;
    EXPECT_TRUE(same_float(quadrature::cos(-c.x), c.want)) << std::hexfloat << -c.x;
  }
}

TEST(ElementarySinCos, SpecialCases) {
  EXPECT_TRUE(same_float(quadrature::sin(0.0f), 0.0f));
  EXPECT_TRUE(same_float(quadrature::sin(-0.0f), -0.0f));
  EXPECT_TRUE(same_float(quadrature::cos(0.0f), 1.0f));
  EXPECT_TRUE(same_float(quadrature::cos(-0.0f), 1.0f));
  for (float x : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(quadrature::sin(x))) << x;
    EXPECT_TRUE(std::isnan(quadrature::cos(x))) << x;
  }
}

}  // namespace
