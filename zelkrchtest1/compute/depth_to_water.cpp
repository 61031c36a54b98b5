/*
 * Derives each active cell's depth to water in place and separately looks for the first active
 * cell with an unusable head. The search reads the heads, not the depths, because a NaN or
 * positive infinite head has already become an ordinary-looking depth of 0.0.
 */
#include "zelkrchtest1/compute/depth_to_water.hpp"

#include <cmath>

#include "quadrature/single.hpp"

namespace zelkrchtest1 {

using quadrature::single;
using quadrature::wide;

void compute_depth_to_water(WaterTable& water, std::int32_t ncol, std::int32_t nrow) {
  water.dpth.fill(0.0f);
  for (std::int64_t i = 1; i <= nrow; ++i) {
    for (std::int64_t j = 1; j <= ncol; ++j) {
      if (water.iac(j, i) == 0) continue;
      // Subtracted in double and rounded to float once; a head of negative infinity gives an
      // infinite depth, which the clamp below lets through.
      const float depth = single(wide(water.surf(j, i)) - wide(water.heads(j, i)));
      // A head above the land surface puts the water table at the surface.
      water.dpth(j, i) = (depth < 0.0f || std::isnan(depth)) ? 0.0f : depth;
    }
  }
}

std::optional<GridCell> first_nonfinite_head(const WaterTable& water, std::int32_t ncol,
                                             std::int32_t nrow) {
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      const float head = water.heads(j, i);
      if (water.iac(j, i) != 0 && !std::isfinite(head)) return GridCell{j, i};
    }
  }
  return std::nullopt;
}

}  // namespace zelkrchtest1
