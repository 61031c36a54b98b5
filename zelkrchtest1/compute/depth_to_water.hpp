// The water table of the first stress period: the depth to water of every
// active cell, from the land surface and the heads of the head file.
#pragma once

#include <cstdint>
#include <optional>

#include "zelkrchtest1/support/checked_array.hpp"

namespace zelkrchtest1 {

struct WaterTable {
  RealArray2 surf;   // (j, i): land-surface elevation
  IntArray2 iac;     // (j, i): active-cell flag
  RealArray2 heads;  // (j, i): head of the head file's first array
  RealArray2 dpth;   // (j, i): depth to water
};

/// dpth(j, i) = surf(j, i) - heads(j, i) for every cell with iac != 0 over
/// the ncol x nrow grid; 0.0 for inactive cells and where the difference is
/// negative (head above the land surface) or not a number.
void compute_depth_to_water(WaterTable& water, std::int32_t ncol, std::int32_t nrow);

/// A cell of the grid, by column and row.
struct GridCell {
  std::int32_t col = 0;
  std::int32_t row = 0;
};

/// The first cell of the ncol x nrow grid (rows outer) that is active and
/// whose head is infinite or not a number, if any. The huge finite values
/// MODFLOW writes for dry and inactive cells pass.
std::optional<GridCell> first_nonfinite_head(const WaterTable& water, std::int32_t ncol,
                                             std::int32_t nrow);

}  // namespace zelkrchtest1
