// Writes the seed corpus of every fuzz target from the tests' model fixtures:
//
//   write_seed_corpus <folder>        (normally fuzz/corpus)
//
// Each seed is laid out as its target's header comment describes.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "fuzz_support.hpp"

namespace {

using zelk_test::HeadFileImage;
using zelk_test::TinyModel;

// Set once by main before any seeds are written; seed() reads it, so no seed function may run
// earlier.
std::filesystem::path root;

// Binary mode keeps the NUL bytes and the CR, LF mixes that many seeds depend on. An existing seed
// of the same name is overwritten, so names must be unique within a target.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = root / target / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Emits the low byte first whatever the host's byte order: word(44) gives 2C 00 00 00.
std::string word(std::uint32_t w) {
  std::string bytes;
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(w >> (8 * b)));
  return bytes;
}
// Stores the bit pattern, not the number's text: 100.0f is 0x42C80000, written as 00 00 C8 42.
std::string real(float x) { return word(std::bit_cast<std::uint32_t>(x)); }
std::string bytes_of(const std::vector<unsigned char>& v) { return {v.begin(), v.end()}; }

void list_read_seeds(const TinyModel& m) {
  // Header: item kinds, items per read, an integer and a real.
  const auto with = [](std::uint8_t reals, std::uint8_t items, const std::string& text) {
    // The second byte holds the item count less one, so 8 items are stored as 7. The whole header
    // is ten bytes: two single bytes and two words.
    return std::string{static_cast<char>(reals), static_cast<char>(items - 1)} + word(1234567) +
           real(0.1f) + text;
  };
  seed("list_read", "control", with(0, 1, m.control));
  // Bit k of the first byte marks item k, counted from 0, as real: 0b100 fits a zone record of two
  // integers and a real.
  seed("list_read", "zones", with(0b100, 3, m.zones));
  seed("list_read", "precipitation", with(0b1000, 4, m.precip));
  seed("list_read", "return_flow", with(0b1111000, 7, m.rflow.substr(0, 600)));
  seed("list_read", "coefficients", with(0b111, 3, "2.0 0.5 1.0  zone 1\n1.0 0.25 1.0\n"));
  seed("list_read", "repeats_nulls_slash",
       with(0, 4, "3*7 8\n2* 5 6\n1,,3,\n,5\n1 2 / 3\n0*1\n-1*2\n99999999999*3\n"));
  // All eight items are real here. 1e50 lies above the float range and 1e-50 below it, while 1.5-3
  // is the Fortran form of 1.5e-3 without its letter.
  seed("list_read", "real_forms",
       with(0xff, 8, "1.5-3 2d2 .5, 7 -Inf 3.0E+1 1e50 -0.25Q0\nNaN infinity 1e-50 -.e5\n"));
  // The first line holds the two ends of the 32-bit integer range, the second goes one step beyond
  // each.
  seed("list_read", "overflow", with(0, 2, "2147483647 -2147483648\n2147483648 -2147483649\n"));
  seed("list_read", "line_ends", with(0b10, 2, "1 2.5\r\n3 4.5\r5 6.5\n\t7;8\n"));
}

void record_seeds(const TinyModel& m) {
  // Header: format choice, an integer, a real, a width and a digit count.
  const auto with = [](std::uint8_t format, const std::string& line) {
    // The braces make a string of two bytes, 15 and 8. Parentheses would give fifteen copies of
    // byte 8 and shift the line that follows the header.
    return std::string{static_cast<char>(format)} + word(static_cast<std::uint32_t>(-12345)) +
           real(0.25f) + std::string{15, 8} + line;
  };
  // Skips the heading line, so that each remaining line becomes a seed of its own, without its
  // newline. The last line must end with a newline too, because the next start is taken from its
  // position.
  std::size_t at = m.fraction.find('\n') + 1;
  int n = 0;
  while (at < m.fraction.size()) {
    const std::size_t end = m.fraction.find('\n', at);
    seed("record", "fraction_" + std::to_string(++n), with(0, m.fraction.substr(at, end - at)));
    at = end + 1;
  }
  // The last field has no decimal point, so f10.7 puts one before its last seven digits: 2500000
  // reads as 0.25.
  seed("record", "fraction_implied_decimals", with(0, "     1    3    4 1950   2500000"));
  seed("record", "fraction_exponent", with(0, "     1    3    4 1950 1.5-3    "));
  seed("record", "header", with(1, "Zones of the tiny model      "));
  // The line is 101 characters long, the width the run target requires of summary lines.
  seed("record", "summary_line",
       with(2,
            "     1    1    1   0.0015639269   0.0006849315   0.5000000000         0   "
            "0.0123456789  10.0000000000"));
  seed("record", "diagnostics_line",
       with(3,
            "     1     1     1     0     1  0.0000000      365.00000      365.49988    "
            "  0.12345678     0.12345678     0.12345678     0.12345678E-05     21    0"
            "  0.12345678E-05     21    0  0.0000000       0.10000000E-29 1.0000000      "
            "0.99999994E-01 Infinity       "));
  seed("record", "recharge_value", with(4, "0.00012345"));
  seed("record", "general_value", with(5, " -1.0000000    "));
  seed("record", "mixed", with(6, "  abcde 07 123.5  0.123E+02"));
  seed("record", "wide", with(7, "ABC        -42 1.5e3"));
}

void format_seeds() {
  const char* formats[] = {
      "(i6,3i5,f10.7)",
      "(a)",
      "(1x,a)",
      "(i6,2i5,3f15.10,i10,2f15.10)",
      "(5i6,6g15.8,g15.8,i7,i5,g15.8,i7,i5,5g15.8)",
      "(f10.8)",
      "(g15.8)",
      "(I2.2, 2(A3, 1X), F5.0)",
      "i3,a5",
      "()",
  };
  int n = 0;
  for (const char* f : formats) {
    std::string bytes = f;
    // The string built from f leaves out the terminator, so a zero byte is added to part the
    // format text from the value bytes.
    bytes.push_back('\0');
    bytes += word(0x12345678) + word(0xfffffff0) + "values";
    seed("format", "format_" + std::to_string(++n), bytes);
  }
}

// The grid byte is 2 + 4 * 1 = 6, which means 3 columns and 2 rows; 0x3f sets six flag bits, one
// per cell.
void head_file_seeds(const TinyModel& m) {
  // Header: grid (ncol - 1 + 4 * (nrow - 1)), active flags, land surface.
  const std::string header = std::string{static_cast<char>(2 + 4 * 1), '\x3f'} + real(100.0f);
  const std::string single = bytes_of(m.heads.bytes());
  seed("head_file", "single_stream", header + single);
  // Dropping three bytes leaves the last 4-byte head incomplete; the next seed stops inside the
  // 44-byte record that precedes the heads.
  seed("head_file", "single_stream_short_array", header + single.substr(0, single.size() - 3));
  seed("head_file", "single_stream_short_header", header + single.substr(0, 30));
  HeadFileImage larger = m.heads;
  larger.ncol = 4;
  // Eight values fill the 4 by 2 grid the file now claims, while the seed's header still asks for
  // 3 by 2.
  larger.values.resize(8, 95.0f);
  seed("head_file", "larger_counts", header + bytes_of(larger.bytes()));
  HeadFileImage smaller = m.heads;
  smaller.nrow = 1;
  seed("head_file", "smaller_counts", header + bytes_of(smaller.bytes()));
  // The same record as sequential unformatted records with length markers.
  const std::string record = single.substr(0, 44);
  const std::string values = single.substr(44);
  // Each record's byte length stands both before and after it, as in Fortran sequential
  // unformatted files.
  const std::string sequential = word(44) + record + word(44) +
                                 word(static_cast<std::uint32_t>(values.size())) + values +
                                 word(static_cast<std::uint32_t>(values.size()));
  seed("head_file", "single_sequential", header + sequential);
  // Double precision: 8-byte times and heads.
  const auto real8 = [](double x) {
    const auto w = std::bit_cast<std::uint64_t>(x);
    // The low half goes first, so the eight bytes are little-endian throughout, in line with
    // word().
    return word(static_cast<std::uint32_t>(w)) + word(static_cast<std::uint32_t>(w >> 32));
  };
  // With 8-byte times this record takes 52 bytes instead of 44; its counts, 3 and 2, agree with
  // the seed's header.
  std::string wide = word(1) + word(1) + real8(1.0) + real8(1.0) + "            HEAD" + word(3) +
                     word(2) + word(1);
  for (const float v : m.heads.values) wide += real8(v);
  seed("head_file", "double_stream", header + wide);
  seed("head_file", "text_not_heads", header + m.zones);
}

// The order must match file_names in the run target, which assigns the parts to files by position
// alone.
std::string run_input(const TinyModel& m) {
  const std::string sep(zelk_fuzz::file_separator);
  return m.control + sep + m.zones + sep + m.precip + sep + m.rflow + sep + m.fraction + sep +
         m.surface + sep + m.active + sep + bytes_of(m.heads.bytes());
}

void run_seeds(const TinyModel& tiny) {
  seed("run", "tiny_model", run_input(tiny));

  // One cell, two stress periods, no zone: the smallest complete run.
  TinyModel one;
  // With zero zones no coefficient entries are due, so the file names follow the four dimensions
  // directly. release.txt is named here but is not among the files the input carries.
  one.control =
      "1\n1\n1\n0\nzones.txt\nprecip.txt\nrflow.txt\nrelease.txt\nfraction.txt\n1.0\n"
      "surface.txt\n0\n5.0\n3.0\nactive.txt\n";
  one.zones = "zones\n";
  one.precip = "precipitation\n";
  one.rflow = "return flow\n";
  for (int n = 0; n < 3; ++n) one.rflow += "1 1 1946 0 0 0 29200\n";
  for (int n = 3; n < 70; ++n) one.rflow += "1 1 1947 0 0 0 0\n";
  one.fraction = "fraction\n";
  one.surface = "surface\n1 1 100.0\n";
  one.active = "active\n1 1 1\n";
  one.heads = HeadFileImage{.ncol = 1, .nrow = 1, .values = {90.0f}};
  seed("run", "one_cell", run_input(one));

  TinyModel odd = one;
  // This copy also varies the line ends: CR LF in the zones, a lone CR in the precipitation. 1e39
  // exceeds the largest float.
  odd.zones = "zones\r\n1 1 NaN\r\n";
  odd.precip = "precipitation\r1 1 0 Infinity\r1 1 1 1e39\r";
  seed("run", "one_cell_nonfinite", run_input(odd));

  // A damaged line in the middle of each file read until the first failing
  // read (a comma lost, a NUL byte): the run stops there. Footers after the
  // last record of each: the run goes on with one notice per file.
  const auto replace_line = [](std::string& text, const std::string& from, const std::string& to) {
    // Only the first match is replaced. If the fixture no longer contains the text, replace throws
    // std::out_of_range, so an undamaged seed is never written under a damaged name.
    text.replace(text.find(from), from.size(), to);
  };
  TinyModel comma_lost = tiny;
  replace_line(comma_lost.precip, "1 2 1 3.0", "4,1110,10.32");
  seed("run", "precipitation_comma_lost", run_input(comma_lost));
  TinyModel zone_nul = tiny;
  // The explicit length of 8 keeps the text after the NUL; without it the string would end at "1
  // 3".
  replace_line(zone_nul.zones, "1 3 1.0", std::string("1 3\0 1.0", 8));
  seed("run", "zone_line_with_nul", run_input(zone_nul));
  TinyModel fraction_damaged = tiny;
  replace_line(fraction_damaged.fraction, "     2    1    2 1947 0.5000000",
               "     2    1    2 1947 0,5000000");
  seed("run", "fraction_decimal_comma", run_input(fraction_damaged));
  TinyModel footers = tiny;
  // Nothing readable follows these footers, which is what lets the run target accept a normal end.
  footers.zones += "end of zones\r\n\r\n";
  footers.precip += "Sum: 342.0\n";
  footers.fraction += "3 fractions\n\n";
  seed("run", "footers", run_input(footers));

  TinyModel early = tiny;
  // Cuts the control file just before the land-surface file's name, so it ends where an entry is
  // still due.
  early.control = tiny.control.substr(0, tiny.control.find("surface.txt"));
  seed("run", "control_ends_early", run_input(early));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seed_corpus <corpus folder>\n");
    return 2;
  }
  root = argv[1];
  // The seed functions take this model by const reference and alter copies, so every seed starts
  // from the same fixture.
  const TinyModel tiny;
  list_read_seeds(tiny);
  record_seeds(tiny);
  format_seeds();
  head_file_seeds(tiny);
  run_seeds(tiny);
  return 0;
}
