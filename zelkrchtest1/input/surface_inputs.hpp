// What the surface recharge is computed from: the zone coefficients of the
// control file and the arrays of the zone, precipitation, return-flow and
// irrigation fraction files.
#pragma once

#include "zelkrchtest1/support/checked_array.hpp"

namespace zelkrchtest1 {

struct SurfaceInputs {
  RealArray3 rseg;    // (zone, 1..3, season): threshold P0, coefficient a, exponent b
  RealArray3 prcp;    // (j, i, k + 1): precipitation, inches per season
  RealArray3 rtrn;    // (j, i, year slot): irrigation return-flow recharge, feet per day
  RealArray2 izone;   // (j, i): recharge zone number
  RealArray3 ifrc;    // (j, i, year slot): irrigation fraction
  float enhf = 0.0f;  // enhancement factor (control entry 11)
};

}  // namespace zelkrchtest1
