// The MODFLOW 6 recharge package file (file type RCH6 in the model's name
// file): the delayed recharge rate of every cell as one array for stress
// period 1, in the strings of the MODFLOW-2005 file 1946P.RCH.
//
// MODFLOW 6 reads the array in free format and takes exactly nrow x ncol
// numbers: values run together or one too few stop it, one too many is
// ignored without a word. So each value stands on a line of its own, in the
// F10.8 field of 1946P.RCH (ten characters, no blank), and the writer
// writes one per cell of the grid, no more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// "./TEV_test/1946P.rcha" (see fixed_file_name).
std::string modflow6_recharge_file_name();

/// The lines before the values: the options, then the period block's array
/// control record.
// clang-format off
inline constexpr std::string_view modflow6_recharge_head[] = {
    "BEGIN OPTIONS",
    "  READASARRAYS",  // the recharge as one array, not as a list of cells
    "  SAVE_FLOWS",    // its flows to the budget file, as IRCHCB 32 asks of MODFLOW-2005
    "END OPTIONS",
    "",
    "BEGIN PERIOD 1",
    "  RECHARGE",
    "    INTERNAL FACTOR 1.0",  // the array follows in this file, one value a line
};
// clang-format on
/// The line after the values.
inline constexpr std::string_view modflow6_recharge_tail = "END PERIOD";

/// Writes the file for the ncol x nrow grid, rows outer, columns inner (the
/// order of 1946P.RCH). A rate that does not fit its F10.8 field stops the
/// run, naming the cell, the value and this file, before the file is
/// opened.
void write_modflow6_recharge(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                             const RealArray2& drch);

}  // namespace zelkrchtest1
