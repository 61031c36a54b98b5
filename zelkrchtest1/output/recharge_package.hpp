// The MODFLOW recharge package file: three fixed header lines, then the
// delayed recharge rate drch of every cell, one "(f10.8)" value per line,
// rows outer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// "./TEV_test/1946P.RCH" (see fixed_file_name).
std::string recharge_package_file_name();

/// Header lines of the recharge package file: the recharge option (3,
/// highest active cell), the cell-by-cell budget unit (32), the two read
/// flags of the stress period, and the array control record.
inline constexpr std::string_view recharge_package_header[3] = {
    "         3        32  NRCHOP IRCHCB",
    "         0         0   INRECH INIRCH",
    "INTERNAL   1.0000E-00  (1F10.8)    12      RECH",
};

/// Writes the file for the ncol x nrow grid. Every rate must fit its F10.8
/// field: one that does not (10 or more, -1 or less, infinite or NaN) stops
/// the run, naming the cell and the value, before the file is opened.
void write_recharge_package(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                            const RealArray2& drch);

}  // namespace zelkrchtest1
