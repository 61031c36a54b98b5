// The three result files, written one after the other after the
// delayed-recharge pass:
//  - the MODFLOW recharge package file: three fixed header lines, then
//    drch of every cell, one "(f10.8)" value per line, rows outer;
//  - the summary table of the cells with iac = 1,
//    "(i6,2i5,3f15.10,i10,2f15.10)", below a 101-character header;
//  - the delayed-years file: the count plane of zelkrdt of every cell,
//    "(g15.8)", no header.
#pragma once

#include <string>
#include <string_view>

#include "zelkrchtest1/run/run_state.hpp"

namespace zelkrchtest1 {

std::string recharge_package_file_name();  // ".\TEV_test\1946P.RCH"
std::string summary_table_file_name();     // ".\TEV_test\1946P.ACH"
std::string delayed_years_file_name();     // ".\TEV_test\1946P_zelkrdt.txt"

/// Header lines of the recharge package file: the recharge option (3,
/// highest active cell), the cell-by-cell budget unit (32), the two read
/// flags of the stress period, and the array control record.
inline constexpr std::string_view recharge_package_header[3] = {
    "         3        32  NRCHOP IRCHCB",
    "         0         0   INRECH INIRCH",
    "INTERNAL   1.0000E-00  (1F10.8)    12      RECH",
};

inline constexpr std::string_view summary_table_header =
    " Node  Row  Col  Surf_Precip_R  Srf_Irr_enh_R, Srf_Irr_rtrn_R Delay_S_R        Total_R"
    "         DTW_ft";

/// The recharge package file alone. Every rate must fit its F10.8 field:
/// one that does not (10 or more, -1 or less, infinite or NaN) stops the
/// run, naming the cell and the value, before the file is opened.
void write_recharge_package(RunState& state);

/// Writes the three files in order, each opened, written and closed before
/// the next.
void write_result_files(RunState& state);

}  // namespace zelkrchtest1
