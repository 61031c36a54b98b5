// The land-surface elevation and active-cells files: one value per cell.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;

namespace {

/// Reads exactly one record per grid cell (row, column, value) straight into
/// the cell's element of `array`; a record that fails stops the run, and so
/// does a real value that is infinite or not a number (`what` names it).
template <class Array>
void read_one_value_per_cell(InputFile& file, std::int64_t nodes, Array& array,
                             std::string_view what = {}) {
  read_header_text(file);
  std::int32_t row = 0;
  std::int32_t col = 0;
  file.guard([&] {
    for (std::int64_t n = 0; n < nodes; ++n) {
      textio::ListRead list(file.lines());
      file.require(list.read(row));
      file.require(list.read(col));
      auto& value = array(col, row);
      file.require(list.read(value));
      if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(value)>>) {
        if (!std::isfinite(value))
          stop_not_finite(
              std::string(what) + " of row " + decimal(row) + ", column " + decimal(col), value);
      }
    }
  });
  file.close();
}

}  // namespace

void read_land_surface_file(InputFile& file, std::int64_t nodes, RealArray2& surf) {
  read_one_value_per_cell(file, nodes, surf, "Land-surface elevation");
}

void read_active_cells_file(InputFile& file, std::int64_t nodes, IntArray2& iac) {
  read_one_value_per_cell(file, nodes, iac);
}

}  // namespace zelkrchtest1
