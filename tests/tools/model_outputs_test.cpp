// Reading the recharge program's result files back as grids: grid size from
// the control file, values and inactive cells of each file, and the errors
// for files that do not fit the grid.
#include "rchmap/model_outputs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/model_folder.hpp"

namespace rchmap {
namespace {

using zelk_test::TempFolder;

// Runs body and hands back the message of the MapInputError it throws, so a test can compare the
// whole text in one expression. An exception of another type is not caught here and ends the test
// through GoogleTest.
template <class Body>
std::string error_of(Body&& body) {
  try {
    body();
  } catch (const MapInputError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no error";
  return "";
}

TEST(GridSize, RowsAndColumnsAreControlEntriesTwoAndThree) {
  const TempFolder folder;
  // The 60 stands on line four yet is the third entry, because a blank line is not counted as one.
  // The words after each number must not disturb the reading.
  folder.write("rchcontrol.txt",
               "134          ntrs: last stress period\r\n"
               "40           nrow, with a comment\r\n"
               "\r\n"
               "60           ncol (after a blank line: the read goes on)\r\n"
               "4            nzon\r\n");
  const GridSize grid = read_grid_size(folder.path() / "rchcontrol.txt");
  EXPECT_EQ(grid.nrow, 40);
  EXPECT_EQ(grid.ncol, 60);
}

TEST(GridSize, BadOrMissingEntriesAreNamed) {
  const TempFolder folder;
  const auto control = folder.path() / "rchcontrol.txt";
  // This check has to come before the first write below, while the folder does not yet hold a
  // control file.
  EXPECT_EQ(error_of([&] { read_grid_size(control); }), "cannot open " + control.string());
  folder.write("rchcontrol.txt", "134\nforty rows\n60\n");
  EXPECT_EQ(error_of([&] { read_grid_size(control); }),
            control.string() + ", entry 2 (nrow): Bad integer for item 1 in list input");
  folder.write("rchcontrol.txt", "134\n40\n");
  EXPECT_EQ(error_of([&] { read_grid_size(control); }),
            control.string() + ", entry 3 (ncol): End of file");
  // Zero is a readable integer, so it gets past the reading of the entries and is refused by the
  // check on the grid's size, whose message gives both numbers.
  folder.write("rchcontrol.txt", "134\n0\n60\n");
  EXPECT_EQ(
      error_of([&] { read_grid_size(control); }),
      control.string() +
          " gives a grid of 0 rows x 60 columns; a map needs at least one row and one column");
}

// A 2-row, 3-column grid: cells (1,3) and (2,2) took no part in the pass.
const GridSize grid_2x3{2, 3};
// Every line is 17 bytes long, 15 characters and the two of the line end. The line count test cuts
// off exactly one line by that number, so a change of spacing here has to be followed there.
const std::string years_text =
    "  12.000000    \r\n  16.000000    \r\n -1.0000000    \r\n"
    "  21.000000    \r\n -1.0000000    \r\n  17.000000    \r\n";

TEST(DelayedYears, ValuesByRowThenColumnAndMinusOneIsInactive) {
  const TempFolder folder;
  folder.write("years.txt", years_text);
  const CellGrid years = read_delayed_years(folder.path() / "years.txt", grid_2x3);
  const float values[] = {12, 16, -1, 21, -1, 17};
  const CellState states[] = {CellState::value, CellState::value,    CellState::inactive,
                              CellState::value, CellState::inactive, CellState::value};
  for (int n = 0; n < 6; ++n) {
    // index takes row and column from 1 and runs along the rows: n = 5 asks for row 5 / 3 + 1 = 2,
    // column 5 % 3 + 1 = 3, and must get 5 back.
    const std::size_t at = years.index(n / 3 + 1, n % 3 + 1);
    EXPECT_EQ(at, static_cast<std::size_t>(n));
    EXPECT_EQ(years.states[at], states[n]) << n;
    if (states[n] == CellState::value) {
      EXPECT_EQ(years.values[at], values[n]) << n;
    }
  }
}

TEST(DelayedYears, LineCountMustMatchTheGrid) {
  const TempFolder folder;
  const auto file = folder.path() / "years.txt";
  folder.write("years.txt", years_text.substr(0, years_text.size() - 17));  // five lines
  EXPECT_EQ(error_of([&] { read_delayed_years(file, grid_2x3); }),
            file.string() +
                " ends after 5 lines; the grid of rchcontrol.txt (2 rows x 3 columns) needs one "
                "line for each of its 6 cells");
  folder.write("years.txt", years_text + "  12.000000    \r\n");
  EXPECT_EQ(error_of([&] { read_delayed_years(file, grid_2x3); }),
            file.string() +
                " has more lines than the grid of rchcontrol.txt (2 rows x 3 columns) has cells");
}

const std::string recharge_header =
    "         3        32  NRCHOP IRCHCB\r\n"
    "         0         0   INRECH INIRCH\r\n"
    "INTERNAL   1.0000E-00  (1F10.8)    12      RECH\r\n";

TEST(Recharge, RatesWithInactiveCellsFromTheDelayedYears) {
  const TempFolder folder;
  // The years come first because their grid is an argument of read_recharge. It supplies the
  // inactive cells: indices 2 and 4 have a rate of 0.00000000 in the file, and only the -1 in the
  // years marks them.
  folder.write("years.txt", years_text);
  // Cell (2,3) holds a rate too wide for F10.8: asterisks.
  folder.write("rch.txt", recharge_header +
                              "0.00010000\r\n0.00050000\r\n0.00000000\r\n"
                              "-.00100000\r\n0.00000000\r\n**********\r\n");
  const CellGrid years = read_delayed_years(folder.path() / "years.txt", grid_2x3);
  const CellGrid rates = read_recharge(folder.path() / "rch.txt", years);
  EXPECT_EQ(rates.values[0], 0.0001f);
  EXPECT_EQ(rates.values[1], 0.0005f);
  EXPECT_EQ(rates.values[3], -0.001f);
  EXPECT_EQ(rates.states[0], CellState::value);
  EXPECT_EQ(rates.states[2], CellState::inactive);
  EXPECT_EQ(rates.states[4], CellState::inactive);
  // The years give 17 for this cell, so it is active, and a field of asterisks must be told apart
  // from a cell without a value.
  EXPECT_EQ(rates.states[5], CellState::unreadable);
}

TEST(Recharge, HeaderMustBeThatOfARechargePackageFile) {
  const TempFolder folder;
  folder.write("years.txt", years_text);
  const CellGrid years = read_delayed_years(folder.path() / "years.txt", grid_2x3);
  const auto file = folder.path() / "rch.txt";
  // A delayed-years file in the wrong place has enough lines to pass for a header; it is the
  // third, -1.0000000, that gives it away.
  folder.write("rch.txt", years_text);
  EXPECT_EQ(error_of([&] { read_recharge(file, years); }),
            file.string() +
                ", line 3: not a recharge package file: the array control record should begin "
                "with INTERNAL");
  folder.write("rch.txt", "         3        32  NRCHOP IRCHCB\r\n");
  EXPECT_EQ(error_of([&] { read_recharge(file, years); }),
            file.string() + " ends within its 3 header lines");
}

/// A summary line: node, row, column in I6, I5, I5, three rates, the 0 in
/// I10, the recharge rate and the depth to water, F15.10 each.
std::string summary_line(const char* node_row_col, const char* depth) {
  return std::string(node_row_col) + "   0.0001000000   0.0000000000   0.0000000000         0" +
         "   0.0001234500" + depth + "\r\n";
}

const std::string summary_header =
    " Node  Row  Col  Surf_Precip_R  Srf_Irr_enh_R, Srf_Irr_rtrn_R Delay_S_R        Total_R"
    "         DTW_ft\r\n";

TEST(DepthToWater, CellsOfTheSummaryTableByRowAndColumn) {
  const TempFolder folder;
  // Nodes count along the rows, (row - 1) x 3 + column, so node 6 is cell (2,3). Nodes 3, 4 and 5
  // get no line.
  const std::string lines = summary_line("     1    1    1", "  10.0000000000") +
                            summary_line("     2    1    2", "  14.5000000000") +
                            summary_line("     6    2    3", " 100.0000000000");
  // Guards the hand-made lines before the reader sees them: 16 + 3 x 15 + 10 + 15 + 15 = 101
  // characters. A lost blank would shift the columns and make the checks below fail for the wrong
  // reason.
  ASSERT_EQ(lines.substr(0, lines.find('\r')).size(), 101u);
  folder.write("ach.txt", summary_header + lines);
  const CellGrid depth = read_depth_to_water(folder.path() / "ach.txt", grid_2x3);
  EXPECT_EQ(depth.values[depth.index(1, 1)], 10.0f);
  EXPECT_EQ(depth.values[depth.index(1, 2)], 14.5f);
  EXPECT_EQ(depth.values[depth.index(2, 3)], 100.0f);
  for (const auto& [row, col] : {std::pair{1, 3}, std::pair{2, 1}, std::pair{2, 2}})
    EXPECT_EQ(depth.states[depth.index(row, col)], CellState::inactive) << row << "," << col;
  EXPECT_EQ(depth.states[depth.index(2, 3)], CellState::value);
}

TEST(DepthToWater, LinesOutsideTheGridOrWithoutHeaderAreErrors) {
  const TempFolder folder;
  const auto file = folder.path() / "ach.txt";
  folder.write("ach.txt", summary_header + summary_line("     7    3    1", "  10.0000000000"));
  EXPECT_EQ(error_of([&] { read_depth_to_water(file, grid_2x3); }),
            file.string() +
                ", line 2: row 3, column 1 is outside the grid of rchcontrol.txt (2 rows x 3 "
                "columns)");
  folder.write("ach.txt", summary_line("     1    1    1", "  10.0000000000"));
  EXPECT_EQ(error_of([&] { read_depth_to_water(file, grid_2x3); }),
            file.string() + ", line 1: not a summary table: the header should begin with Node");
}

}  // namespace
}  // namespace rchmap
