// For the tests of one step of the run: a small grid's control values, the
// values derived from them as the run derives them, and the run's arrays
// allocated for them. (A test header; not part of the program.)
#pragma once

#include <cstdint>

#include "zelkrchtest1/run/run_state.hpp"

namespace zelk_test {

inline void allocate_grid(zelkrchtest1::RunState& s, int ntrs, int nrow, int ncol, int nzon) {
  s.ntrs = ntrs;
  s.nrow = nrow;
  s.ncol = ncol;
  s.nzon = nzon;
  s.nodes = std::int64_t{nrow} * ncol;
  s.nyrs = ntrs / 2 + 1;
  s.nyrs2 = s.nyrs + 2;
  zelkrchtest1::allocate_arrays(s);
}

}  // namespace zelk_test
