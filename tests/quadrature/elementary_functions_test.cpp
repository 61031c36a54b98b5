// quadrature::exp and quadrature::pow on hard cases and on every special case.
//
// The expected values of the hard-case tables were computed by
// tests/quadrature/elementary_hard_cases.py: exact rational arithmetic where
// the value is rational, 100-digit decimal arithmetic otherwise, rounded once
// to float with a check that no rounding boundary is near. The special cases
// are those of C's expf and powf.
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

struct ExpCase {
  float x;
  float want;
};

// Ordinary arguments, the edges of rounding to 1 (2^-25, 2^-24 on either
// side), the overflow edge, the edges of the first subnormal results
// (2^-150 rounds to 0, 1.5 2^-149 to 2^-148) and of the smallest normal one.
constexpr ExpCase exp_cases[] = {
    {0.0f, 0x1p+0f},
    {0x1p+0f, 0x1.5bf0a8p+1f},
    {-0x1p+0f, 0x1.78b564p-2f},
    {0x1p-25f, 0x1p+0f},
    {0x1p-24f, 0x1.000002p+0f},
    {-0x1p-25f, 0x1p+0f},
    {-0x1p-24f, 0x1.fffffep-1f},
    {0x1p-1f, 0x1.a61298p+0f},
    {0x1.4p+3f, 0x1.5829dcp+14f},
    {-0x1.4p+3f, 0x1.7cd79cp-15f},
    {-0x1.ap+6f, 0.0f},
    {0x1.62e42ep+6f, 0x1.ffff08p+127f},
    {0x1.62e43p+6f, inf},
    {0x1.62e432p+6f, inf},
    {-0x1.9fe366p+6f, 0x1p-149f},
    {-0x1.9fe368p+6f, 0x1p-149f},
    {-0x1.9fe36ap+6f, 0.0f},
    {-0x1.9b7e6cp+6f, 0x1p-148f},
    {-0x1.9b7e6ep+6f, 0x1p-149f},
    {-0x1.9b7e7p+6f, 0x1p-149f},
    {-0x1.5d589ep+6f, 0x1.00004cp-126f},
    {-0x1.5d58ap+6f, 0x1.ffff98p-127f},
    {-0x1.5d58a2p+6f, 0x1.fffe98p-127f},
};

TEST(ElementaryExp, HardCases) {
  for (const ExpCase& c : exp_cases) {
    EXPECT_TRUE(same_float(quadrature::exp(c.x), c.want)) << "exp(" << std::hexfloat << c.x << ")";
  }
}

TEST(ElementaryExp, SpecialCases) {
  EXPECT_TRUE(same_float(quadrature::exp(-0.0f), 1.0f));
  EXPECT_TRUE(same_float(quadrature::exp(inf), inf));
  EXPECT_TRUE(same_float(quadrature::exp(-inf), 0.0f));
  EXPECT_TRUE(std::isnan(quadrature::exp(nan)));
  EXPECT_TRUE(same_float(quadrature::exp(std::numeric_limits<float>::max()), inf));
  EXPECT_TRUE(same_float(quadrature::exp(std::numeric_limits<float>::lowest()), 0.0f));
  EXPECT_TRUE(same_float(quadrature::exp(std::numeric_limits<float>::denorm_min()), 1.0f));
}

TEST(ElementaryExp, CounterCountsOnlyTheAccuratePath) {
  std::uint64_t accurate = 0;
  EXPECT_TRUE(same_float(quadrature::exp(1.0f, accurate), 0x1.5bf0a8p+1f));
  EXPECT_EQ(accurate, 0u);  // e is far from a rounding boundary
}

struct PowCase {
  float x;
  float y;
  float want;
};

// Exact results; results exactly halfway between two floats (rounded to the
// even neighbour, down or up); results just inside and outside the largest
// float and the smallest subnormals; huge y with x next to 1.
constexpr PowCase pow_cases[] = {
    {0x1p+2f, 0x1p-1f, 0x1p+1f},
    {0x1.2p+3f, 0x1.8p+0f, 0x1.bp+4f},
    {0x1p+1f, -0x1.2ap+7f, 0x1p-149f},
    {0x1p+1f, -0x1.2cp+7f, 0.0f},
    {0x1p-1f, 0x1.2ap+7f, 0x1p-149f},
    {0x1p+1f, 0x1.fcp+6f, 0x1p+127f},
    {0x1p+1f, 0x1p+7f, inf},
    {0x1p+1f, -0x1.2bp+7f, 0x1p-149f},
    {0x1.4p+3f, 0x1.3p+5f, 0x1.2ced32p+126f},
    {0x1.4p+3f, -0x1.68p+5f, 0x1p-149f},
    {0x1.001p+0f, 0x1p+1f, 0x1.002p+0f},
    {0x1.0201p+16f, 0x1.8p+0f, 0x1.0303p+24f},
    {0x1.0609p+16f, 0x1.8p+0f, 0x1.091b1cp+24f},
    {0x1.8p-74f, 0x1p+1f, 0x1p-147f},
    {0x1.8p-49f, 0x1.8p+1f, 0x1.cp-146f},
    {0x1.001p-64f, 0x1p+1f, 0x1.002p-128f},
    {0x1.fffffep+127f, 0x1p+0f, 0x1.fffffep+127f},
    {0x1.fffffep+63f, 0x1p+1f, 0x1.fffffcp+127f},
    {0x1p+64f, 0x1p+1f, inf},
    {0x1.fffffep+127f, 0x1.fffffep-1f, 0x1.ffff4cp+127f},
    {0x1.fffffep+127f, 0x1.000002p+0f, inf},
    {0x1.000002p+0f, 0x1p+29f, 0x1.425932p+92f},
    {0x1.000002p+0f, 0x1p+30f, inf},
    {0x1.fffffep-1f, 0x1p+30f, 0x1.969d14p-93f},
    {0x1.fffffep-1f, 0x1p+31f, 0.0f},
    {0x1.000002p+0f, -0x1p+29f, 0x1.969dacp-93f},
    {0x1.000002p+0f, 0x1.dcd65p+29f, inf},
    {0x1.fffffep-1f, -0x1.dcd65p+29f, 0x1.fcee7ep+85f},
    {0x1.00068ep+0f, 0x1.b11bp+19f, 0x1.f99c7cp+127f},
    {0x1.000002p+0f, 0x1.fffffep+23f, 0x1.d8e644p+2f},
    {0x1.428a2ep+85f, 0x1.8p+0f, 0x1.fffffcp+127f},
    {0x1.428a3p+85f, 0x1.8p+0f, inf},
    {0x1.428a32p+85f, 0x1.8p+0f, inf},
    {0x1.fffffep-101f, 0x1.8p+0f, 0.0f},
    {0x1p-100f, 0x1.8p+0f, 0.0f},
    {0x1.000002p-100f, 0x1.8p+0f, 0x1p-149f},
    {0x1.0a402ep-99f, 0x1.8p+0f, 0x1p-149f},
    {0x1.0a403p-99f, 0x1.8p+0f, 0x1p-148f},
    {0x1.0a4032p-99f, 0x1.8p+0f, 0x1p-148f},
    {0x1.965f9ap+106f, 0x1.333334p+0f, 0x1.fffffcp+127f},
    {0x1.965f9cp+106f, 0x1.333334p+0f, inf},
    {0x1.965f9ep+106f, 0x1.333334p+0f, inf},
    {0x1.000038p-125f, 0x1.333334p+0f, 0.0f},
    {0x1.00003ap-125f, 0x1.333334p+0f, 0x1p-149f},
    {0x1.00003cp-125f, 0x1.333334p+0f, 0x1p-149f},
};

TEST(ElementaryPow, HardCases) {
  for (const PowCase& c : pow_cases) {
    EXPECT_TRUE(same_float(quadrature::pow(c.x, c.y), c.want))
        << "pow(" << std::hexfloat << c.x << ", " << c.y << ")";
    // An integral y gives a negative x the sign of (-1)^y.
    if (std::trunc(c.y) == c.y) {
      const bool odd = std::fmod(c.y, 2.0f) != 0.0f;
      EXPECT_TRUE(same_float(quadrature::pow(-c.x, c.y), odd ? -c.want : c.want))
          << "pow(" << std::hexfloat << -c.x << ", " << c.y << ")";
    } else {
      EXPECT_TRUE(std::isnan(quadrature::pow(-c.x, c.y)));
    }
  }
}

TEST(ElementaryPow, HalfwayCasesTakeTheAccuratePath) {
  // 257^3 = 16974593 is odd and has 25 bits: halfway, to the even 16974592.
  std::uint64_t accurate = 0;
  EXPECT_TRUE(same_float(quadrature::pow(66049.0f, 1.5f, accurate), 16974592.0f));
  EXPECT_EQ(accurate, 1u);
}

// C's powf special cases, one row each: x, y, result.
constexpr float max = std::numeric_limits<float>::max();
const PowCase special_cases[] = {
    {nan, 0.0f, 1.0f},        {nan, -0.0f, 1.0f},      {inf, 0.0f, 1.0f},
    {-inf, -0.0f, 1.0f},      {1.0f, nan, 1.0f},       {1.0f, inf, 1.0f},
    {1.0f, -inf, 1.0f},       {-1.0f, inf, 1.0f},      {-1.0f, -inf, 1.0f},
    {nan, 1.0f, nan},         {2.0f, nan, nan},        {-1.0f, nan, nan},
    {0.0f, -3.0f, inf},       {-0.0f, -3.0f, -inf},    {0.0f, -2.0f, inf},
    {-0.0f, -2.0f, inf},      {-0.0f, -0.5f, inf},     {-0.0f, -inf, inf},
    {0.0f, 3.0f, 0.0f},       {-0.0f, 3.0f, -0.0f},    {-0.0f, 2.0f, 0.0f},
    {-0.0f, 0.5f, 0.0f},      {-0.0f, inf, 0.0f},      {0.5f, -inf, inf},
    {-0.5f, -inf, inf},       {2.0f, -inf, 0.0f},      {-2.0f, -inf, 0.0f},
    {0.5f, inf, 0.0f},        {-0.5f, inf, 0.0f},      {2.0f, inf, inf},
    {-2.0f, inf, inf},        {-inf, -3.0f, -0.0f},    {-inf, -2.0f, 0.0f},
    {-inf, -0.5f, 0.0f},      {-inf, 3.0f, -inf},      {-inf, 2.0f, inf},
    {-inf, 0.5f, inf},        {inf, -1.0f, 0.0f},      {inf, 0.5f, inf},
    {-2.0f, 0.5f, nan},       {-max, 1.5f, nan},       {-1.0f, 0.5f, nan},
    {-1.0f, 3.0f, -1.0f},     {-1.0f, 2.0f, 1.0f},     {-1.0f, max, 1.0f},
    {-2.0f, 0x1p24f, inf},    {-0.5f, 0x1p24f, 0.0f},  {-0.5f, 0x1.000002p24f, 0.0f},
    {-2.0f, 0x1.fffffep23f, -inf}, {-0.5f, 0x1.fffffep23f, -0.0f},
};

TEST(ElementaryPow, SpecialCases) {
  for (const PowCase& c : special_cases) {
    EXPECT_TRUE(same_float(quadrature::pow(c.x, c.y), c.want))
        << "pow(" << std::hexfloat << c.x << ", " << c.y << ")";
  }
}

}  // namespace
