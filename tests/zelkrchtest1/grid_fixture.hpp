// For the tests of one step of the run: a small grid's control values, the
// values derived from them as the run derives them, and the run's arrays
// allocated for them. (A test header; not part of the program.)
#pragma once

#include "zelkrchtest1/run/run_data.hpp"

namespace zelk_test {

inline void allocate_grid(zelkrchtest1::RunData& d, int ntrs, int nrow, int ncol, int nzon) {
  d.dimensions = zelkrchtest1::RunDimensions::of(ntrs, nrow, ncol, nzon);
  zelkrchtest1::allocate_arrays(d);
}

}  // namespace zelk_test
