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
// No data is lost without a word: the harness reads the zone, precipitation
// and irrigation-fraction files itself with the program's record readers
// (free-format reads, the fraction file's fixed columns), counting the
// records before the first read that fails and the readable records after
// it. A run that ends with exit status 0 must have read every readable
// record: none may follow a line that does not parse, the precipitation
// read count and the fraction file's irec on the console must match the
// records before the end, and each file whose reading ended at a line that
// does not parse has exactly one notice line naming it, in reading order.
// A run that stops at such a line must name it with the number of readable
// records the harness counted after it.
//
// So that one run stays short, inputs whose control file asks for more than
// a handful of cells, periods or zones are skipped (the dimensions are read
// from the control file's first four entries as the program reads them).
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz_support.hpp"
#include "zelkrchtest1/input/control_file.hpp"
#include "zelkrchtest1/run/run.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/field_reader.hpp"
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

/// Lines of text with LF line ends.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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

// ---- what the data files hold, as the harness reads them -------------------

/// How a file read "until the first read that fails" ends.
struct RecordCount {
  std::string name;       // as the control file gives it
  long before = 0;        // records read before the first failing read
  bool damaged = false;   // that read failed on a line that does not parse
  long damaged_line = 0;  // the line where it failed
  long after = 0;         // readable records after that line
};

/// Counts the records of a free-format file of records of `Items` (header
/// line first). After a read that fails on a bad value the next read starts
/// on the next line, as a fresh read.
template <class... Items>
RecordCount count_list_records(std::string name, const std::string& text) {
  RecordCount count{.name = std::move(name)};
  textio::LineReader lines = textio::LineReader::from_text(text);
  std::string_view header;
  lines.next_line(header);
  for (;;) {
    textio::ReadStatus status;
    {
      textio::ListRead read(lines);
      std::tuple<Items...> items{};
      std::apply([&](auto&... item) { ((status = read.read(item)), ...); }, items);
    }
    if (status.error == textio::ReadError::end_of_file) return count;
    if (!status.ok() && !count.damaged) {
      count.damaged = true;
      count.damaged_line = lines.line_number();
    } else if (status.ok()) {
      ++(count.damaged ? count.after : count.before);
    }
  }
}

/// Counts the "(i6,3i5,f10.7)" records of the fraction file; after the first
/// line that does not parse, blank lines are no records.
RecordCount count_fraction_records(std::string name, const std::string& text) {
  RecordCount count{.name = std::move(name)};
  static const textio::Format format = textio::Format::parse("(i6,3i5,f10.7)");
  std::int32_t integers[4] = {};
  float fraction = 0.0f;
  const textio::Target targets[] = {&integers[0], &integers[1], &integers[2], &integers[3],
                                    &fraction};
  textio::LineReader lines = textio::LineReader::from_text(text);
  std::string_view line;
  lines.next_line(line);
  while (lines.next_line(line)) {
    const bool parses = textio::parse_record(format, line, targets).ok();
    if (!count.damaged && parses) {
      ++count.before;
    } else if (!count.damaged) {
      count.damaged = true;
      count.damaged_line = lines.line_number();
    } else if (parses && line.find_first_not_of(" \t") != std::string_view::npos) {
      ++count.after;
    }
  }
  return count;
}

/// The records of the zone, precipitation and fraction files the control
/// file names (read with the program's control-file reader), or nothing
/// when the control file does not reach the fraction file's name.
std::optional<std::array<RecordCount, 3>> count_data_records(const std::filesystem::path& folder,
                                                             const std::string& control_text) {
  using zelkrchtest1::ControlFile;
  ControlFile control(zelkrchtest1::InputFile::from_text("rchcontrol.txt", control_text));
  try {
    std::int32_t ntrs = 0, nrow = 0, ncol = 0, nzon = 0;
    control.read("1", ntrs);
    control.read("2", nrow);
    control.read("3", ncol);
    control.read("4", nzon);
    for (std::int32_t entry = 0; entry < 2 * nzon; ++entry) {
      float threshold = 0, coefficient = 0, exponent = 0;
      control.read("5", threshold, coefficient, exponent);
    }
    std::string names[5];
    for (std::string& name : names) name = control.read_name("6 ... 10");
    const auto text_of = [&folder](const std::string& name) {
      return name.empty() ? std::string() : read_file(folder / name);
    };
    return std::array<RecordCount, 3>{
        count_list_records<std::int32_t, std::int32_t, float>(names[0], text_of(names[0])),
        count_list_records<std::int32_t, std::int32_t, std::int32_t, float>(names[1],
                                                                            text_of(names[1])),
        count_fraction_records(names[4], text_of(names[4]))};
  } catch (const zelkrchtest1::Stop&) {
    return std::nullopt;
  }
}

/// The integer that follows `prefix` at the start of a line of `text`
/// (blanks skipped), if there is such a line.
std::optional<long> integer_after(const std::string& text, std::string_view prefix) {
  for (const std::string& line : split_lines(text)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string_view rest = std::string_view(line).substr(prefix.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    long value = 0;
    if (std::from_chars(rest.data(), rest.data() + rest.size(), value).ec == std::errc{})
      return value;
  }
  return std::nullopt;
}

/// A run that ended with exit status 0 read every readable record.
void check_every_record_read(const std::array<RecordCount, 3>& counts, const std::string& console,
                             const std::string& notices) {
  std::vector<std::string> expected_notices;
  for (const RecordCount& c : counts) {
    require(c.after == 0, "a normal end with readable records after a line that does not parse");
    if (c.damaged)
      expected_notices.push_back("zelkrchtest1: reading of file '" + c.name + "' ended at line " +
                                 std::to_string(c.damaged_line) + ", which does not parse");
  }
  const std::vector<std::string> lines = split_lines(notices);
  require(lines.size() == expected_notices.size(), "one notice per file whose reading ended early");
  for (std::size_t n = 0; n < lines.size(); ++n)
    require(lines[n].rfind(expected_notices[n], 0) == 0, "a notice naming another file or line");
  // The read count of the precipitation file (the fifth console line)
  // includes the read that ends its loop; irec counts the fraction records.
  const std::vector<std::string> out = split_lines(console);
  require(out.size() > 4, "a normal end without the precipitation count");
  require(integer_after(out[4], "") == counts[1].before + 1,
          "the precipitation count differs from the records read");
  require(integer_after(console, " irec=") == counts[2].before,
          "irec differs from the fraction records read");
}

/// A stop at a line that does not parse names one the harness found, with
/// the number of readable records after it.
void check_damaged_line_stop(const std::array<RecordCount, 3>& counts, const std::string& stop) {
  constexpr std::string_view marker = " does not parse as a record (";
  if (stop.find(marker) == std::string::npos || stop.rfind("Line ", 0) != 0) return;
  bool found = false;
  for (const RecordCount& c : counts) {
    if (!c.damaged || c.after == 0) continue;
    const std::string head = "Line " + std::to_string(c.damaged_line) + " of file '" + c.name +
                             "'" + std::string(marker);
    const std::string tail =
        "), but " + std::to_string(c.after) +
        (c.after == 1 ? " readable record follows it" : " readable records follow it");
    if (stop.rfind(head, 0) == 0 && stop.size() >= tail.size() &&
        stop.compare(stop.size() - tail.size(), tail.size(), tail) == 0)
      found = true;
  }
  require(found, "a damaged-line stop that the harness's own count does not confirm");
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

  const auto counts = count_data_records(folder, std::string(parts[0]));

  std::ostringstream out, err;
  const int status = zelkrchtest1::run_program(folder, out, err);
  std::string message = err.str();
  if (status == 0) {
    require(counts.has_value(), "a normal end without the data files' names");
    check_every_record_read(*counts, out.str(), message);
    check_complete_outputs(folder / "TEV_test");
    return 0;
  }
  // Notices of files read before the stop come first.
  while (message.rfind("zelkrchtest1: reading of file '", 0) == 0)
    message.erase(0, message.find('\n') + 1);
  require(status == 2, "a stop with an exit status other than 2");
  // Outputs present after a stop are files the run completed before it:
  // whole lines of their widths. No temporary of a file is left.
  const std::filesystem::path tev = folder / "TEV_test";
  for (const auto& entry : std::filesystem::directory_iterator(tev))
    require(entry.path().filename().string().find(".partial") == std::string::npos,
            "a result's temporary left after a stop");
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
  if (counts)
    check_damaged_line_stop(*counts, message.substr(line_end + 1, message.size() - line_end - 2));
  return 0;
}
