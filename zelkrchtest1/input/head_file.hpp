// The flow model's binary head file: its layout, its first record header
// and its first head array.
//
// MODFLOW builds write the head file in four layouts, all little-endian:
//
//   single-precision stream     44-byte record header (time step, stress
//                               period, time in period, total time as 4-byte
//                               reals, a 16-character label, column count,
//                               row count, layer), then one 4-byte real per
//                               cell, the column index running fastest;
//   double-precision stream     the same with the two times and every head
//                               as 8-byte reals: a 52-byte header;
//   sequential unformatted      either of the above with every record (the
//   (single or double)          header, the array) framed by 4-byte length
//                               markers, so the file starts with 44 or 52.
//
// The layout is recognised from the file itself (see recognise_head_layout);
// the first head array is read whatever its precision and rounded to 4-byte
// reals.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/console.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// "./trans/1946P.HDS" (see fixed_file_name).
std::string head_file_name();

/// Size in bytes of the single-precision record header.
inline constexpr std::int64_t head_record_bytes = 44;
/// Size in bytes of the double-precision record header.
inline constexpr std::int64_t double_head_record_bytes = 52;
/// Bytes at the start of a file that decide its layout.
inline constexpr std::size_t head_layout_probe_bytes = 64;
/// Largest column or row count taken as plausible. A count read from the
/// blanks or letters of a label is at least 0x20202020 = 538976288; no model
/// grid comes near 2^24 columns or rows.
inline constexpr std::int32_t largest_plausible_count = 1 << 24;

enum class HeadFileLayout {
  single_stream,
  double_stream,
  single_sequential,
  double_sequential,
};

/// Where the parts of the first record sit in a file of a layout.
struct HeadFileShape {
  std::int64_t header_offset;  // first byte of the record header
  std::int64_t header_bytes;   // 44 or 52
  std::int64_t array_offset;   // first byte of the first head value
  std::int64_t real_bytes;     // 4 or 8: width of the times and of every head value
  std::int64_t marker_bytes;   // 4 per record end for sequential files, else 0
};

[[nodiscard]] HeadFileShape shape_of(HeadFileLayout layout) noexcept;

/// Name of a layout for messages ("double-precision stream").
[[nodiscard]] std::string_view layout_name(HeadFileLayout layout) noexcept;

/// The layout of a head file from its first bytes (up to
/// head_layout_probe_bytes of them) and its size, or nothing when no layout
/// fits. A layout fits when its label position holds printable text and the
/// counts after the label are plausible (1 ... largest_plausible_count); the
/// double-precision and sequential layouts must in addition have their
/// record markers in place and a size that is a whole number of
/// header-and-array records. The single-precision stream is the layout of
/// reference and is accepted without a size check: a file too short for its
/// array stops at the read, and its counts may differ from the grid. No file
/// fits two layouts: the label of one layout read at another layout's
/// position takes in count bytes, which are not printable for a plausible
/// count.
[[nodiscard]] std::optional<HeadFileLayout> recognise_head_layout(
    std::span<const unsigned char> first_bytes, std::uint64_t file_size) noexcept;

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

/// Decodes the single-precision record header from its 44 bytes.
HeadRecord decode_head_record(std::span<const unsigned char, head_record_bytes> bytes) noexcept;

/// Decodes the double-precision record header from its 52 bytes; the two
/// times are rounded to the nearest 4-byte reals.
HeadRecord decode_double_head_record(
    std::span<const unsigned char, double_head_record_bytes> bytes) noexcept;

/// What reading the head file found: its layout and its first record header.
struct HeadFileRead {
  HeadFileLayout layout = HeadFileLayout::single_stream;
  HeadRecord record;
};

/// Reads the first head array of the model folder's head file into `heads`
/// (in the shape the array was allocated with, whatever the record says),
/// and writes the "open" line before and the record header line after.
/// Stops when the file is missing, too short, of no known layout, or (other
/// than a single-precision stream) holds fewer head values than `heads` has
/// elements.
HeadFileRead read_head_file(const ModelFolder& folder, const Console& console, RealArray2& heads);

/// Where the head value of element `index` (0-based, in storage order) of
/// the array read stands in the file, worded for the location line ("byte
/// 1234 of file './trans/1946P.HDS'").
std::string place_of_head(const HeadFileRead& read, std::int64_t index);

}  // namespace zelkrchtest1
