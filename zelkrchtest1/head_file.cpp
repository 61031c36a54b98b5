/*
 * Loads the starting heads from the binary head file and turns them into a depth to water for each
 * active cell. The header is read and decoded first, then the head array follows from the same
 * stream, with one running byte offset shared by both reads to locate an early end. The grid
 * counts in the run state are replaced before the depths are formed, because the depth loops run
 * over them.
 */
#include "zelkrchtest1/head_file.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "quadrature/single.hpp"
#include "zelkrchtest1/stop.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace zelkrchtest1 {

using quadrature::single;
using quadrature::wide;

namespace {

// Each byte is widened before its shift, so the result does not depend on the host's byte order:
// 00 00 80 3F gives 0x3F800000, which real_at turns into 1.0.
std::uint32_t little_endian_word(const unsigned char* p) noexcept {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::int32_t integer_at(const unsigned char* p) noexcept {
  return std::bit_cast<std::int32_t>(little_endian_word(p));
}
float real_at(const unsigned char* p) noexcept {
  return std::bit_cast<float>(little_endian_word(p));
}

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

/// Reads exactly `bytes.size()` bytes; stops with "End of file" (located at
/// the byte where the file ended) when the file is shorter.
void read_exactly(std::FILE* file, std::span<unsigned char> bytes, long& offset,
                  const std::string& name) {
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  // Advanced before the length test, so a file of 20 bytes is reported as ending at byte 20, not
  // at the start of the header.
  offset += static_cast<long>(got);
  if (got != bytes.size()) {
    Stop stop("End of file", exit_input_error);
    stop.add_place(place_at_byte(name, offset));
    throw stop;
  }
}

}  // namespace

std::string head_file_name() { return fixed_file_name({"trans", "1946P.HDS"}); }

HeadRecord decode_head_record(std::span<const unsigned char, head_record_bytes> b) noexcept {
  HeadRecord r;
  r.kstp = integer_at(&b[0]);
  r.kper = integer_at(&b[4]);
  r.pertim = real_at(&b[8]);
  r.totim = real_at(&b[12]);
  for (std::size_t c = 0; c < r.text.size(); ++c) r.text[c] = static_cast<char>(b[16 + c]);
  r.ncol = integer_at(&b[32]);
  r.nrow = integer_at(&b[36]);
  r.ilay = integer_at(&b[40]);
  return r;
}

void read_heads_and_depth(RunState& s) {
  s.say(textio::list_write({"Computing delayed recharge for stress # 1 with iniH"}));
  const std::string name = head_file_name();
  s.say(textio::list_write({"open " + name}));

  const std::filesystem::path path = s.path_of(name);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    Stop stop("File '" + name + "' does not exist", exit_input_error);
    stop.add_place(place_opening(name));
    throw stop;
  }
  // A directory is turned into a null handle first, since fopen can succeed on one in read mode on
  // some platforms.
  const std::unique_ptr<std::FILE, FileCloser> file(
      std::filesystem::is_directory(path, error) ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!file) {
    Stop stop("Cannot open file '" + name + "' for reading", exit_input_error);
    stop.add_place(place_opening(name));
    throw stop;
  }

  long offset = 0;
  std::array<unsigned char, head_record_bytes> header{};
  read_exactly(file.get(), header, offset, name);
  const HeadRecord record = decode_head_record(header);

  // The array is read in the grid the arrays were allocated with, whatever
  // the record says; the record's counts govern the loops from here on.
  const std::span<float> heads = s.heads.elements();
  std::vector<unsigned char> bytes(heads.size() * 4);
  read_exactly(file.get(), bytes, offset, name);
  for (std::size_t n = 0; n < heads.size(); ++n) heads[n] = real_at(&bytes[4 * n]);

  s.ncol = record.ncol;
  s.nrow = record.nrow;
  // The label is passed with its explicit length of 16 because the record holds no terminating
  // null.
  s.say(textio::list_write({record.kstp, record.kper, record.pertim, record.totim,
                            std::string_view(record.text.data(), record.text.size()), record.ncol,
                            record.nrow, record.ilay}));
  compute_depth_to_water(s);
}

void compute_depth_to_water(RunState& s) {
  s.dpth.fill(0.0f);
  for (long i = 1; i <= s.nrow; ++i) {
    for (long j = 1; j <= s.ncol; ++j) {
      // Skipped cells keep the 0.0 from the fill above.
      if (s.iac(j, i) == 0) continue;
      const float depth = single(wide(s.surf(j, i)) - wide(s.heads(j, i)));
      // A head above the land surface puts the water table at the surface.
      s.dpth(j, i) = (depth < 0.0f || std::isnan(depth)) ? 0.0f : depth;
    }
  }
}

}  // namespace zelkrchtest1
