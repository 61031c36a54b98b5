// Hostile input, as a table: every reader and every stop of the program fed
// what spreadsheets, GIS exports and full disks produce. For each case: the
// exit status, the message after the location line, the place that line
// names, and which output files exist afterwards. A stop must never be a
// signal, a sanitizer report or exit status 0, output files written before
// a stop must be complete (byte for byte those of a normal run), and no
// part of a file (nor its temporary) may be left behind.
//
// Messages are the program's documented texts: the free-format and
// fixed-column read errors (the same texts gfortran's runtime gives for
// these inputs), "End of file", the bounds message of the arrays, the open
// and write failures naming the file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "app/run_executable.hpp"
#include "zelkrchtest1/run/run.hpp"

namespace {

using zelk_test::TempFolder;
using zelk_test::TinyModel;

// ---- output files -----------------------------------------------------------

using zelk_test::output_paths;
using zelk_test::tev;
enum Output : unsigned { qag = 1, rch = 2, ach = 4, years = 8 };
constexpr unsigned no_output = 0;
constexpr unsigned all_outputs = qag | rch | ach | years;

/// The outputs that exist as regular files (a folder in an output's place
/// does not count).
unsigned outputs_in(const TempFolder& folder) {
  unsigned found = 0;
  for (unsigned n = 0; n < 4; ++n)
    if (std::filesystem::is_regular_file(folder.path() / output_paths[n])) found |= 1u << n;
  return found;
}

/// Names of the files in TEV_test whose name says they are a result's
/// temporary (".partial"), or a part of one.
std::vector<std::string> temporaries_in(const TempFolder& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / tev, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".partial") != std::string::npos) found.push_back(name);
  }
  return found;
}

/// An output hook (RunOptions::open_output) that puts the temporary of
/// output N on a full disk: Linux's /dev/full, where every write fails
/// with "No space left on device". The other outputs are opened as usual.
template <unsigned N>
std::FILE* open_with_full_disk(const std::filesystem::path& temporary) {
  const bool full =
      temporary.filename().string() == output_paths[N].filename().string() + ".partial";
  return std::fopen(full ? "/dev/full" : temporary.string().c_str(), "wb");
}

// ---- the cases --------------------------------------------------------------

struct Case {
  std::string name{};
  std::function<void(TinyModel&)> edit{};          // before the files are written
  std::function<void(const TempFolder&)> after{};  // after (remove, replace, link)
  int status = 0;                                  // expected exit status
  std::string message{};                           // lines after the location line
  std::string place{};                             // part of the location line
  unsigned outputs = all_outputs;                  // outputs present afterwards
  bool as_normal_run = false;      // present outputs equal those of the unedited model
  bool message_is_prefix = false;  // the message begins with `message`
  bool executable = false;         // also run through the program's executable
  std::string notice{};            // the error stream of a run that goes on
  // Opens the outputs in process (a full disk); such a case is not run
  // through the executable.
  std::FILE* (*open_output)(const std::filesystem::path&) = nullptr;
};

/// Replaces line `n` (from 1) of `text`.
void set_line(std::string& text, int n, const std::string& line) {
  std::size_t begin = 0;
  for (int k = 1; k < n; ++k) begin = text.find('\n', begin) + 1;
  const std::size_t end = text.find('\n', begin);
  text.replace(begin, end - begin, line);
}

/// Keeps the first `n` lines of `text`.
std::string first_lines(const std::string& text, int n) {
  std::size_t end = 0;
  for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

std::string with_line_ends(std::string text, const std::string& end) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      out += end;
    else
      out += c;
  }
  return out;
}

constexpr const char* control_name = "rchcontrol.txt";
const std::string head_name = "./trans/1946P.HDS";
const std::filesystem::path head_path = std::filesystem::path("trans") / "1946P.HDS";
const std::string one_megabyte(1 << 20, '9');

std::string output_name(const std::filesystem::path& path) { return "./" + path.generic_string(); }

/// An entry of the control file whose text is `line`: a read failure
/// there stops at that line.
Case control_entry(const std::string& name, int line, const std::string& text,
                   const std::string& message) {
  return {.name = name,
          .edit = [=](TinyModel& m) { set_line(m.control, line, text); },
          .status = 2,
          .message = message,
          .place = "line " + std::to_string(line) + " of file 'rchcontrol.txt'",
          .outputs = no_output};
}

std::vector<Case> integer_entry_cases() {
  std::vector<Case> cases;
  const std::string bad = "Bad integer for item 1 in list input";
  // Malformed integers in the ntrs entry, each as gfortran's list-directed
  // read rejects it; a NUL byte, a byte-order mark and a full-width digit
  // are not digits either.
  for (const std::string& form : std::vector<std::string>{
           "1.5", "1e3", "abc", "--2", "+", "-", "2-", "0x10", "-1*2", "2a", std::string("2\0", 2),
           "\xEF\xBB\xBF"
           "2",
           "\xEF\xBC\x92", "\x89PNG\r"}) {
    cases.push_back(control_entry("ntrs " + form, 1, form + "  ntrs", bad));
  }
  cases.back().executable = true;
  for (const std::string& form :
       std::vector<std::string>{"2147483648", "-2147483649", "99999999999999999999", one_megabyte})
    cases.push_back(control_entry("ntrs overflow " + form.substr(0, 24), 1, form,
                                  "Integer overflow while reading item 1"));
  cases.push_back(control_entry("ntrs zero repeat count", 1, "0*2",
                                "Zero repeat count in item 1 of list input"));
  cases.push_back(control_entry("ntrs repeat count overflow", 1, "99999999999*2",
                                "Bad repeat count in item 1 of list input"));
  cases.push_back(control_entry("nramp real", 14, "4.0", bad));
  return cases;
}

std::vector<Case> real_entry_cases() {
  std::vector<Case> cases;
  const std::string bad = "Bad real number in item 1 of list input";
  for (const std::string& form :
       std::vector<std::string>{"5.0.0", "1e", "e5", ".", "1.5x", "+", "1e+", "1.0d", "Infinit",
                                "-1*2.0", "1.5-3x", "5x,0", std::string("5\0", 2)}) {
    cases.push_back(control_entry("vlct " + form, 15, form + "  vlct", bad));
  }
  cases.push_back(control_entry("vlct zero repeat count", 15, "0*2.0",
                                "Zero repeat count in item 1 of list input"));
  cases.push_back(control_entry("enhf word", 12, "two", bad));
  cases.push_back(control_entry("coefficient item 2", 5, "2.0 x 1.0",
                                "Bad real number in item 2 of list input"));
  // Coefficients and enhf that are not finite would carry Infinity or NaN
  // into the result files.
  const auto not_finite = [&](const std::string& name, int line, const std::string& text,
                              const std::string& message, const std::string& entry) {
    Case c = control_entry(name, line, text, message);
    c.place = "line " + std::to_string(line) + " of file 'rchcontrol.txt', control entry " + entry;
    cases.push_back(c);
  };
  not_finite("coefficient beyond the largest real", 5, "2.0 1e39 1.0",
             "Coefficient of zone 1, season 1 is infinite", "5 (zone 1, season 1)");
  not_finite("threshold NaN", 6, "NaN 0.25 1.0", "Threshold of zone 1, season 2 is not a number",
             "5 (zone 1, season 2)");
  not_finite("exponent -Infinity", 6, "1.0 0.25 -Infinity",
             "Exponent of zone 1, season 2 is infinite", "5 (zone 1, season 2)");
  not_finite("enhf Infinity", 12, "Infinity", "enhf is infinite", "11 (enhf)");
  not_finite("enhf NaN", 12, "nan  enhf", "enhf is not a number", "11 (enhf)");
  // Values that read but that the kernel cannot use.
  const auto kernel_parameter = [&](const std::string& name, int line, const std::string& text,
                                    const std::string& message) {
    Case c = control_entry(name, line, text, message);
    c.place = line == 15 ? "control entry 14 (vlct) of file 'rchcontrol.txt'"
                         : "control entry 15 (dfst) of file 'rchcontrol.txt'";
    cases.push_back(c);
  };
  const std::string vlct = "vlct must be a positive finite number, but control entry 14 gives ";
  kernel_parameter("vlct zero", 15, "0.0", vlct + "0");
  kernel_parameter("vlct negative", 15, "-5", vlct + "-5");
  kernel_parameter("vlct NaN", 15, "NaN", vlct + "nan");
  kernel_parameter("vlct Infinity", 15, "Infinity", vlct + "inf");
  kernel_parameter("vlct beyond the largest real", 15, "1e39", vlct + "inf");
  // A megabyte of zeros after the point: 10^-1048577 is zero as a 4-byte real.
  kernel_parameter("vlct one megabyte", 15, "0." + std::string(1 << 20, '0') + "1", vlct + "0");
  kernel_parameter("dfst zero", 16, "0",
                   "dfst must be a positive finite number, but control entry 15 gives 0");
  return cases;
}

std::vector<Case> control_file_cases() {
  std::vector<Case> cases;
  const auto ends_after = [](int lines, const std::string& place) {
    return Case{.name = "control file ends after line " + std::to_string(lines),
                .edit = [=](TinyModel& m) { m.control = first_lines(m.control, lines); },
                .status = 2,
                .message = "End of file",
                .place = place,
                .outputs = no_output};
  };
  cases.push_back(ends_after(0, "end of file 'rchcontrol.txt' (no line read)"));
  cases.push_back(ends_after(4, "end of file 'rchcontrol.txt' (after line 4)"));
  cases.push_back(ends_after(13, "end of file 'rchcontrol.txt' (after line 13)"));
  cases.push_back(ends_after(16, "end of file 'rchcontrol.txt' (after line 16)"));
  cases.push_back(
      {.name = "control file missing",
       .after = [](const TempFolder& f) { std::filesystem::remove(f.path() / control_name); },
       .status = 2,
       .message = "File 'rchcontrol.txt' does not exist",
       .place = "opening file 'rchcontrol.txt'",
       .outputs = no_output});
  cases.push_back({.name = "control file is a folder",
                   .after =
                       [](const TempFolder& f) {
                         std::filesystem::remove(f.path() / control_name);
                         std::filesystem::create_directory(f.path() / control_name);
                       },
                   .status = 2,
                   .message = "Cannot open file 'rchcontrol.txt' for reading",
                   .place = "opening file 'rchcontrol.txt'",
                   .outputs = no_output});
  cases.push_back({.name = "grid too large to count",
                   .edit =
                       [](TinyModel& m) {
                         set_line(m.control, 2, "100000");
                         set_line(m.control, 3, "100000");
                       },
                   .status = 2,
                   .message = "Integer overflow when calculating the amount of memory to allocate",
                   .place = "step 5 (array allocation)",
                   .outputs = no_output});
  // The most negative ntrs gives empty period arrays: the first
  // precipitation record is outside them.
  cases.push_back({.name = "ntrs most negative",
                   .edit = [](TinyModel& m) { set_line(m.control, 1, "-2147483648"); },
                   .status = 2,
                   .message = "Index '1' of dimension 3 of array 'prcp' above upper bound of 0",
                   .place = "line 2 of file 'precip.txt'",
                   .outputs = no_output});
  // ntrs = 0 with data of period 0 only: the total rates read period 2.
  cases.push_back({.name = "ntrs zero",
                   .edit =
                       [](TinyModel& m) {
                         set_line(m.control, 1, "0");
                         m.precip = first_lines(m.precip, 7);
                         replace(m.fraction, "     2    1    2 1947 0.5000000\n", "");
                       },
                   .status = 2,
                   .message = "Index '2' of dimension 3 of array 'prcp' above upper bound of 1",
                   .place = "step 12 (surface recharge)",
                   .outputs = no_output});
  // Text after a value is a comment, however long; leading zeros are digits.
  cases.push_back({.name = "megabyte comment after ntrs",
                   .edit = [](TinyModel& m) { set_line(m.control, 1, "2 " + one_megabyte); },
                   .as_normal_run = true,
                   .executable = true});
  cases.push_back(
      {.name = "megabyte of leading zeros",
       .edit = [](TinyModel& m) { set_line(m.control, 1, std::string(1 << 20, '0') + "2"); },
       .as_normal_run = true});
  return cases;
}

/// A data file's name replaced in the control file.
Case missing_file(const std::string& name) {
  return {.name = "missing " + name,
          .edit = [=](TinyModel& m) { replace(m.control, name, "missing.txt"); },
          .status = 2,
          .message = "File 'missing.txt' does not exist",
          .place = "opening file 'missing.txt'",
          .outputs = no_output};
}

/// A data file left empty: its header read meets the end.
Case empty_file(const std::string& name, std::string TinyModel::*file) {
  return {.name = "empty " + name,
          .edit = [=](TinyModel& m) { m.*file = ""; },
          .status = 2,
          .message = "End of file",
          .place = "end of file '" + name + "' (no line read)",
          .outputs = no_output};
}

/// A record of a data file replaced (the first occurrence of `from`).
Case record(const std::string& name, std::string TinyModel::*file, const std::string& from,
            const std::string& to, const std::string& message, const std::string& place) {
  return {.name = name,
          .edit = [=](TinyModel& m) { replace(m.*file, from, to); },
          .status = message.empty() ? 0 : 2,
          .message = message,
          .place = place,
          .outputs = message.empty() ? all_outputs : no_output};
}

std::vector<Case> data_file_cases() {
  std::vector<Case> cases;
  for (const char* name :
       {"zones.txt", "precip.txt", "rflow.txt", "fraction.txt", "surface.txt", "active.txt"})
    cases.push_back(missing_file(name));
  cases.push_back(
      {.name = "a name holding a NUL byte",
       .edit =
           [](TinyModel& m) { replace(m.control, "zones.txt", std::string("zones.txt\0", 10)); },
       .status = 2,
       .message = "File 'zones.txt\\x00' does not exist",
       .place = "opening file 'zones.txt\\x00'",
       .outputs = no_output});
  cases.push_back({.name = "data file is a folder",
                   .after =
                       [](const TempFolder& f) {
                         std::filesystem::remove(f.path() / "precip.txt");
                         std::filesystem::create_directory(f.path() / "precip.txt");
                       },
                   .status = 2,
                   .message = "Cannot open file 'precip.txt' for reading",
                   .place = "opening file 'precip.txt'",
                   .outputs = no_output});
  cases.push_back(empty_file("zones.txt", &TinyModel::zones));
  cases.push_back(empty_file("precip.txt", &TinyModel::precip));
  cases.push_back(empty_file("rflow.txt", &TinyModel::rflow));
  cases.push_back(empty_file("fraction.txt", &TinyModel::fraction));
  cases.push_back(empty_file("surface.txt", &TinyModel::surface));
  cases.push_back(empty_file("active.txt", &TinyModel::active));

  // Zones, precipitation and irrigation fraction: a line that does not
  // parse ends the reading. When readable records follow it, they would be
  // lost: the run stops at that line. When none follows (a footer), the
  // run goes on with one notice line. A zone number NaN matches no zone.
  const auto damaged = [](const std::string& file, int line, const std::string& why,
                          int following) {
    return "Line " + std::to_string(line) + " of file '" + file + "' does not parse as a record (" +
           why + "), but " + std::to_string(following) +
           (following == 1 ? " readable record follows it" : " readable records follow it");
  };
  const auto footer = [](const std::string& name, std::string TinyModel::*file,
                         const std::string& file_name, const std::string& lines, int line,
                         const std::string& why, int unread) {
    return Case{.name = name,
                .edit = [=](TinyModel& m) { m.*file += lines; },
                .as_normal_run = true,
                .notice = "zelkrchtest1: reading of file '" + file_name + "' ended at line " +
                          std::to_string(line) + ", which does not parse as a record (" + why +
                          "); lines not read: " + std::to_string(unread) +
                          ", none of them a readable record\n"};
  };
  cases.push_back(record("zone first record unreadable", &TinyModel::zones, "1 1 1.0", "1 1 x",
                         damaged("zones.txt", 2, "Bad real number in item 3 of list input", 5),
                         "line 2 of file 'zones.txt'"));
  cases.push_back(record("zone record with a NUL byte", &TinyModel::zones, "1 1 1.0",
                         std::string("1 1\0 1.0", 8),
                         damaged("zones.txt", 2, "Bad integer for item 2 in list input", 5),
                         "line 2 of file 'zones.txt'"));
  cases.push_back(record("zone middle line with a comma lost", &TinyModel::zones, "1 3 1.0",
                         "1,31.0",
                         damaged("zones.txt", 4, "Bad integer for item 2 in list input", 3),
                         "line 4 of file 'zones.txt'"));
  cases.push_back(footer("zone file with a footer", &TinyModel::zones, "zones.txt",
                         "end of the zones\r\n", 8, "Bad integer for item 1 in list input", 1));
  cases.push_back(footer("zone file with a footer and blank lines", &TinyModel::zones, "zones.txt",
                         "6 zones read\r\n\r\n \r\n", 8, "Bad integer for item 2 in list input",
                         3));
  cases.push_back(record("zone number NaN", &TinyModel::zones, "1 1 1.0", "1 1 NaN", "", ""));
  cases.push_back(record("zone row outside the grid", &TinyModel::zones, "2 3 2.0", "3 1 1.0",
                         "Index '3' of dimension 2 of array 'izone' above upper bound of 2",
                         "line 7 of file 'zones.txt'"));
  cases.push_back(record("zone column zero", &TinyModel::zones, "2 3 2.0", "1 0 1.0",
                         "Index '0' of dimension 1 of array 'izone' below lower bound of 1",
                         "line 7 of file 'zones.txt'"));
  cases.push_back({.name = "zone file with a megabyte header",
                   .edit = [](TinyModel& m) { m.zones = one_megabyte + m.zones; }});

  // Precipitation.
  Case infinite = record("precipitation Infinity", &TinyModel::precip, "1 1 0 14.0",
                         "1 1 0 Infinity", "Precipitation of row 1, column 1, period 0 is infinite",
                         "line 2 of file 'precip.txt'");
  infinite.executable = true;
  cases.push_back(infinite);
  cases.push_back(record("precipitation beyond the largest real", &TinyModel::precip, "2 3 0 14.0",
                         "2 3 0 1e39", "Precipitation of row 2, column 3, period 0 is infinite",
                         "line 7 of file 'precip.txt'"));
  cases.push_back(record("precipitation period beyond ntrs", &TinyModel::precip, "2 3 2 2.0",
                         "2 3 3 2.0",
                         "Index '4' of dimension 3 of array 'prcp' above upper bound of 3",
                         "line 19 of file 'precip.txt'"));

  Case comma_lost =
      record("precipitation middle line with a comma lost", &TinyModel::precip, "1 2 1 3.0",
             "4,1110,10.32", damaged("precip.txt", 9, "Bad integer for item 3 in list input", 10),
             "line 9 of file 'precip.txt'");
  comma_lost.executable = true;
  cases.push_back(comma_lost);
  cases.push_back(record("precipitation middle line with a NUL byte", &TinyModel::precip,
                         "2 1 2 2.0", std::string("2 1 2 2.0\0", 10),
                         damaged("precip.txt", 17, "Bad real number in item 4 of list input", 2),
                         "line 17 of file 'precip.txt'"));
  Case precipitation_footer =
      footer("precipitation file with a footer", &TinyModel::precip, "precip.txt", "Sum: 342.0\n",
             20, "Bad integer for item 1 in list input", 1);
  precipitation_footer.executable = true;
  cases.push_back(precipitation_footer);
  cases.push_back(footer("precipitation file ending in a NUL byte", &TinyModel::precip,
                         "precip.txt", std::string("\0\n\n", 3), 20,
                         "Bad integer for item 1 in list input", 2));

  // Return flow: a fixed number of records, each of which must read.
  cases.push_back({.name = "return-flow file one record short",
                   .edit = [](TinyModel& m) { m.rflow.erase(m.rflow.rfind("2 3 ")); },
                   .status = 2,
                   .message = "End of file",
                   .place = "end of file 'rflow.txt' (after line 420)",
                   .outputs = no_output});
  cases.push_back(record("return flow bad amount", &TinyModel::rflow,
                         "1 1 1944 1.0 2.0 3.0 29200.0", "1 1 1944 1.0 2.0 3.0 x",
                         "Bad real number in item 7 of list input", "line 2 of file 'rflow.txt'"));
  cases.push_back(record("return flow year with a NUL byte", &TinyModel::rflow, "1 1 1944",
                         std::string("1 1 19\0"
                                     "44",
                                     9),
                         "Bad integer for item 3 in list input", "line 2 of file 'rflow.txt'"));
  cases.push_back(record("return flow year overflow", &TinyModel::rflow, "1 1 1944",
                         "1 1 99999999999", "Integer overflow while reading item 3",
                         "line 2 of file 'rflow.txt'"));
  cases.push_back(record("return flow zero repeat count", &TinyModel::rflow, "1 1 1944 1.0 2.0 3.0",
                         "1 1 1944 0*1.0 2.0", "Zero repeat count in item 4 of list input",
                         "line 2 of file 'rflow.txt'"));
  cases.push_back(record("return flow year beyond the slots", &TinyModel::rflow, "1 1 1947",
                         "1 1 1950",
                         "Index '5' of dimension 3 of array 'rtrn' above upper bound of 4",
                         "line 5 of file 'rflow.txt'"));
  cases.push_back(record("return flow Infinity", &TinyModel::rflow, "1 1 1945 1.0 2.0 3.0 29200.0",
                         "1 1 1945 1.0 2.0 3.0 Infinity",
                         "Return flow of row 1, column 1, year 1945 is infinite",
                         "line 3 of file 'rflow.txt'"));
  Case return_flow_nan = record(
      "return flow NaN", &TinyModel::rflow, "1 1 1947 0 0 0 58400", "1 1 1947 0 0 0 NaN",
      "Return flow of row 1, column 1, year 1947 is not a number", "line 5 of file 'rflow.txt'");
  return_flow_nan.executable = true;
  cases.push_back(return_flow_nan);
  // Only the fourth real is used: the other three may be anything that reads.
  cases.push_back({.name = "return flow unused reals not finite",
                   .edit =
                       [](TinyModel& m) {
                         replace(m.rflow, "1 1 1944 1.0 2.0 3.0", "1 1 1944 NaN Infinity -inf");
                       },
                   .as_normal_run = true});

  // Irrigation fraction: fixed columns.
  cases.push_back(record("fraction field unreadable", &TinyModel::fraction, "1946 0.7500000",
                         "1946 0.75x    ",
                         damaged("fraction.txt", 2, "Bad value during floating point read", 2),
                         "line 2 of file 'fraction.txt'"));
  cases.push_back(record("fraction middle line with a NUL byte", &TinyModel::fraction,
                         "1947 0.5000000", std::string("1947\0", 5) + "0.5000000",
                         damaged("fraction.txt", 3, "Bad value during floating point read", 1),
                         "line 3 of file 'fraction.txt'"));
  cases.push_back(record("fraction Infinity", &TinyModel::fraction, "1946 0.7500000",
                         "1946  Infinity",
                         "Irrigation fraction of row 1, column 1, year 1946 is infinite",
                         "line 2 of file 'fraction.txt'"));
  cases.push_back(record("fraction NaN", &TinyModel::fraction, "1947 0.5000000", "1947       NaN",
                         "Irrigation fraction of row 1, column 2, year 1947 is not a number",
                         "line 3 of file 'fraction.txt'"));
  cases.push_back(footer("fraction file with a footer", &TinyModel::fraction, "fraction.txt",
                         "end of fractions\n\n", 5, "Bad value during integer read", 2));
  cases.push_back(record("fraction year beyond the slots", &TinyModel::fraction, "1947 0.5000000",
                         "1948 0.5000000",
                         "Index '3' of dimension 3 of array 'ifrc' above upper bound of 2",
                         "line 3 of file 'fraction.txt'"));
  cases.push_back({.name = "fraction file with a blank line",
                   .edit = [](TinyModel& m) { m.fraction += "\n"; },
                   .status = 2,
                   .message = "Index '0' of dimension 2 of array 'ifrc' below lower bound of 1",
                   .place = "line 5 of file 'fraction.txt'",
                   .outputs = no_output});

  // Land surface and active cells: one record per cell, each must read.
  cases.push_back({.name = "land-surface file one record short",
                   .edit = [](TinyModel& m) { m.surface.erase(m.surface.rfind("2 3 ")); },
                   .status = 2,
                   .message = "End of file",
                   .place = "end of file 'surface.txt' (after line 6)",
                   .outputs = no_output});
  cases.push_back(record("land surface bad elevation", &TinyModel::surface, "2 3 200.0",
                         "2 3 two hundred", "Bad real number in item 3 of list input",
                         "line 7 of file 'surface.txt'"));
  cases.push_back(record("land surface -Infinity", &TinyModel::surface, "2 3 200.0",
                         "2 3 -Infinity", "Land-surface elevation of row 2, column 3 is infinite",
                         "line 7 of file 'surface.txt'"));
  cases.push_back(record("land surface NaN", &TinyModel::surface, "1 1 100.0", "1 1 nan",
                         "Land-surface elevation of row 1, column 1 is not a number",
                         "line 2 of file 'surface.txt'"));
  cases.push_back({.name = "active-cells file one record short",
                   .edit = [](TinyModel& m) { m.active.erase(m.active.rfind("2 3 ")); },
                   .status = 2,
                   .message = "End of file",
                   .place = "end of file 'active.txt' (after line 6)",
                   .outputs = no_output});
  cases.push_back(record("active flag real", &TinyModel::active, "2 3 1", "2 3 1.0",
                         "Bad integer for item 3 in list input", "line 7 of file 'active.txt'"));
  cases.push_back(record("active row outside the grid", &TinyModel::active, "2 3 1", "3 3 1",
                         "Index '3' of dimension 2 of array 'iac' above upper bound of 2",
                         "line 7 of file 'active.txt'"));

  // Line ends of every kind, and a last line without one, read the same.
  for (const std::string& end : std::vector<std::string>{"\r\n", "\r"}) {
    cases.push_back({.name = end == "\r" ? "CR line ends" : "CR LF line ends",
                     .edit =
                         [=](TinyModel& m) {
                           for (std::string* text : {&m.control, &m.zones, &m.precip, &m.rflow,
                                                     &m.fraction, &m.surface, &m.active})
                             *text = with_line_ends(*text, end);
                         },
                     .as_normal_run = true});
  }
  cases.push_back(
      {.name = "files without a last line end",
       .edit =
           [](TinyModel& m) {
             for (std::string* text : {&m.control, &m.precip, &m.rflow, &m.surface, &m.active})
               text->pop_back();
           },
       .as_normal_run = true});
  return cases;
}

std::vector<Case> head_file_cases() {
  std::vector<Case> cases;
  const auto head = [](const std::string& name, std::function<void(TinyModel&)> edit,
                       const std::string& message, const std::string& place) {
    return Case{.name = name,
                .edit = std::move(edit),
                .status = 2,
                .message = message,
                .place = place,
                .outputs = no_output};
  };
  cases.push_back(
      {.name = "head file missing",
       .after = [](const TempFolder& f) { std::filesystem::remove(f.path() / head_path); },
       .status = 2,
       .message = "File './trans/1946P.HDS' does not exist",
       .place = "opening file './trans/1946P.HDS'",
       .outputs = no_output});
  cases.push_back({.name = "head file empty",
                   .after = [](const TempFolder& f) { f.write(head_path, ""); },
                   .status = 2,
                   .message = "End of file",
                   .place = "byte 0 of file './trans/1946P.HDS'",
                   .outputs = no_output});
  cases.push_back({.name = "head file shorter than its header",
                   .after =
                       [](const TempFolder& f) {
                         std::vector<unsigned char> bytes = TinyModel{}.heads.bytes();
                         bytes.resize(30);
                         f.write_bytes(head_path, bytes);
                       },
                   .status = 2,
                   .message = "End of file",
                   .place = "byte 30 of file './trans/1946P.HDS'",
                   .outputs = no_output});
  // 44 bytes of header and 21 of the 24 bytes of the array.
  cases.push_back({.name = "head file shorter than its array",
                   .after =
                       [](const TempFolder& f) {
                         std::vector<unsigned char> bytes = TinyModel{}.heads.bytes();
                         bytes.resize(bytes.size() - 3);
                         f.write_bytes(head_path, bytes);
                       },
                   .status = 2,
                   .message = "End of file",
                   .place = "byte 65 of file './trans/1946P.HDS'",
                   .outputs = no_output});
  Case columns = head(
      "head record with more columns",
      [](TinyModel& m) {
        m.heads.ncol = 4;
        m.heads.values.resize(8, 100.0f);
      },
      "Index '4' of dimension 1 of array 'iac' above upper bound of 3",
      "head record of file './trans/1946P.HDS' (4 columns, 2 rows; the control file's grid has 3 "
      "columns, 2 rows)");
  columns.executable = true;
  cases.push_back(columns);
  cases.push_back(head(
      "head record with more rows",
      [](TinyModel& m) {
        m.heads.nrow = 3;
        m.heads.values.resize(9, 100.0f);
      },
      "Index '3' of dimension 2 of array 'iac' above upper bound of 2",
      "head record of file './trans/1946P.HDS' (3 columns, 3 rows; the control file's grid has 3 "
      "columns, 2 rows)"));
  // Fewer rows: the later steps run over the record's smaller grid.
  cases.push_back(
      {.name = "head record with fewer rows", .edit = [](TinyModel& m) { m.heads.nrow = 1; }});
  // Heads that are not finite stop at the first cell whose depth is formed
  // (iac not 0); value n of the array is at byte 44 + 4 n.
  const float infinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  cases.push_back(head(
      "head NaN in an active cell", [=](TinyModel& m) { m.heads.values[0] = nan; },
      "Head of layer 1, row 1, column 1 is not a number", "byte 44 of file './trans/1946P.HDS'"));
  Case head_infinite = head(
      "head -Infinity where iac is -1",
      [=](TinyModel& m) {
        m.heads.ilay = 3;
        m.heads.values[4] = -infinity;
      },
      "Head of layer 3, row 2, column 2 is infinite", "byte 60 of file './trans/1946P.HDS'");
  head_infinite.executable = true;
  cases.push_back(head_infinite);
  // A cell whose depth is not formed (iac 0) may hold anything; the huge
  // finite heads MODFLOW writes for dry cells are data.
  cases.push_back({.name = "head NaN in an inactive cell",
                   .edit = [=](TinyModel& m) { m.heads.values[2] = nan; },
                   .as_normal_run = true});
  cases.push_back(
      {.name = "head 1e30 of a dry cell", .edit = [](TinyModel& m) { m.heads.values[0] = 1e30f; }});
  for (const auto& [name, edit] :
       std::vector<std::pair<std::string, std::function<void(TinyModel&)>>>{
           {"head record with a negative count", [](TinyModel& m) { m.heads.ncol = -3; }},
           {"head record with binary junk as label",
            [](TinyModel& m) { m.heads.text = std::string("\x01\x02HEAD\x00\xff", 8); }},
           {"text file in place of the head file", [](TinyModel& m) {
              m.heads.text = "Zones of the tin";
              m.heads.ncol = 0x20202020;
            }}}) {
    Case c = head(name, edit, "File './trans/1946P.HDS' is not a head file of a known layout\n",
                  "byte 0 of file './trans/1946P.HDS'");
    c.message_is_prefix = true;
    cases.push_back(c);
  }
  return cases;
}

std::vector<Case> output_file_cases() {
  std::vector<Case> cases;
  cases.push_back(
      {.name = "TEV_test missing",
       .after = [](const TempFolder& f) { std::filesystem::remove_all(f.path() / tev); },
       .status = 2,
       .message = "File './TEV_test/QAG_integration.txt' does not exist",
       .place = "opening file './TEV_test/QAG_integration.txt'",
       .outputs = no_output,
       .executable = true});
  cases.push_back({.name = "TEV_test is a file",
                   .after =
                       [](const TempFolder& f) {
                         std::filesystem::remove_all(f.path() / tev);
                         f.write(tev, "not a folder");
                       },
                   .status = 2,
                   .message = "Cannot open file './TEV_test/QAG_integration.txt': Not a directory",
                   .place = "opening file './TEV_test/QAG_integration.txt'",
                   .outputs = no_output});
  // An output's name taken by a folder: the outputs before it are complete.
  for (unsigned n = 1; n < 4; ++n) {
    const std::filesystem::path path = output_paths[n];
    cases.push_back(
        {.name = "folder in place of " + path.filename().string(),
         .after = [=](const TempFolder& f) { std::filesystem::create_directory(f.path() / path); },
         .status = 2,
         .message = "Cannot open file '" + output_name(path) + "': Is a directory",
         .place = "opening file '" + output_name(path) + "'",
         .outputs = (1u << n) - 1,
         .as_normal_run = true});
  }
  // A full disk under each output in turn (Linux's /dev/full; on Windows,
  // CompleteRun.FailingStreamStopsAndNamesTheFile injects a failing write;
  // BadInput.DiskFullLeaves... fills a real disk).
#ifndef _WIN32
  std::FILE* (*const full_disk[])(const std::filesystem::path&) = {
      open_with_full_disk<0>, open_with_full_disk<1>, open_with_full_disk<2>,
      open_with_full_disk<3>};
  for (unsigned n = 0; n < 4; ++n) {
    const std::filesystem::path path = output_paths[n];
    cases.push_back(
        {.name = "full disk under " + path.filename().string(),
         .status = 2,
         .message = "Cannot write file '" + output_name(path) + "': No space left on device",
         .place = "writing file '" + output_name(path) + "'",
         .outputs = (1u << n) - 1,
         .as_normal_run = true,
         .open_output = full_disk[n]});
  }
#endif
  // A cell whose water table lies 400 years of travel deep: its series
  // runs out of planes at year 299, after the records of years 0 ... 298,
  // which go with the table's temporary.
  cases.push_back(
      {.name = "series beyond the planes",
       .edit =
           [](TinyModel& m) {
             set_line(m.control, 15, "1.0");
             set_line(m.control, 16, "0.05");
             m.heads.values[0] = 100.0f - 400.0f;
           },
       .status = 2,
       .message = "Index '301' of dimension 3 of array 'zelkrdt' above upper bound of 300",
       .place = "step 18 (delayed recharge)",
       .outputs = no_output});
  // A finite but absurd amount of precipitation gives a recharge rate too
  // wide for the F10.8 field MODFLOW reads: the recharge package file is not
  // written.
  cases.push_back({.name = "recharge rate too wide for its field",
                   .edit = [](TinyModel& m) { replace(m.precip, "1 1 0 14.0", "1 1 0 1e6"); },
                   .status = 2,
                   .message = "Recharge rate of row 1, column 1 is ",
                   .place = "step 19 (result files), writing file './TEV_test/1946P.RCH'",
                   .outputs = qag,
                   .message_is_prefix = true});
  return cases;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (auto part : {integer_entry_cases(), real_entry_cases(), control_file_cases(),
                    data_file_cases(), head_file_cases(), output_file_cases()})
    cases.insert(cases.end(), part.begin(), part.end());
  return cases;
}

// ---- running a case ---------------------------------------------------------

struct Outcome {
  int status = -1;
  bool signalled = false;
  std::string err;
};

Outcome run_in_process(const TempFolder& folder,
                       std::FILE* (*open_output)(const std::filesystem::path&) = nullptr) {
  std::ostringstream out, err;
  const int status =
      zelkrchtest1::run_program(folder.path(), out, err, {.open_output = open_output});
  return {status, false, err.str()};
}

/// The program as a user starts it; a signal (a crash, a sanitizer abort)
/// is reported as such. `limits` goes before the command on Linux
/// ("ulimit -f 20 && ").
Outcome run_executable(const TempFolder& folder, const std::string& limits = "") {
  const zelk_test::ProgramRun run =
      zelk_test::run_executable(folder.path(), ZELK_APP_PATH, {}, limits);
  Outcome outcome;
  outcome.status = run.status;
  outcome.signalled = run.signalled;
  outcome.err = run.err;
  return outcome;
}

/// Lines of a file whose every line must end with CR LF.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF";
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

/// The outputs of a normal end are whole: every line of its width, one
/// recharge value and one delayed-years value per cell of the same grid.
void expect_whole_outputs(const TempFolder& folder) {
  const auto diagnostics = crlf_lines(folder.read(output_paths[0]));
  const auto recharge = crlf_lines(folder.read(output_paths[1]));
  const auto summary = crlf_lines(folder.read(output_paths[2]));
  const auto delayed = crlf_lines(folder.read(output_paths[3]));
  ASSERT_GE(recharge.size(), 3u);
  EXPECT_EQ(recharge.size() - 3, delayed.size());
  for (std::size_t n = 3; n < recharge.size(); ++n) EXPECT_EQ(recharge[n].size(), 10u);
  ASSERT_GE(summary.size(), 1u);
  for (const std::string& line : summary) EXPECT_EQ(line.size(), 101u);
  for (const std::string& line : delayed) EXPECT_EQ(line.size(), 15u);
  ASSERT_GE(diagnostics.size(), 1u);
  for (const std::string& line : diagnostics) EXPECT_EQ(line.size(), 249u);
}

/// The output files of the unedited model, in output_paths order.
const std::vector<std::string>& normal_outputs() {
  static const std::vector<std::string> outputs = [] {
    const TempFolder folder;
    TinyModel{}.write_to(folder);
    std::vector<std::string> texts;
    const Outcome outcome = run_in_process(folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const auto& path : output_paths) texts.push_back(folder.read(path));
    return texts;
  }();
  return outputs;
}

void check_case(const Case& c, bool executable) {
  SCOPED_TRACE(c.name + (executable ? " (executable)" : " (in process)"));
  const TempFolder folder;
  TinyModel model;
  if (c.edit) c.edit(model);
  model.write_to(folder);
  if (c.after) c.after(folder);
  const Outcome outcome =
      executable ? run_executable(folder) : run_in_process(folder, c.open_output);

  ASSERT_FALSE(outcome.signalled) << outcome.err;
  EXPECT_EQ(outcome.status, c.status) << outcome.err;
  if (c.status == 0) {
    EXPECT_EQ(outcome.err, c.notice);
  } else {
    const std::size_t end = outcome.err.find('\n');
    ASSERT_NE(end, std::string::npos) << outcome.err;
    const std::string location = outcome.err.substr(0, end);
    const std::string message = outcome.err.substr(end + 1);
    EXPECT_EQ(location.rfind("zelkrchtest1: run stopped in step ", 0), 0u) << location;
    EXPECT_NE(location.find(c.place), std::string::npos) << location;
    if (c.message_is_prefix) {
      EXPECT_EQ(message.substr(0, c.message.size()), c.message);
    } else {
      EXPECT_EQ(message, c.message + "\n");
    }
  }
  EXPECT_EQ(outputs_in(folder), c.outputs);
  EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
  if (c.as_normal_run) {
    for (unsigned n = 0; n < 4; ++n)
      if (c.outputs & (1u << n)) {
        EXPECT_EQ(folder.read(output_paths[n]), normal_outputs()[n]) << output_paths[n];
      }
  }
  if (c.status == 0) expect_whole_outputs(folder);
}

TEST(BadInput, EveryCaseStopsCleanlyOrRunsToTheEnd) {
  for (const Case& c : all_cases()) check_case(c, false);
}

TEST(BadInput, TheExecutableExitsAsTheRunDoes) {
  int run = 0;
  for (const Case& c : all_cases()) {
    if (!c.executable || c.open_output != nullptr) continue;
    check_case(c, true);
    ++run;
  }
  EXPECT_GE(run, 5);
}

TEST(BadInput, UnwritableOutputFolderStops) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only attribute on a Windows folder does not stop writes into it";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
#endif
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  std::filesystem::permissions(
      folder.path() / tev, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const Outcome outcome = run_in_process(folder);
  std::filesystem::permissions(folder.path() / tev, std::filesystem::perms::owner_all);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("Cannot open file './TEV_test/QAG_integration.txt': Permission "
                             "denied\n"),
            std::string::npos)
      << outcome.err;
}

// ---- a disk that fills up -----------------------------------------------------

/// Runs the program with TEV_test on a tmpfs of `bytes`, in a mount
/// namespace of its own, and copies the outputs and the error stream to
/// `copy`. False when the system allows no such mount (not root, or in a
/// container without the capability).
bool run_on_small_disk(const TempFolder& folder, long bytes, const TempFolder& copy) {
#ifdef _WIN32
  (void)folder, (void)bytes, (void)copy;
  return false;  // no mount namespaces
#else
  const std::string f = folder.path().string();
  const std::string c = copy.path().string();
  const std::string script = "mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs '" + f +
                             "/TEV_test' || exit 99; cd '" + f + "' && '" + ZELK_APP_PATH +
                             "' >/dev/null 2>'" + c + "/err' </dev/null; echo \\$? >'" + c +
                             "/status'; cp TEV_test/* '" + c + "/' 2>/dev/null; exit 0";
  const std::string command = "unshare -m sh -c \"" + script + "\" 2>/dev/null";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 && std::filesystem::exists(copy.path() / "status");
#endif
}

TEST(BadInput, DiskFullLeavesCompleteFilesAndNoPartOfTheOneWhereItFilled) {
  // Sizes in whole pages, as tmpfs counts: the diagnostics file of the
  // normal run takes `pages` of them, each result file one more.
  constexpr long page = 4096;
  const long diagnostics_pages = (static_cast<long>(normal_outputs()[0].size()) + page - 1) / page;
  for (unsigned failing = 0; failing < 4; ++failing) {
    SCOPED_TRACE(output_paths[failing]);
    const long bytes = failing == 0 ? 16 * page : (diagnostics_pages + failing - 1) * page;
    const TempFolder folder, copy;
    TinyModel{}.write_to(folder);
    if (!run_on_small_disk(folder, bytes, copy))
      GTEST_SKIP() << "no tmpfs mount allowed here (Linux, as root, only)";
    EXPECT_EQ(copy.read("status"), "2\n");
    const std::string name = output_name(output_paths[failing]);
    EXPECT_EQ(copy.read("err"),
              "zelkrchtest1: run stopped in step " +
                  std::string(failing == 0 ? "18 (delayed recharge)" : "19 (result files)") +
                  ", writing file '" + name + "'\nCannot write file '" + name +
                  "': No space left on device\n");
    for (unsigned n = 0; n < 4; ++n) {
      const std::filesystem::path file = copy.path() / output_paths[n].filename();
      if (n < failing) {
        EXPECT_EQ(copy.read(output_paths[n].filename()), normal_outputs()[n]);
      } else {
        // Partly written before the disk filled: removed, temporary and all.
        EXPECT_FALSE(std::filesystem::exists(file));
      }
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(copy.path()))
      if (entry.path().filename().string().find(".partial") != std::string::npos)
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

TEST(BadInput, FileSizeLimitStopsTheRunInsteadOfKillingIt) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit of a process (ulimit -f, SIGXFSZ)";
#endif
  // 20 KB: the diagnostics table (about 100 KB) cannot be written whole.
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  const Outcome outcome = run_executable(folder, "ulimit -f 20 && ");
  ASSERT_FALSE(outcome.signalled) << outcome.status;
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err,
            "zelkrchtest1: run stopped in step 18 (delayed recharge), writing file "
            "'./TEV_test/QAG_integration.txt'\n"
            "Cannot write file './TEV_test/QAG_integration.txt': File too large\n");
  // The 20 KB written before the limit went with the table's temporary.
  EXPECT_EQ(outputs_in(folder), no_output);
  EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
}

// ---- what the runs that go on compute -----------------------------------------

/// The summary line of node 1 (row 1, column 1).
std::string node_one_summary(const TempFolder& folder) {
  const auto lines = crlf_lines(folder.read(output_paths[2]));
  return lines.size() > 1 ? lines[1] : std::string();
}

TEST(BadInput, ZoneNumberNaNMatchesNoZone) {
  // The cell gets no precipitation recharge and so no enhancement; its
  // return flow, 3 x 29200 x 3.4246575e-05 / 3 = 1.0 in slot 1, is halved.
  const TempFolder folder;
  TinyModel model;
  replace(model.zones, "1 1 1.0", "1 1 NaN");
  model.write_to(folder);
  ASSERT_EQ(run_in_process(folder).status, 0);
  const std::string line = node_one_summary(folder);
  ASSERT_EQ(line.size(), 101u);
  EXPECT_EQ(line.substr(0, 16), "     1    1    1");
  EXPECT_EQ(line.substr(16, 15), "   0.0000000000");
  EXPECT_EQ(line.substr(31, 15), "   0.0000000000");
  EXPECT_NEAR(std::stod(line.substr(46, 15)), 0.5, 1e-7);
}

TEST(BadInput, HeadRecordWithFewerRowsLimitsTheOutputsToItsGrid) {
  // One row of three columns: three recharge values and delayed-years
  // lines; of its cells only (1, 1) and (1, 2) have iac = 1.
  const TempFolder folder;
  TinyModel model;
  model.heads.nrow = 1;
  model.write_to(folder);
  ASSERT_EQ(run_in_process(folder).status, 0);
  EXPECT_EQ(crlf_lines(folder.read(output_paths[1])).size(), 3u + 3u);
  EXPECT_EQ(crlf_lines(folder.read(output_paths[2])).size(), 1u + 2u);
  EXPECT_EQ(crlf_lines(folder.read(output_paths[3])).size(), 3u);
}

}  // namespace
