// The delayed-years file: the delayed-years count (plane 1 of zelkrdt) of
// every cell, one "(g15.8)" value per line, rows outer, no header.
#pragma once

#include <cstdint>
#include <string>

#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// "./TEV_test/1946P_zelkrdt.txt" (see fixed_file_name).
std::string delayed_years_file_name();

/// Writes the file for the ncol x nrow grid.
void write_delayed_years(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                         const RealArray3& zelkrdt);

}  // namespace zelkrchtest1
