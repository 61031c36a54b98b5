// The run sequence on a tiny model folder: every console line of a complete
// run, the values it computes, and each kind of stop with its location line,
// message, exit status and the console lines written before it.
#include "zelkrchtest1/run/run.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/model_folder.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::lines_of;
using zelk_test::TempFolder;
using zelk_test::tiny_model_console;
using zelk_test::TinyModel;

struct RunResult {
  int status;
  std::vector<std::string> console;
  std::string errors;
};

RunResult run_in(const TempFolder& folder) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_program(folder.path(), out, err);
  return {status, lines_of(out.str()), err.str()};
}

RunResult run_model(const TinyModel& model) {
  const TempFolder folder;
  model.write_to(folder);
  return run_in(folder);
}

/// The first `n` console lines of a complete run.
std::vector<std::string> first_lines(std::size_t n) {
  std::vector<std::string> lines = tiny_model_console();
  lines.resize(n);
  return lines;
}

void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST(Run, CompleteRunWritesEveryConsoleLineAndEndsWithStatusZero) {
  const RunResult r = run_model(TinyModel{});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, tiny_model_console());
  EXPECT_EQ(r.errors, "");
}

TEST(Run, ComputesSurfaceRechargeAndDepthOfTheTinyModel) {
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  std::ostringstream console;
  RunContext context(folder.path(), console);
  RunData d;
  run_input_side(context, d);
  const RealArray3& trate = d.surface.trate;
  const RealArray2& dpth = d.water.dpth;
  // Cell (1, 1): 14 in period 0 gives 12 x 0.5 / 12 / 182.5 = 1/365; 3 in
  // period 1 gives 2 x 0.25 / 12 / 182.5 = 1/4380; 2 in period 2 equals P0.
  const double p1 = static_cast<float>(1.0 / 365.0);
  const double p2 = static_cast<float>(1.0 / 4380.0);
  // Fraction 0.75 in 1946 averages to 0.25 in slot 1; enhf = 2.
  const double e1 = static_cast<float>(p1 * 2.0 * 0.25);
  // Return flow 29200 in each of 1944 ... 1946: about 1.0 in slot 1.
  const double factor = 3.4246575e-05f;
  float r1 = 0.0f;
  for (int n = 0; n < 3; ++n) r1 = static_cast<float>(r1 + 29200.0 * factor / 3.0);
  EXPECT_NEAR(r1, 1.0, 1e-6);
  EXPECT_EQ(trate(1, 1, 1), static_cast<float>((p1 + p2) / 2.0));
  EXPECT_EQ(trate(1, 1, 2), static_cast<float>((p1 + e1 + r1 + p2) / 2.0));
  EXPECT_EQ(trate(1, 1, 3), static_cast<float>(58400.0 * factor));  // slot 2 return flow only
  // Cell (2, 1) has its 1947 fraction 0.5 in slot 2, but period 2 has no
  // recharge, so no enhancement either.
  EXPECT_EQ(trate(2, 1, 3), 0.0f);
  // Cell (1, 2): fraction 0.3 in 1946 gives 0.1 in slot 1.
  EXPECT_EQ(trate(1, 2, 2),
            static_cast<float>(
                (p1 + static_cast<float>(p1 * 2.0 * static_cast<float>(0.3f / 3.0)) + p2) / 2.0));
  // Cell (3, 2) is in zone 2, which does not exist.
  for (long k = 1; k <= 3; ++k) EXPECT_EQ(trate(3, 2, k), 0.0f);
  // Depth: surfaces 100 and 200; heads 90, 96.5, 50 / 200, 250, 150;
  // flags 1, 1, 0 / 2, -1, 1.
  EXPECT_EQ(dpth(1, 1), 10.0f);
  EXPECT_EQ(dpth(2, 1), 3.5f);
  EXPECT_EQ(dpth(3, 1), 0.0f);
  EXPECT_EQ(dpth(1, 2), 0.0f);
  EXPECT_EQ(dpth(2, 2), 0.0f);
  EXPECT_EQ(dpth(3, 2), 50.0f);
  EXPECT_EQ(d.parameters.pi, 3.14159274f);
  EXPECT_EQ(d.parameters.nramp, 4);
  EXPECT_EQ(d.dimensions.nyrs2, 70);
}

TEST(Run, WindowsLineEndsAndLongNameLinesReadTheSame) {
  TinyModel model;
  // Name entry 6 padded past 40 characters: only the first 40 name the file.
  replace(model.control, "zones.txt\n",
          "zones.txt" + std::string(31, ' ') + "text past column 40\n");
  for (std::string* text : {&model.control, &model.precip, &model.rflow, &model.fraction,
                            &model.surface, &model.active}) {
    std::string crlf;
    for (const char c : *text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    *text = crlf;
  }
  const RunResult r = run_model(model);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.console, tiny_model_console());
}

struct StopCase {
  const char* name;
  void (*change)(TinyModel&);
  int status;
  std::size_t console_lines;  // complete-run console lines written before the stop
  const char* errors;
};

void ntrs_zero(TinyModel& m) {
  replace(m.control, "2            ntrs", "0            ntrs");
  m.precip = "Precipitation, inches per season\n1 1 0 14.0\n";
  replace(m.fraction, "     2    1    2 1947 0.5000000\n", "");
}

const StopCase stop_cases[] = {
    {"record_outside_grid", [](TinyModel& m) { replace(m.zones, "2 3 2.0", "3 3 2.0"); }, 2, 3,
     "zelkrchtest1: run stopped in step 8 (recharge zone file), line 7 of file 'zones.txt'\n"
     "Index '3' of dimension 2 of array 'izone' above upper bound of 2\n"},
    {"short_return_flow", [](TinyModel& m) { m.rflow.erase(m.rflow.rfind("2 3 ")); }, 2, 7,
     "zelkrchtest1: run stopped in step 10 (return-flow file), end of file 'rflow.txt' (after "
     "line 420)\n"
     "End of file\n"},
    // A notice of a file read before the stop comes first.
    {"notice_before_a_stop",
     [](TinyModel& m) {
       m.zones += "end\r\n";
       m.rflow.erase(m.rflow.rfind("2 3 "));
     },
     2, 7,
     "zelkrchtest1: reading of file 'zones.txt' ended at line 8, which does not parse as a "
     "record (Bad integer for item 1 in list input); lines not read: 1, none of them a readable "
     "record\n"
     "zelkrchtest1: run stopped in step 10 (return-flow file), end of file 'rflow.txt' (after "
     "line 420)\n"
     "End of file\n"},
    {"blank_fraction_line", [](TinyModel& m) { m.fraction += "\n"; }, 2, 8,
     "zelkrchtest1: run stopped in step 11 (irrigation fraction file), line 5 of file "
     "'fraction.txt'\n"
     "Index '0' of dimension 2 of array 'ifrc' below lower bound of 1\n"},
    {"control_file_ends_early",
     [](TinyModel& m) { m.control.erase(m.control.find("4            nramp")); }, 2, 12,
     "zelkrchtest1: run stopped in step 14 (kernel parameters), end of file 'rchcontrol.txt' "
     "(after line 13), control entry 13 (nramp)\n"
     "End of file\n"},
    {"bad_ncol", [](TinyModel& m) { replace(m.control, "3            ncol", "3.0          ncol"); },
     2, 0,
     "zelkrchtest1: run stopped in step 2 (run dimensions), line 3 of file 'rchcontrol.txt', "
     "control entry 3 (ncol)\n"
     "Bad integer for item 1 in list input\n"},
    {"short_head_file", [](TinyModel& m) { m.heads.values.pop_back(); }, 2, 16,
     "zelkrchtest1: run stopped in step 17 (head file and depth to water), byte 64 of file "
     "'./trans/1946P.HDS'\n"
     "End of file\n"},
};

class RunStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(RunStops, LocationLineMessageStatusAndConsoleBefore) {
  const StopCase& c = GetParam();
  TinyModel model;
  c.change(model);
  const RunResult r = run_model(model);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.errors, c.errors);
  EXPECT_EQ(r.console, first_lines(c.console_lines));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunStops, ::testing::ValuesIn(stop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Run, NtrsZeroShowsTheDimensionsThenStopsAfterTheFirstRechargeLine) {
  TinyModel model;
  ntrs_zero(model);
  const RunResult r = run_model(model);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors,
            "zelkrchtest1: run stopped in step 12 (surface recharge)\n"
            "Index '2' of dimension 3 of array 'prcp' above upper bound of 1\n");
  ASSERT_EQ(r.console.size(), 11u);
  EXPECT_EQ(r.console[0], "  ntrs=           0  nyrs=           1  nyrs2=           3");
  EXPECT_EQ(r.console[4], "           2           1           1           0   14.0000000    ");
  EXPECT_EQ(r.console[10], " Total surface recharge");
}

TEST(Run, KernelParametersMustBePositiveAndFinite) {
  struct Case {
    const char* vlct;
    const char* dfst;
    const char* message;
  };
  const Case cases[] = {
      {"0.0", "3.0", "vlct must be a positive finite number, but control entry 14 gives 0"},
      {"-5", "3.0", "vlct must be a positive finite number, but control entry 14 gives -5"},
      {"NaN", "3.0", "vlct must be a positive finite number, but control entry 14 gives nan"},
      {"5.0", "Infinity", "dfst must be a positive finite number, but control entry 15 gives inf"},
      {"5.0", "-0.0", "dfst must be a positive finite number, but control entry 15 gives -0"},
  };
  for (const Case& c : cases) {
    TinyModel model;
    replace(model.control, "5.0          vlct", std::string(c.vlct) + "  vlct");
    replace(model.control, "3.0          dfst", std::string(c.dfst) + "  dfst");
    const RunResult r = run_model(model);
    EXPECT_EQ(r.status, 2) << c.vlct << " " << c.dfst;
    const std::string entry = c.message[0] == 'v' ? "14 (vlct)" : "15 (dfst)";
    EXPECT_EQ(r.errors, "zelkrchtest1: run stopped in step 14 (kernel parameters), control entry " +
                            entry + " of file 'rchcontrol.txt'\n" + c.message + "\n");
    // The console line of the parameters is written before the check.
    ASSERT_EQ(r.console.size(), 13u);
    EXPECT_EQ(r.console[12].substr(0, 6), " vlct=");
  }
}

TEST(Run, ReleaseFileNeedNotExistAndMissingControlFileStops) {
  TinyModel model;
  replace(model.control, "release.txt", "no such file.txt");
  const RunResult r = run_model(model);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.console[7], " delayed storage release file name: no such file.txt");

  const TempFolder empty;
  const RunResult missing = run_in(empty);
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.console.empty());
  EXPECT_EQ(missing.errors,
            "zelkrchtest1: run stopped in step 1 (control file), opening file 'rchcontrol.txt'\n"
            "File 'rchcontrol.txt' does not exist\n");
}

TEST(Run, MissingInputFileStopsNamingIt) {
  TinyModel model;
  replace(model.control, "zones.txt", "nozones.txt");
  const RunResult r = run_model(model);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors,
            "zelkrchtest1: run stopped in step 8 (recharge zone file), opening file 'nozones.txt'\n"
            "File 'nozones.txt' does not exist\n");
  ASSERT_EQ(r.console.size(), 2u);
  EXPECT_EQ(r.console[1], "  Open recharge zone file nozones.txt");
}

TEST(Run, AFileNameHoldingANulByteNamesNoFile) {
  // The system would open "zones.txt", the part before the NUL byte; the
  // control file names something else.
  TinyModel model;
  replace(model.control, "zones.txt", std::string("zones.txt\0old", 13));
  const RunResult r = run_model(model);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors,
            "zelkrchtest1: run stopped in step 8 (recharge zone file), opening file "
            "'zones.txt\\x00old'\n"
            "File 'zones.txt\\x00old' does not exist\n");

  TinyModel control_character;
  replace(control_character.control, "fraction.txt", std::string("fraction.txt\x01", 13));
  const RunResult c = run_model(control_character);
  EXPECT_EQ(c.status, 2);
  EXPECT_NE(c.errors.find("File 'fraction.txt\\x01' does not exist\n"), std::string::npos)
      << c.errors;
}

TEST(Run, HeadFileMissingStopsAfterItsOpenLine) {
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  std::filesystem::remove(folder.path() / "trans" / "1946P.HDS");
  const RunResult r = run_in(folder);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.console, first_lines(16));
  EXPECT_EQ(r.errors,
            "zelkrchtest1: run stopped in step 17 (head file and depth to water), opening file "
            "'./trans/1946P.HDS'\n"
            "File './trans/1946P.HDS' does not exist\n");
}

}  // namespace
}  // namespace zelkrchtest1
