/*
 * Sizes and allocates a run's arrays from dimensions already in the state, and joins fixed
 * relative file names from their parts.
 */
#include "zelkrchtest1/run/run_state.hpp"

#include <cstdint>

namespace zelkrchtest1 {

void allocate_arrays(RunState& s) {
  const std::int64_t ncol = s.ncol;
  const std::int64_t nrow = s.nrow;
  // Widened before the addition, so the largest 32-bit ntrs cannot overflow. Periods 0 to ntrs
  // need ntrs + 1 planes: with ntrs = 9, period 9 sits at index 10.
  const std::int64_t periods = static_cast<std::int64_t>(s.ntrs) + 1;
  s.rseg = RealArray3::allocate("rseg", {s.nzon, 3, 2});
  s.prcp = RealArray3::allocate("prcp", {ncol, nrow, periods});
  s.rtrn = RealArray3::allocate("rtrn", {ncol, nrow, s.nyrs2});
  s.izone = RealArray2::allocate("izone", {ncol, nrow});
  s.ifrc = RealArray3::allocate("ifrc", {ncol, nrow, s.nyrs});
  s.trate = RealArray3::allocate("trate", {ncol, nrow, periods});
  s.surf = RealArray2::allocate("surf", {ncol, nrow});
  s.iac = IntArray2::allocate("iac", {ncol, nrow});
  s.heads = RealArray2::allocate("heads", {ncol, nrow});
  s.dpth = RealArray2::allocate("dpth", {ncol, nrow});
  s.drch = RealArray2::allocate("drch", {ncol, nrow});
  s.zelkrdt = RealArray3::allocate("zelkrdt", {ncol, nrow, zelkrdt_planes});
}

std::string fixed_file_name(std::initializer_list<std::string_view> parts) {
  // An empty list leaves just ".".
  std::string name = ".";
  for (const std::string_view part : parts) {
    name += '/';
    name += part;
  }
  return name;
}

}  // namespace zelkrchtest1
