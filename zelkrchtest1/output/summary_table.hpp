// The summary table of the active cells (iac = 1), one
// "(i6,2i5,3f15.10,i10,2f15.10)" line per cell below a 101-character header:
// node, row, column, the year-1 precipitation recharge, the shares of
// enhancement and return flow, a 0 for the delayed storage release, the
// delayed recharge rate and the depth to water.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/compute/depth_to_water.hpp"
#include "zelkrchtest1/compute/surface_recharge.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// "./TEV_test/1946P.ACH" (see fixed_file_name).
std::string summary_table_file_name();

inline constexpr std::string_view summary_table_header =
    " Node  Row  Col  Surf_Precip_R  Srf_Irr_enh_R, Srf_Irr_rtrn_R Delay_S_R        Total_R"
    "         DTW_ft";

/// Writes the file for the ncol x nrow grid.
void write_summary_table(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                         const SurfaceRecharge& surface, const WaterTable& water,
                         const DelayedResult& delayed);

}  // namespace zelkrchtest1
