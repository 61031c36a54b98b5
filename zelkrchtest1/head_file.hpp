// The flow model's binary head file and the depth to water.
//
// The file is a plain little-endian byte stream: a 44-byte record header
// (time step, stress period, time in period, total time, a 16-character
// label, column count, row count, layer) followed by the first head array,
// one 4-byte real per cell, the column index running fastest.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "zelkrchtest1/run_state.hpp"

namespace zelkrchtest1 {

/// ".\trans\1946P.HDS" with this host's folder separator.
std::string head_file_name();

/// Size in bytes of the record header.
inline constexpr long head_record_bytes = 44;

struct HeadRecord {
  std::int32_t kstp = 0;        // time-step number
  std::int32_t kper = 0;        // stress-period number
  float pertim = 0.0f;          // time in the stress period
  float totim = 0.0f;           // total time
  std::array<char, 16> text{};  // label of the array, e.g. "            HEAD"
  std::int32_t ncol = 0;        // column count
  std::int32_t nrow = 0;        // row count
  std::int32_t ilay = 0;        // layer number
};

/// Decodes the record header from its 44 bytes.
HeadRecord decode_head_record(std::span<const unsigned char, head_record_bytes> bytes) noexcept;

/// Reads the head file of the model folder into `heads` (in the shape the
/// array was allocated with), echoes the record header, sets ncol and nrow
/// to the record's counts and forms `dpth`. Writes the three console lines
/// of the step. Stops when the file is missing or too short.
void read_heads_and_depth(RunState& state);

/// dpth(j, i) = surf(j, i) - heads(j, i) for every cell with iac != 0 over
/// the current ncol x nrow; 0.0 for inactive cells and where the difference
/// is negative (head above the land surface) or not a number.
void compute_depth_to_water(RunState& state);

}  // namespace zelkrchtest1
