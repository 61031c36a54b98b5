/*
 * Sizes the arrays of a run from the dimensions held in the same RunData, so those must be read
 * and derived before the call.
 */
#include "zelkrchtest1/run/run_data.hpp"

#include <cstdint>

namespace zelkrchtest1 {

void allocate_arrays(RunData& data) {
  const RunDimensions& d = data.dimensions;
  const std::int64_t ncol = d.ncol;
  const std::int64_t nrow = d.nrow;
  // Widened before the 1 is added, so the sum is formed in 64 bits. With ntrs = 1 this gives two
  // planes, the two of trate that the delayed-recharge pass reads.
  const std::int64_t periods = static_cast<std::int64_t>(d.ntrs) + 1;
  SurfaceInputs& in = data.inputs;
  // Indexed by zone, then threshold, coefficient and exponent, then season.
  in.rseg = RealArray3::allocate("rseg", {d.nzon, 3, 2});
  in.prcp = RealArray3::allocate("prcp", {ncol, nrow, periods});
  in.rtrn = RealArray3::allocate("rtrn", {ncol, nrow, d.nyrs2});
  in.izone = RealArray2::allocate("izone", {ncol, nrow});
  in.ifrc = RealArray3::allocate("ifrc", {ncol, nrow, d.nyrs});
  data.surface.trate = RealArray3::allocate("trate", {ncol, nrow, periods});
  WaterTable& water = data.water;
  water.surf = RealArray2::allocate("surf", {ncol, nrow});
  water.iac = IntArray2::allocate("iac", {ncol, nrow});
  water.heads = RealArray2::allocate("heads", {ncol, nrow});
  water.dpth = RealArray2::allocate("dpth", {ncol, nrow});
  data.delayed.drch = RealArray2::allocate("drch", {ncol, nrow});
  data.delayed.zelkrdt = RealArray3::allocate("zelkrdt", {ncol, nrow, zelkrdt_planes});
}

}  // namespace zelkrchtest1
