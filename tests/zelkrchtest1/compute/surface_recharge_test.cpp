// Surface recharge: the power law per zone and season, the summer
// enhancement, and the total rates per period, with hand-worked numbers.
#include "zelkrchtest1/compute/surface_recharge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include "zelkrchtest1/grid_fixture.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

struct Fixture {
  std::ostringstream console_lines;
  Console console{console_lines};
  RunData d;
  SurfaceInputs& in = d.inputs;
  SurfaceRecharge& surface = d.surface;

  Fixture(int ntrs, int nrow, int ncol, int nzon, float enhf = 2.0f) {
    zelk_test::allocate_grid(d, ntrs, nrow, ncol, nzon);
    in.enhf = enhf;
  }
  void coefficients(long zone, long season, float p0, float a, float b) {
    in.rseg(zone, 1, season) = p0;
    in.rseg(zone, 2, season) = a;
    in.rseg(zone, 3, season) = b;
  }
  void precipitation_recharge() {
    compute_precipitation_recharge(console, d.dimensions, in, surface);
  }
  void total_surface_recharge() { compute_total_surface_recharge(console, d.dimensions, surface); }
  void surface_recharge() { compute_surface_recharge(console, d.dimensions, in, surface); }
  /// For a test of the total rates alone: the storage of the inputs as the
  /// first phase hands it on, to be filled with the rates it would leave.
  void rates_given() {
    surface.precipitation_recharge = std::move(in.prcp);
    surface.enhancement = std::move(in.ifrc);
    surface.rtrn = std::move(in.rtrn);
  }
};

TEST(SurfaceRecharge, WorkedSeasonOneExample) {
  // P0 = 2, a = 0.5, b = 1 and 14 inches: 0.5 x 12 / 12 / 182.5 = 1/365 ft/d;
  // with enhf 2 and fraction 0.25 the enhancement is half of that.
  Fixture f(2, 1, 1, 1);
  f.coefficients(1, 1, 2.0f, 0.5f, 1.0f);
  f.coefficients(1, 2, 0.0f, 1.0f, 1.0f);
  f.in.izone(1, 1) = 1.0f;
  f.in.prcp(1, 1, 1) = 14.0f;
  f.in.ifrc(1, 1, 1) = 0.25f;
  f.precipitation_recharge();
  EXPECT_EQ(f.surface.precipitation_recharge(1, 1, 1), 0.0027397261f);
  EXPECT_EQ(f.surface.precipitation_recharge(1, 1, 1), static_cast<float>(1.0 / 365.0));
  EXPECT_EQ(f.surface.enhancement(1, 1, 1), 0.0013698631f);
  EXPECT_EQ(f.surface.enhancement(1, 1, 1), f.surface.precipitation_recharge(1, 1, 1) / 2.0f);
  EXPECT_EQ(f.console_lines.str(), " Compute precip recharge and summer irr. enh.\n");
}

TEST(SurfaceRecharge, SeasonTwoUsesItsOwnCoefficientsAndLeavesFractionAlone) {
  // Period 1 is a season-2 period: P0 = 4, a = 3, b = 0.5 and 20 inches give
  // 3 x 16^0.5 / 12 / 182.5 = 1/182.5.
  Fixture f(1, 1, 1, 1);
  f.coefficients(1, 1, 100.0f, 1.0f, 1.0f);
  f.coefficients(1, 2, 4.0f, 3.0f, 0.5f);
  f.in.izone(1, 1) = 1.0f;
  f.in.prcp(1, 1, 1) = 20.0f;  // period 0: below the season-1 threshold 100
  f.in.prcp(1, 1, 2) = 20.0f;
  f.in.ifrc(1, 1, 1) = 0.5f;
  f.precipitation_recharge();
  EXPECT_EQ(f.surface.precipitation_recharge(1, 1, 1), 0.0f);
  EXPECT_EQ(f.surface.enhancement(1, 1, 1), 0.0f);  // no season-1 recharge, no enhancement
  EXPECT_EQ(f.surface.precipitation_recharge(1, 1, 2), static_cast<float>(1.0 / 182.5));
}

TEST(SurfaceRecharge, PowerLawRoundsTheDifferenceAndThePowerToFloat) {
  // P - P0 = 10.3 - 0.1 is rounded to float before the power, the power is
  // the single-precision one, and the scaling is rounded once at the store.
  Fixture f(1, 1, 1, 1);
  f.coefficients(1, 1, 0.1f, 0.7f, 1.3f);
  f.coefficients(1, 2, 0.1f, 0.7f, 1.3f);
  f.in.izone(1, 1) = 1.0f;
  f.in.prcp(1, 1, 1) = 10.3f;
  f.precipitation_recharge();
  const float d = static_cast<float>(static_cast<double>(10.3f) - static_cast<double>(0.1f));
  const float p = powf(d, 1.3f);
  const float expected = static_cast<float>(static_cast<double>(p) * 0.7f / 12.0 / 182.5);
  EXPECT_EQ(f.surface.precipitation_recharge(1, 1, 1), expected);
  // Within float rounding of the exact law 0.7 x 10.2^1.3 / 12 / 182.5.
  const double exact = 0.7 * std::pow(10.2, 1.3) / 2190.0;
  EXPECT_NEAR(f.surface.precipitation_recharge(1, 1, 1), exact, 4e-7 * exact);
}

TEST(SurfaceRecharge, ThresholdAndZoneMismatchGiveZero) {
  // Columns: 1 precipitation equal to P0; 2 zone 0; 3 zone above nzon;
  // 4 zone 1.5; 5 zone NaN; 6 precipitation NaN; 7 a proper cell in zone 2.
  Fixture f(2, 1, 7, 2);
  for (long z = 1; z <= 2; ++z) {
    f.coefficients(z, 1, 2.0f, 0.5f, 1.0f);
    f.coefficients(z, 2, 2.0f, 0.5f, 1.0f);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float zones[] = {1.0f, 0.0f, 3.0f, 1.5f, nan, 1.0f, 2.0f};
  for (long j = 1; j <= 7; ++j) {
    f.in.izone(j, 1) = zones[j - 1];
    for (long k = 1; k <= 3; ++k) f.in.prcp(j, 1, k) = 14.0f;
    f.in.ifrc(j, 1, 1) = 0.5f;
    f.in.ifrc(j, 1, 2) = 0.5f;
  }
  for (long k = 1; k <= 3; ++k) {
    f.in.prcp(1, 1, k) = 2.0f;
    f.in.prcp(6, 1, k) = nan;
  }
  f.precipitation_recharge();
  for (long j = 1; j <= 6; ++j) {
    for (long k = 1; k <= 3; ++k)
      EXPECT_EQ(f.surface.precipitation_recharge(j, 1, k), 0.0f) << j << " " << k;
    EXPECT_EQ(f.surface.enhancement(j, 1, 1), 0.0f) << j;
    EXPECT_EQ(f.surface.enhancement(j, 1, 2), 0.0f) << j;
  }
  const float rate = static_cast<float>(12.0 * 0.5 / 12.0 / 182.5);
  for (long k = 1; k <= 3; ++k) EXPECT_EQ(f.surface.precipitation_recharge(7, 1, k), rate);
  // Each year slot is multiplied exactly once: by its season-1 period.
  EXPECT_EQ(f.surface.enhancement(7, 1, 1),
            static_cast<float>(static_cast<double>(rate) * 2.0 * 0.5));
  EXPECT_EQ(f.surface.enhancement(7, 1, 2),
            static_cast<float>(static_cast<double>(rate) * 2.0 * 0.5));
}

TEST(SurfaceRecharge, TotalRatesFollowTheirFormulas) {
  // Dyadic values make every sum exact: the expected rates are exact.
  Fixture f(5, 1, 1, 0);
  f.rates_given();
  const float p[] = {0.25f, 0.5f, 0.75f, 1.5f, 2.5f, 4.5f};  // periods 0 ... 5
  for (long k = 0; k <= 5; ++k) f.surface.precipitation_recharge(1, 1, k + 1) = p[k];
  const float e[] = {0.125f, 0.0625f, 0.03125f};  // year slots 1 ... 3
  const float r[] = {1.0f, 2.0f, 4.0f};
  for (long y = 1; y <= 3; ++y) {
    f.surface.enhancement(1, 1, y) = e[y - 1];
    f.surface.rtrn(1, 1, y) = r[y - 1];
  }
  f.surface.trate(1, 1, 4) = 99.0f;  // overwritten
  f.total_surface_recharge();
  EXPECT_EQ(f.surface.trate(1, 1, 1), 0.375f);                                 // (0.25 + 0.5) / 2
  EXPECT_EQ(f.surface.trate(1, 1, 2), (0.25f + 0.125f + 1.0f + 0.5f) / 2.0f);  // 0.9375
  EXPECT_EQ(f.surface.trate(1, 1, 3), 0.75f + 0.0625f + 2.0f);                 // k = 2: slot 2
  EXPECT_EQ(f.surface.trate(1, 1, 4), 1.5f);                    // k = 3: precipitation only
  EXPECT_EQ(f.surface.trate(1, 1, 5), 2.5f + 0.03125f + 4.0f);  // k = 4: slot 3
  EXPECT_EQ(f.surface.trate(1, 1, 6), 4.5f);                    // odd last period
  EXPECT_EQ(f.console_lines.str(), " Total surface recharge\n");
}

TEST(SurfaceRecharge, TotalRateSumsAreRoundedOnce) {
  // 1 + 2^-24 + 2^-24 is not a float; summed in float step by step it would
  // lose both small terms, summed in double and rounded once it keeps them.
  Fixture f(2, 1, 1, 0);
  f.rates_given();
  const float tiny = std::ldexp(1.0f, -24);
  f.surface.precipitation_recharge(1, 1, 3) = 1.0f;
  f.surface.enhancement(1, 1, 2) = tiny;
  f.surface.rtrn(1, 1, 2) = tiny;
  f.total_surface_recharge();
  EXPECT_EQ(f.surface.trate(1, 1, 3), 1.0f + std::ldexp(1.0f, -23));
}

TEST(SurfaceRecharge, NoZonesLeavesReturnFlowAlone) {
  Fixture f(4, 2, 1, 0);
  for (long i = 1; i <= 2; ++i) {
    for (long k = 1; k <= 5; ++k) f.in.prcp(1, i, k) = 30.0f;
    for (long y = 1; y <= 3; ++y) {
      f.in.ifrc(1, i, y) = 0.5f;
      f.in.rtrn(1, i, y) = 0.5f * static_cast<float>(y) + static_cast<float>(i);
    }
  }
  f.surface_recharge();
  for (long i = 1; i <= 2; ++i) {
    EXPECT_EQ(f.surface.trate(1, i, 1), 0.0f);
    EXPECT_EQ(f.surface.trate(1, i, 2), f.surface.rtrn(1, i, 1) / 2.0f);
    EXPECT_EQ(f.surface.trate(1, i, 3), f.surface.rtrn(1, i, 2));
    EXPECT_EQ(f.surface.trate(1, i, 4), 0.0f);
    EXPECT_EQ(f.surface.trate(1, i, 5), f.surface.rtrn(1, i, 3));
  }
}

TEST(SurfaceRecharge, OnePeriodStopsAtPeriodTwo) {
  Fixture f(0, 1, 1, 0);
  try {
    f.surface_recharge();
    FAIL() << "no stop";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.message(), "Index '2' of dimension 3 of array 'prcp' above upper bound of 1");
    EXPECT_EQ(stop.status(), 2);
  }
}

TEST(SurfaceRecharge, TwoPeriodsSetOnlyTheFirstTwoRates) {
  Fixture f(1, 1, 1, 1);
  f.coefficients(1, 1, 2.0f, 0.5f, 1.0f);
  f.coefficients(1, 2, 1.0f, 0.25f, 1.0f);
  f.in.izone(1, 1) = 1.0f;
  f.in.prcp(1, 1, 1) = 14.0f;
  f.in.prcp(1, 1, 2) = 3.0f;
  f.surface_recharge();
  const double p1 = static_cast<float>(1.0 / 365.0);
  const double p2 = static_cast<float>(2.0 * 0.25 / 12.0 / 182.5);
  EXPECT_EQ(f.surface.trate(1, 1, 1), static_cast<float>((p1 + p2) / 2.0));
  EXPECT_EQ(f.surface.trate(1, 1, 2),
            static_cast<float>((p1 + p2) / 2.0));  // no fraction, no return flow
  EXPECT_EQ(f.surface.trate.upper(3), 2);
}

}  // namespace
}  // namespace zelkrchtest1
