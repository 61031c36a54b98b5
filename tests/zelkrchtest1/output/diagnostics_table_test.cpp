// The diagnostics table's records: fixed columns, the text a series shares
// with the record before, and the header's labels.
#include "zelkrchtest1/output/diagnostics_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "zelkrchtest1/compute/kernel_reference.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::context;

TEST(DiagnosticsTable, RecordHasTheFixedColumns) {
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

TEST(DiagnosticsTable, SeriesTextIsThatOfEachRecordAlone) {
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

TEST(DiagnosticsTable, HeaderLabelsEndInTheLastColumnOfTheirFields) {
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
