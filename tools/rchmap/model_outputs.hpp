// The recharge program's result files, read back as grids for the maps.
//
// The grid size comes from the control file (entries 2 and 3: rows and
// columns); the result files hold one line per cell, rows outer and columns
// inner, except the summary table, which lists only the cells with
// active-cell flag 1 by row and column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace rchmap {

inline constexpr const char* control_file_name = "rchcontrol.txt";
inline constexpr const char* outputs_folder_name = "TEV_test";
inline constexpr const char* recharge_file_name = "1946P.RCH";
inline constexpr const char* summary_file_name = "1946P.ACH";
inline constexpr const char* delayed_years_file_name = "1946P_zelkrdt.txt";

/// A result file that cannot be read as the program writes it.
class MapInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GridSize {
  std::int32_t nrow = 0;
  std::int32_t ncol = 0;
};

enum class CellState : std::uint8_t {
  value,       // the cell has a value
  inactive,    // the cell took no part in the run (or has no summary line)
  unreadable,  // the field could not be read (a value too wide: asterisks)
};

/// One value per cell; cells stored row by row, row 1 first.
struct CellGrid {
  GridSize size;
  std::vector<float> values;
  std::vector<CellState> states;

  explicit CellGrid(GridSize grid)
      : size(grid),
        values(static_cast<std::size_t>(grid.nrow) * static_cast<std::size_t>(grid.ncol), 0.0f),
        states(values.size(), CellState::inactive) {}
  /// Storage index of the cell at 1-based row and column.
  [[nodiscard]] std::size_t index(std::int32_t row, std::int32_t col) const noexcept {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(size.ncol) +
           static_cast<std::size_t>(col - 1);
  }
};

/// Rows and columns of the control file (entries 2 and 3, one free-format
/// read each, as the program reads them).
GridSize read_grid_size(const std::filesystem::path& control_file);

/// The delayed-years file: a cell whose value is -1 took no part in the
/// delayed-recharge pass and is inactive.
CellGrid read_delayed_years(const std::filesystem::path& file, GridSize grid);

/// The recharge package file's rates; cells that are inactive in
/// `delayed_years` are inactive here too (their rate is the 0.0 the program
/// writes for every cell it skips).
CellGrid read_recharge(const std::filesystem::path& file, const CellGrid& delayed_years);

/// Depth to water from the summary table; cells without a line are inactive.
CellGrid read_depth_to_water(const std::filesystem::path& file, GridSize grid);

}  // namespace rchmap
