// The travel-time kernel, the year series of one cell and the diagnostics
// record, against an independent double-precision computation of the same
// mathematics.
#include "zelkrchtest1/compute/delayed_recharge.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "zelkrchtest1/output/diagnostics_table.hpp"

namespace zelkrchtest1 {
namespace {

// The kernel in closed form, in double.
double reference_kernel(double z, double v, double d, double t) {
  if (t <= 1.0e-15) return 0.0;
  const double lag = z - v * t / 365.0;
  return v / 365.0 / (2.0 * std::sqrt(std::numbers::pi * d * t)) *
         std::exp(-lag * lag / (4.0 * d * t));
}

// Composite Simpson rule in double; `panels` even.
template <class F>
double simpson(F f, double a, double b, int panels) {
  const double h = (b - a) / panels;
  double sum = f(a) + f(b);
  for (int n = 1; n < panels; ++n) sum += f(a + n * h) * (n % 2 == 1 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

double reference_fraction(double z, double v, double d, double a, double b) {
  return simpson([&](double t) { return reference_kernel(z, v, d, t); }, a, b, 2000);
}

KernelContext context(float depth, float vlct, float dfst) {
  KernelContext c;
  c.depth = depth;
  c.vlct = vlct;
  c.dfst = dfst;
  return c;
}

TEST(TravelTimeKernel, MatchesClosedForm) {
  struct Case {
    float z, v, d, t;
  };
  const Case cases[] = {
      {120.0f, 2.0f, 0.05f, 365.0f * 60.0f},  // at the arrival peak
      {120.0f, 2.0f, 0.05f, 365.0f * 50.0f},  // on the rising limb
      {120.0f, 2.0f, 0.05f, 365.0f * 75.0f},  // on the tail
      {5.0f, 3.0f, 0.05f, 200.0f},            // shallow cell, first year
      {0.0f, 3.0f, 0.05f, 10.0f},             // water table at the surface
      {250.0f, 0.5f, 2.0f, 365.0f * 400.0f},  // strong dispersion
  };
  for (const Case& c : cases) {
    const float value = travel_time_kernel(context(c.z, c.v, c.d), c.t);
    const double expected = reference_kernel(c.z, c.v, c.d, c.t);
    // w, q and the exponent are each rounded to float; an exponent argument
    // of size E carries an absolute rounding error of about E * 6e-8.
    EXPECT_NEAR(value, expected, 2.0e-5 * expected) << c.z << " " << c.t;
  }
}

TEST(TravelTimeKernel, ZeroAtAndBelowCutoffAndForNaN) {
  const KernelContext c = context(0.0f, 3.0f, 0.05f);
  EXPECT_EQ(travel_time_kernel(c, 0.0f), 0.0f);
  EXPECT_EQ(travel_time_kernel(c, 1.0e-15f), 0.0f);
  EXPECT_EQ(travel_time_kernel(c, -5.0f), 0.0f);
  EXPECT_EQ(travel_time_kernel(c, std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_GT(travel_time_kernel(c, 1.0e-3f), 0.0f);
}

TEST(TravelTimeKernel, IntegratesToOneOverAllTimes) {
  struct Case {
    float z, v, d;
  };
  for (const Case c :
       {Case{30.0f, 3.0f, 0.05f}, Case{120.0f, 2.0f, 0.5f}, Case{60.0f, 2.0f, 0.2f}}) {
    const KernelContext k = context(c.z, c.v, c.d);
    const double end = 365.0 * (20.0 * c.z / c.v + 200.0);
    const double total = simpson([&](double t) { return double(travel_time_kernel(k, float(t))); },
                                 0.0, end, 400000);
    EXPECT_NEAR(total, 1.0, 2.0e-4) << c.z << " " << c.v << " " << c.d;
  }
}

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

TEST(DiagnosticsReport, RecordHasTheFixedColumns) {
  YearRecord r;
  r.node = 7;
  r.row = 2;
  r.col = 3;
  r.kk = 100;
  r.irdt = 101;
  r.a = 36500.0f;
  r.b = 36865.0f;
  r.r0 = 0.5f;
  r.rdt = 0.001f;
  r.drch = -1.5f;
  r.cumulative = 0.0f;
  r.abserr = 1.0e-30f;
  r.neval = 61;
  r.ier = 0;
  r.abserr2 = 91.25f;
  r.neval2 = 1281;
  r.ier2 = 1;
  r.samples = {0.0f, 12345678.0f, 100000000.0f, 0.1f, -0.001f};
  const std::string expected = std::string("     7     2     3   100   101") + "  36500.000    " +
                               "  36865.000    " + " 0.50000000    " + " 0.10000000E-02" +
                               " -1.5000000    " + "  0.0000000    " + " 0.10000000E-29" +
                               "     61" + "    0" + "  91.250000    " + "   1281" + "    1" +
                               "  0.0000000    " + "  12345678.    " + " 0.10000000E+09" +
                               " 0.10000000    " + "-0.10000000E-02";
  ASSERT_EQ(expected.size(), diagnostics_record_width);
  std::array<char, 300> buffer{};
  char* const end = format_year_record(buffer.data(), r);
  EXPECT_EQ(std::string(buffer.data(), end), expected);
}

// format_series copies fields a record shares with the one before; the text
// must be what formatting each record alone gives.
std::string records_one_by_one(const CellSeries& series) {
  std::string text;
  std::array<char, diagnostics_record_width> line{};
  for (const YearRecord& r : series.records) {
    text.append(line.data(), format_year_record(line.data(), r));
    text += "\r\n";
  }
  return text;
}

std::string records_as_series(const CellSeries& series) {
  std::string text(series.records.size() * diagnostics_line_length, '?');
  const char* const end = format_series(text.data(), series);
  EXPECT_EQ(end, text.data() + text.size());
  return text;
}

TEST(DiagnosticsReport, SeriesTextIsThatOfEachRecordAlone) {
  // Real series: a ramp (r0 changes for nramp years, then stays), arrivals
  // rising and falling, and the long tail of a deep cell.
  for (const float depth : {0.0f, 5.0f, 60.0f, 250.0f}) {
    CellInput cell;
    cell.node = 1234;
    cell.row = 4;
    cell.col = 34;
    cell.kernel = context(depth, 3.0f, 0.05f);
    cell.plane1 = 2.0e-4f;
    cell.plane2 = 7.5e-4f;
    cell.nramp = 5;
    CellSeries series;
    integrate_cell(cell, series);
    ASSERT_GT(series.records.size(), 1u);
    EXPECT_EQ(records_as_series(series), records_one_by_one(series)) << "depth " << depth;
  }
  // Equal values with different bits are not shared: a sample of -0.0
  // after one of +0.0, a year that does not begin where the last ended, and
  // a record of another cell.
  CellSeries series;
  YearRecord r;
  r.node = 7;
  r.row = 1;
  r.col = 7;
  r.a = 0.0f;
  r.b = 365.0f;
  r.r0 = 0.25f;
  r.samples = {0.0f, 1.0f, 2.0f, 3.0f, 0.0f};
  series.records.push_back(r);
  r.kk = 1;
  r.a = 730.0f;
  r.b = 1095.0f;
  r.samples[0] = -0.0f;
  series.records.push_back(r);
  r.kk = 2;
  r.node = 8;
  r.col = 8;
  r.a = 1095.0f;
  r.r0 = -0.25f;
  series.records.push_back(r);
  EXPECT_EQ(records_as_series(series), records_one_by_one(series));
}

TEST(DiagnosticsReport, HeaderLabelsEndInTheLastColumnOfTheirFields) {
  const std::string_view header = diagnostics_header();
  ASSERT_EQ(header.size(), diagnostics_record_width);
  const int widths[] = {6,  6, 6, 6,  6, 15, 15, 15, 15, 15, 15,
                        15, 7, 5, 15, 7, 5,  15, 15, 15, 15, 15};
  std::size_t end = 0;
  for (const int w : widths) {
    end += static_cast<std::size_t>(w);
    EXPECT_NE(header[end - 1], ' ') << "field ending at column " << end;
    if (end < header.size()) {
      EXPECT_EQ(header[end], ' ') << "field ending at column " << end;
    }
  }
  EXPECT_EQ(end, diagnostics_record_width);
}

}  // namespace
}  // namespace zelkrchtest1
