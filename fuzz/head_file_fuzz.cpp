// The head-file reader over arbitrary bytes: recognising the layout from the
// first bytes, and the whole step (read, echo, depth to water) on a small
// grid of the fuzzer's choosing.
//
// Input: byte 0 gives the grid (1-4 columns, 1-4 rows), byte 1 the
// active-cell flags (bit n for cell n + 1; bits beyond the grid repeat), bytes
// 2-5 a land-surface elevation for every cell; the rest is the head file.
#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "fuzz_support.hpp"
#include "zelkrchtest1/input/head_file.hpp"
#include "zelkrchtest1/run/run.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace {

using zelk_fuzz::require;
using namespace zelkrchtest1;

void recognise(std::string_view bytes) {
  const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t probe = std::min(bytes.size(), head_layout_probe_bytes);
  const std::span<const unsigned char> head(first, probe);
  // The size as found, and a size that claims more than is there.
  for (const std::uint64_t size : {std::uint64_t{bytes.size()}, std::uint64_t{1} << 40}) {
    const std::optional<HeadFileLayout> layout = recognise_head_layout(head, size);
    if (!layout) continue;
    const HeadFileShape shape = shape_of(*layout);
    require(probe >= static_cast<std::size_t>(shape.header_offset + shape.header_bytes),
            "a layout accepted on fewer bytes than its header");
  }
  if (probe >= static_cast<std::size_t>(double_head_record_bytes)) {
    const HeadRecord single = decode_head_record(
        std::span<const unsigned char, head_record_bytes>(first, head_record_bytes));
    const HeadRecord wide = decode_double_head_record(
        std::span<const unsigned char, double_head_record_bytes>(first, double_head_record_bytes));
    (void)single;
    (void)wide;
  }
}

void read_step(std::uint8_t grid, std::uint8_t active, float surface, std::string_view bytes) {
  const std::filesystem::path& folder = zelk_fuzz::scratch_folder();
  zelk_fuzz::empty_folder(folder);
  zelk_fuzz::write_file(folder, std::filesystem::path("trans") / "1946P.HDS", bytes);

  std::ostringstream console;
  RunContext context(folder, console);
  RunData d;
  d.dimensions = RunDimensions::of(2, 1 + (grid / 4) % 4, 1 + grid % 4, 0);
  allocate_arrays(d);
  const std::int32_t ncol = d.dimensions.ncol;
  const std::int32_t nrow = d.dimensions.nrow;
  WaterTable& water = d.water;
  for (long i = 1; i <= nrow; ++i) {
    for (long j = 1; j <= ncol; ++j) {
      const long cell = (i - 1) * ncol + (j - 1);
      water.iac(j, i) = (active >> (cell % 8)) & 1;
      water.surf(j, i) = surface;
    }
  }
  try {
    read_heads_and_depth(context, d);
  } catch (const Stop& stop) {
    require(stop.status() == exit_input_error, "a head-file stop with another exit status");
    require(!stop.message().empty(), "a head-file stop without a message");
    return;
  }
  // The record's counts now govern the loops; they came from a header that
  // was judged plausible, and every cell they cover lies within the grid.
  require(d.dimensions.ncol >= 1 && d.dimensions.nrow >= 1, "counts below 1 accepted");
  require(d.dimensions.ncol <= ncol && d.dimensions.nrow <= nrow,
          "counts beyond the grid passed the depth step");
  for (long i = 1; i <= d.dimensions.nrow; ++i) {
    for (long j = 1; j <= d.dimensions.ncol; ++j) {
      const float depth = water.dpth(j, i);
      require(depth >= 0.0f, "a negative or NaN depth to water");
      if (water.iac(j, i) == 0) require(depth == 0.0f, "an inactive cell with a depth");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelk_fuzz::ByteSource in(data, size);
  const std::uint8_t grid = in.byte();
  const std::uint8_t active = in.byte();
  const float surface = std::bit_cast<float>(in.word());
  recognise(in.rest());
  read_step(grid, active, surface, in.rest());
  return 0;
}
