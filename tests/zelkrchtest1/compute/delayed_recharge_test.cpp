// The year series of one cell, against an independent double-precision
// computation of the same mathematics.
#include "zelkrchtest1/compute/delayed_recharge.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "zelkrchtest1/compute/kernel_reference.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::context;
using zelk_test::reference_fraction;

TEST(DelayedRecharge, LastYearIsMeanTravelTimeTruncatedPlus100) {
  EXPECT_EQ(last_year_of_series(12.7f, 1.0f), 112);  // 12.7 is held as 12.6999998
  EXPECT_EQ(last_year_of_series(0.0f, 3.0f), 100);
  EXPECT_EQ(last_year_of_series(29.9f, 3.0f), 109);
  EXPECT_EQ(last_year_of_series(30.0f, 3.0f), 110);
  // A quotient beyond every integer still gives a series that reaches the
  // end of the planes, without overflow.
  const float huge = std::numeric_limits<float>::max();
  EXPECT_GE(last_year_of_series(huge, 1.0e-30f), 299);
  EXPECT_GE(last_year_of_series(std::numeric_limits<float>::infinity(), 1.0f), 299);
}

TEST(DelayedRecharge, YearlyRateRampsFromPlaneTwoToPlaneOne) {
  const float expected[] = {2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 1.0f, 1.0f};
  for (int kk = 0; kk < 7; ++kk)
    EXPECT_EQ(yearly_rate(kk, 4, 1.0f, 2.0f), expected[kk] * 365.0f) << kk;
  // nramp = 0: plane 1 from the first year back on, no division.
  EXPECT_EQ(yearly_rate(0, 0, 1.0f, 2.0f), 730.0f);
  EXPECT_EQ(yearly_rate(1, 0, 1.0f, 2.0f), 365.0f);
}

// Integrates a cell and checks every year against the reference fractions,
// and the series' recharge against the reference convolution.
void check_series_against_reference(const CellInput& cell, const CellSeries& series) {
  const KernelContext& k = cell.kernel;
  double drch = 0.0;
  for (std::size_t n = 0; n < series.records.size(); ++n) {
    const YearRecord& r = series.records[n];
    ASSERT_EQ(r.kk, static_cast<int>(n));
    ASSERT_EQ(r.irdt, r.kk + 1);
    const double a = 365.0 * r.kk, b = a + 365.0;
    const double fraction = reference_fraction(k.depth, k.vlct, k.dfst, a, b);
    // epsrel 0.001 on each integral, plus the float kernel's rounding.
    EXPECT_NEAR(r.rdt, fraction, 1.5e-3 * fraction + 1.0e-12) << "kk " << r.kk;
    drch += fraction * r.r0 / 365.0;
  }
  EXPECT_NEAR(series.drch, drch, 2.0e-3 * std::fabs(drch));
}

TEST(DelayedRecharge, ShallowCellEndsAfterItsArrivalsHaveFallenOff) {
  CellInput cell;
  // Mean travel time half a year; the arrivals' tail decays with an e-folding
  // time of 4 dfst / (vlct/365)^2, about 53 days.
  cell.kernel = context(5.0f, 10.0f, 0.01f);
  cell.plane1 = 1.0e-3f;
  cell.plane2 = 2.0e-3f;
  cell.nramp = 5;
  CellSeries series;
  integrate_cell(cell, series);
  ASSERT_FALSE(series.out_of_planes);
  // The series ends long before kkmax = 100.
  ASSERT_GT(series.records.size(), 2u);
  ASSERT_LT(series.records.size(), 30u);
  const YearRecord& last = series.records.back();
  EXPECT_LT(double(last.rdt) * last.r0 / 365.0, 1.0e-15);
  check_series_against_reference(cell, series);
  // Nearly all the water has arrived: the last cumulative fraction is ~1.
  EXPECT_NEAR(last.cumulative, 1.0, 2.0e-3);
}

TEST(DelayedRecharge, DeepCellIsNotCutOffBeforeItsArrivals) {
  // First-year arrivals of a 250 ft deep cell are far below 1e-15.
  CellInput cell;
  cell.kernel = context(250.0f, 3.0f, 0.05f);
  cell.plane1 = 1.0e-3f;
  cell.plane2 = 1.0e-3f;
  cell.nramp = 5;
  CellSeries series;
  integrate_cell(cell, series);
  ASSERT_FALSE(series.out_of_planes);
  EXPECT_LT(series.records.front().rdt, 1.0e-15f);
  // The series passes the mean travel time of 83 years and ends by kkmax.
  ASSERT_GT(series.records.size(), 90u);
  ASSERT_LE(series.records.size(), 184u);
  check_series_against_reference(cell, series);
  // With a constant rate the recharge is the rate times the arrived share.
  EXPECT_NEAR(series.drch, 1.0e-3, 2.0e-6);
}

TEST(DelayedRecharge, SeriesThatOutrunsThePlanesStopsAtYear299) {
  CellInput cell;
  cell.kernel = context(250.0f, 1.0f, 0.05f);  // kkmax = 350, peak near year 250
  cell.plane1 = 1.0e-3f;
  cell.plane2 = 1.0e-3f;
  CellSeries series;
  integrate_cell(cell, series);
  EXPECT_TRUE(series.out_of_planes);
  EXPECT_EQ(series.failing_kk, 299);
  EXPECT_EQ(series.records.size(), 299u);  // years 0 ... 298
}

}  // namespace
}  // namespace zelkrchtest1
