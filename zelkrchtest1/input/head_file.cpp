#include "zelkrchtest1/input/head_file.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "quadrature/single.hpp"
#include "zelkrchtest1/support/platform.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;

using quadrature::single;
using quadrature::wide;

namespace {

std::uint32_t little_endian_word(const unsigned char* p) noexcept {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint64_t little_endian_double_word(const unsigned char* p) noexcept {
  return std::uint64_t{little_endian_word(p)} | std::uint64_t{little_endian_word(p + 4)} << 32;
}
std::int32_t integer_at(const unsigned char* p) noexcept {
  return std::bit_cast<std::int32_t>(little_endian_word(p));
}
float real_at(const unsigned char* p) noexcept {
  return std::bit_cast<float>(little_endian_word(p));
}
/// An 8-byte real rounded to the nearest 4-byte real.
float double_real_at(const unsigned char* p) noexcept {
  return single(std::bit_cast<double>(little_endian_double_word(p)));
}

/// Layouts in the order they are tried: those with a strict signature
/// (markers, size) first, the layout of reference last.
constexpr HeadFileLayout layouts_in_trial_order[] = {
    HeadFileLayout::single_sequential,
    HeadFileLayout::double_sequential,
    HeadFileLayout::double_stream,
    HeadFileLayout::single_stream,
};

/// First byte of the 16-character label: after two integers and two reals.
std::int64_t label_offset(const HeadFileShape& shape) noexcept {
  return shape.header_offset + 8 + 2 * shape.real_bytes;
}

/// Bytes of the file as characters.
std::string_view as_text(std::span<const unsigned char> bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool printable_text(std::span<const unsigned char> bytes) noexcept {
  for (const unsigned char c : bytes)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

bool plausible_count(std::int32_t count) noexcept {
  return count >= 1 && count <= largest_plausible_count;
}

/// Header plus array of one head record in the file, markers included.
std::uint64_t record_pair_bytes(const HeadFileShape& shape, std::uint64_t cells) noexcept {
  return static_cast<std::uint64_t>(shape.header_bytes + 4 * shape.marker_bytes) +
         cells * static_cast<std::uint64_t>(shape.real_bytes);
}

bool fits(HeadFileLayout layout, std::span<const unsigned char> b, std::uint64_t size) noexcept {
  const HeadFileShape shape = shape_of(layout);
  const auto at = [&b](std::int64_t offset) { return &b[static_cast<std::size_t>(offset)]; };
  const std::int64_t label = label_offset(shape);
  // Every layout is judged on its header's bytes, and a sequential one on
  // the marker that opens the array record too.
  const std::int64_t needed = shape.marker_bytes > 0 ? shape.array_offset : shape.header_bytes;
  if (b.size() < static_cast<std::size_t>(needed)) return false;
  if (!printable_text(b.subspan(static_cast<std::size_t>(label), 16))) return false;
  const std::int32_t ncol = integer_at(at(label + 16));
  const std::int32_t nrow = integer_at(at(label + 20));
  if (!plausible_count(ncol) || !plausible_count(nrow)) return false;
  if (layout == HeadFileLayout::single_stream) return true;

  const std::uint64_t cells = static_cast<std::uint64_t>(ncol) * static_cast<std::uint64_t>(nrow);
  if (shape.marker_bytes > 0) {
    const std::uint64_t array_bytes = cells * static_cast<std::uint64_t>(shape.real_bytes);
    // A record longer than a marker can hold would be split into subrecords.
    if (array_bytes > static_cast<std::uint64_t>(INT32_MAX)) return false;
    if (integer_at(at(0)) != shape.header_bytes ||
        integer_at(at(shape.header_offset + shape.header_bytes)) != shape.header_bytes ||
        integer_at(at(shape.array_offset - 4)) != static_cast<std::int32_t>(array_bytes))
      return false;
  }
  const std::uint64_t pair = record_pair_bytes(shape, cells);
  return size >= pair && size % pair == 0;
}

/// What a file of no known layout holds where the stream layouts keep their
/// label and counts, and the layouts that would have been accepted.
Stop unknown_layout(const std::string& name, std::span<const unsigned char> b, std::uint64_t size) {
  std::string found =
      "found " + decimal(size) + " bytes; first integer " + decimal(integer_at(b.data()));
  for (const HeadFileLayout layout :
       {HeadFileLayout::single_stream, HeadFileLayout::double_stream}) {
    const std::int64_t label = label_offset(shape_of(layout));
    if (b.size() < static_cast<std::size_t>(label + 24)) continue;
    found += "; as a " + std::string(layout_name(layout)) + ": label " + "\"" +
             textio::escaped(as_text(b.subspan(static_cast<std::size_t>(label), 16)),
                             textio::Escape::non_printing) +
             "\"" + ", " + decimal(integer_at(&b[static_cast<std::size_t>(label + 16)])) +
             " columns, " + decimal(integer_at(&b[static_cast<std::size_t>(label + 20)])) + " rows";
  }
  Stop stop("File '" + name + "' is not a head file of a known layout\n" + found +
                "\naccepted (little-endian): single-precision stream (44-byte header, 4-byte "
                "reals), double-precision stream (52-byte header, 8-byte reals), and either as "
                "sequential unformatted records framed by 4-byte length markers (the file "
                "starting with 44 or 52); a 16-character text label, column and row counts from "
                "1 to " +
                decimal(largest_plausible_count) +
                ", and a size that is a whole number of header-and-array records",
            exit_input_error);
  stop.add_place(place_at_byte(name, 0));
  return stop;
}

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

Stop end_of_file(const std::string& name, std::int64_t offset) {
  Stop stop("End of file", exit_input_error);
  stop.add_place(place_at_byte(name, offset));
  return stop;
}

/// Reads exactly `bytes.size()` bytes; stops with "End of file" (located at
/// the byte where the file ended) when the file is shorter.
void read_exactly(std::FILE* file, std::span<unsigned char> bytes, std::int64_t& offset,
                  const std::string& name) {
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  offset += static_cast<std::int64_t>(got);
  if (got != bytes.size()) throw end_of_file(name, offset);
}

}  // namespace

std::string head_file_name() { return fixed_file_name({"trans", "1946P.HDS"}); }

HeadFileShape shape_of(HeadFileLayout layout) noexcept {
  switch (layout) {
    case HeadFileLayout::double_stream:
      return {0, double_head_record_bytes, double_head_record_bytes, 8, 0};
    case HeadFileLayout::single_sequential:
      return {4, head_record_bytes, 4 + head_record_bytes + 8, 4, 4};
    case HeadFileLayout::double_sequential:
      return {4, double_head_record_bytes, 4 + double_head_record_bytes + 8, 8, 4};
    case HeadFileLayout::single_stream:
      break;
  }
  return {0, head_record_bytes, head_record_bytes, 4, 0};
}

std::string_view layout_name(HeadFileLayout layout) noexcept {
  switch (layout) {
    case HeadFileLayout::double_stream:
      return "double-precision stream";
    case HeadFileLayout::single_sequential:
      return "single-precision sequential file";
    case HeadFileLayout::double_sequential:
      return "double-precision sequential file";
    case HeadFileLayout::single_stream:
      break;
  }
  return "single-precision stream";
}

std::optional<HeadFileLayout> recognise_head_layout(std::span<const unsigned char> first_bytes,
                                                    std::uint64_t file_size) noexcept {
  for (const HeadFileLayout layout : layouts_in_trial_order)
    if (fits(layout, first_bytes, file_size)) return layout;
  return std::nullopt;
}

namespace {

/// The record header at `b`, whose two times are reals of `real_bytes`
/// bytes (4 or 8; 8-byte times are rounded to the nearest 4-byte reals).
HeadRecord decode_record_header(const unsigned char* b, std::int64_t real_bytes) noexcept {
  const auto at = [b](std::int64_t offset) { return b + offset; };
  const auto time_at = [&](std::int64_t offset) {
    return real_bytes == 8 ? double_real_at(at(offset)) : real_at(at(offset));
  };
  const std::int64_t label = 8 + 2 * real_bytes;
  HeadRecord r;
  r.kstp = integer_at(at(0));
  r.kper = integer_at(at(4));
  r.pertim = time_at(8);
  r.totim = time_at(8 + real_bytes);
  for (std::size_t c = 0; c < r.text.size(); ++c)
    r.text[c] = static_cast<char>(*at(label + static_cast<std::int64_t>(c)));
  r.ncol = integer_at(at(label + 16));
  r.nrow = integer_at(at(label + 20));
  r.ilay = integer_at(at(label + 24));
  return r;
}

}  // namespace

HeadRecord decode_head_record(std::span<const unsigned char, head_record_bytes> b) noexcept {
  return decode_record_header(b.data(), 4);
}

HeadRecord decode_double_head_record(
    std::span<const unsigned char, double_head_record_bytes> b) noexcept {
  return decode_record_header(b.data(), 8);
}

HeadFileRead read_head_file(const ModelFolder& folder, const Console& console,
                            RealArray2& heads_array) {
  const std::string name = head_file_name();
  console.say(textio::list_write({"open " + name}));

  const std::filesystem::path path = folder.path_of(name);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    Stop stop("File '" + name + "' does not exist", exit_input_error);
    stop.add_place(place_opening(name));
    throw stop;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(
      std::filesystem::is_directory(path, error) ? nullptr : platform::open_file(path, "rb"));
  if (!file) {
    Stop stop("Cannot open file '" + name + "' for reading", exit_input_error);
    stop.add_place(place_opening(name));
    throw stop;
  }

  std::array<unsigned char, head_layout_probe_bytes> probe{};
  const std::size_t got = std::fread(probe.data(), 1, probe.size(), file.get());
  // Too short for any header: the single-precision stream's header read
  // ends the run.
  if (got < static_cast<std::size_t>(head_record_bytes))
    throw end_of_file(name, static_cast<std::int64_t>(got));
  const std::uint64_t size = std::filesystem::file_size(path, error);
  const std::span<const unsigned char> first_bytes(probe.data(), got);
  const std::optional<HeadFileLayout> layout =
      recognise_head_layout(first_bytes, error ? got : size);
  if (!layout) throw unknown_layout(name, first_bytes, error ? got : size);

  const HeadFileShape shape = shape_of(*layout);
  const unsigned char* const header = &probe[static_cast<std::size_t>(shape.header_offset)];
  const HeadRecord record =
      shape.real_bytes == 8
          ? decode_double_head_record(
                std::span<const unsigned char, double_head_record_bytes>(header, 52))
          : decode_head_record(std::span<const unsigned char, head_record_bytes>(header, 44));

  // The array is read in the grid the arrays were allocated with, whatever
  // the record says; the record's counts govern the loops from here on. A
  // single-precision stream may hold fewer values in its first array (the
  // read then runs on into what follows); the other layouts must hold the
  // whole grid in their first array, since what follows it is a marker or a
  // header of 8-byte reals.
  const std::span<float> heads = heads_array.elements();
  const std::uint64_t record_cells =
      static_cast<std::uint64_t>(record.ncol) * static_cast<std::uint64_t>(record.nrow);
  if (*layout != HeadFileLayout::single_stream && record_cells < heads.size()) {
    Stop stop("The first head array of file '" + name + "' (" + std::string(layout_name(*layout)) +
                  ") holds " + decimal(record_cells) + " values, fewer than the " +
                  decimal(heads.size()) + " cells of the control file's grid",
              exit_input_error);
    stop.add_place(place_at_byte(name, shape.header_offset));
    throw stop;
  }
  std::int64_t offset = shape.array_offset;
  if (std::fseek(file.get(), offset, SEEK_SET) != 0)
    throw end_of_file(name, static_cast<std::int64_t>(got));
  const std::size_t width = static_cast<std::size_t>(shape.real_bytes);
  std::vector<unsigned char> bytes(heads.size() * width);
  read_exactly(file.get(), bytes, offset, name);
  for (std::size_t n = 0; n < heads.size(); ++n)
    heads[n] = width == 8 ? double_real_at(&bytes[8 * n]) : real_at(&bytes[4 * n]);

  console.say(textio::list_write({record.kstp, record.kper, record.pertim, record.totim,
                                  std::string_view(record.text.data(), record.text.size()),
                                  record.ncol, record.nrow, record.ilay}));
  return {*layout, record};
}

std::string place_of_head(const HeadFileRead& read, std::int64_t index) {
  const HeadFileShape shape = shape_of(read.layout);
  return place_at_byte(head_file_name(), shape.array_offset + index * shape.real_bytes);
}

}  // namespace zelkrchtest1
