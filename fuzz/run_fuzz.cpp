// A whole run on a tiny model folder whose files come from the input.
//
// Input: the files of the model, in this order, separated by the line
// "%%%%" (file_separator): the control file, the recharge zone,
// precipitation, return-flow, irrigation fraction, land-surface and
// active-cells files (written as zones.txt, precip.txt, rflow.txt,
// fraction.txt, surface.txt, active.txt, the names the seed control files
// use) and the head file trans/1946P.HDS. A file the input does not reach is
// not written. The folder TEV_test exists.
//
// The run must end with exit status 0 and four complete output files, or
// with exit status 2 and a location line and a message.
//
// So that one run stays short, inputs whose control file asks for more than
// a handful of cells, periods or zones are skipped (the dimensions are read
// from the control file's first four entries as the program reads them).
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz_support.hpp"
#include "zelkrchtest1/run.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace {

using zelk_fuzz::require;
namespace textio = zelkrchtest1::textio;

constexpr std::array<std::string_view, 8> file_names = {
    "rchcontrol.txt", "zones.txt",   "precip.txt", "rflow.txt",
    "fraction.txt",   "surface.txt", "active.txt", "trans/1946P.HDS"};

// Limits of the dimensions a fuzzed run may ask for.
constexpr std::int64_t most_cells = 6;
constexpr std::int32_t most_periods = 24;
constexpr std::int32_t most_zones = 8;

/// Whether the control file's dimensions are small enough to run.
bool small_enough(std::string_view control) {
  // Device and system files named as data files could be endless.
  for (const std::string_view forbidden : {"/dev", "/proc", "/sys"})
    if (control.find(forbidden) != std::string_view::npos) return false;
  textio::LineReader in = textio::LineReader::from_text(std::string(control));
  std::array<std::int32_t, 4> dims{};  // ntrs, nrow, ncol, nzon
  for (std::int32_t& d : dims) {
    textio::ListRead read(in);
    if (!read.read(d).ok()) return true;  // the run stops at this entry
  }
  const std::int64_t cells = std::int64_t{std::max(dims[1], 0)} * std::max(dims[2], 0);
  return dims[0] <= most_periods && cells <= most_cells && dims[3] <= most_zones;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Lines of a file whose every line must end with CR LF.
std::vector<std::string> crlf_lines(const std::string& text, std::string_view name) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    require(end != std::string::npos, name);
    const std::string line = text.substr(start, end - start);
    require(line.find_first_of("\r\n") == std::string::npos, name);
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

void check_complete_outputs(const std::filesystem::path& tev) {
  const auto rch = crlf_lines(read_file(tev / "1946P.RCH"), "recharge package lines");
  const auto ach = crlf_lines(read_file(tev / "1946P.ACH"), "summary table lines");
  const auto years = crlf_lines(read_file(tev / "1946P_zelkrdt.txt"), "delayed-years lines");
  const auto qag = crlf_lines(read_file(tev / "QAG_integration.txt"), "diagnostics lines");
  require(rch.size() >= 3 && rch.size() - 3 == years.size(),
          "recharge package and delayed-years files cover different grids");
  require(!ach.empty() && ach.size() - 1 <= years.size(), "summary table longer than the grid");
  for (std::size_t n = 3; n < rch.size(); ++n) require(rch[n].size() == 10, "an RCH value line");
  for (std::size_t n = 1; n < ach.size(); ++n) require(ach[n].size() == 101, "a summary line");
  for (const std::string& line : years) require(line.size() == 15, "a delayed-years line");
  require(!qag.empty(), "diagnostics file without header");
  for (const std::string& line : qag) require(line.size() == 249, "a diagnostics line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = zelk_fuzz::split(zelk_fuzz::as_text(data, size), zelk_fuzz::file_separator, 8);
  if (!small_enough(parts[0])) return -1;

  const std::filesystem::path& folder = zelk_fuzz::scratch_folder();
  zelk_fuzz::empty_folder(folder);
  for (std::size_t n = 0; n < parts.size(); ++n)
    zelk_fuzz::write_file(folder, file_names[n], parts[n]);
  std::filesystem::create_directories(folder / "TEV_test");

  std::ostringstream out, err;
  const int status = zelkrchtest1::run_program(folder, out, err);
  const std::string message = err.str();
  if (status == 0) {
    require(message.empty(), "a normal end with a message");
    check_complete_outputs(folder / "TEV_test");
    return 0;
  }
  require(status == 2, "a stop with an exit status other than 2");
  // Outputs present after a stop are whole lines of their widths (the
  // diagnostics records written before a stop stay), or empty.
  const std::filesystem::path tev = folder / "TEV_test";
  const std::pair<const char*, std::size_t> widths[] = {
      {"QAG_integration.txt", 249}, {"1946P.ACH", 101}, {"1946P_zelkrdt.txt", 15}};
  for (const auto& [name, width] : widths) {
    if (!std::filesystem::exists(tev / name)) continue;
    for (const std::string& line : crlf_lines(read_file(tev / name), name))
      require(line.size() == width, "an output line of another width after a stop");
  }
  if (std::filesystem::exists(tev / "1946P.RCH"))
    crlf_lines(read_file(tev / "1946P.RCH"), "recharge package lines after a stop");
  require(message.rfind("zelkrchtest1: run stopped in step ", 0) == 0,
          "a stop without its location line");
  const std::size_t line_end = message.find('\n');
  require(line_end != std::string::npos && line_end + 2 < message.size(),
          "a stop without a message");
  return 0;
}
