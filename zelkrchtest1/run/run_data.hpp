// Everything a run computes, by the stage that fills it. The names of the
// arrays and scalars are those of the output headers and the user guide
// (docs/user-guide.md, "Names of the arrays and values").
#pragma once

#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/compute/depth_to_water.hpp"
#include "zelkrchtest1/compute/surface_recharge.hpp"
#include "zelkrchtest1/input/run_dimensions.hpp"
#include "zelkrchtest1/input/surface_inputs.hpp"

namespace zelkrchtest1 {

struct RunData {
  RunDimensions dimensions;      // control entries 1 to 4; the head record's grid counts
  SurfaceInputs inputs;          // zone coefficients and four data files
  SurfaceRecharge surface;       // surface recharge (in the inputs' storage)
  WaterTable water;              // land surface, active cells, heads, depth to water
  DelayedParameters parameters;  // nramp, vlct, dfst, pi
  DelayedResult delayed;         // drch and zelkrdt
};

/// Allocates the twelve arrays, in the order rseg, prcp, rtrn, izone, ifrc,
/// trate, surf, iac, heads, dpth, drch, zelkrdt, from the dimensions (ntrs,
/// nrow, ncol, nzon and the derived nyrs and nyrs2, all already set). Every
/// element starts at 0.
void allocate_arrays(RunData& data);

}  // namespace zelkrchtest1
