// Runs of the executable with its options, against a run without: the files
// written in any case are byte for byte the same, --no-diagnostics only
// leaves the table out (and says so once), --threads changes nothing, and
// the options combine in any order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/grid_model.hpp"
#include "app/model_folder.hpp"
#include "app/run_executable.hpp"

namespace {

using zelk_test::GridModel;
using zelk_test::TempFolder;
using zelk_test::TinyModel;

const std::filesystem::path tev = "TEV_test";

struct Outcome {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> files;  // everything in TEV_test afterwards
};

/// Runs the executable with `args` in a fresh copy of a model.
template <class Model>
Outcome run(const Model& model, const std::vector<std::string>& args) {
  const TempFolder folder;
  model.write_to(folder);
  const zelk_test::ProgramRun program =
      zelk_test::run_executable(folder.path(), ZELK_APP_PATH, args);
  Outcome r;
  r.status = program.signalled ? -1 : program.status;
  r.out = program.out;
  r.err = program.err;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / tev))
    r.files[entry.path().filename().string()] = folder.read(tev / entry.path().filename());
  return r;
}

/// The file names of a run's TEV_test.
std::vector<std::string> names_of(const Outcome& r) {
  std::vector<std::string> names;
  for (const auto& [name, text] : r.files) names.push_back(name);
  return names;
}

/// Whether two runs wrote the same bytes into `name` (compared whole, not
/// with EXPECT_EQ, whose report of a long difference would fill the log).
bool same_file(const Outcome& a, const Outcome& b, const std::string& name) {
  const auto in_a = a.files.find(name), in_b = b.files.find(name);
  return in_a != a.files.end() && in_b != b.files.end() && in_a->second == in_b->second;
}

/// The console of a run without the table: the plain run's, with one line
/// after the head record's (the last line of the input side).
std::string console_without_table(const std::string& plain) {
  return plain +
         " Diagnostics file ./TEV_test/QAG_integration.txt not written (--no-diagnostics)\n";
}

TEST(Options, NoDiagnosticsLeavesTheOtherOutputsByteIdentical) {
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "20 x 30 grid" : "tiny model");
    const Outcome plain = grid ? run(GridModel{}, {}) : run(TinyModel{}, {});
    const Outcome without =
        grid ? run(GridModel{}, {"--no-diagnostics"}) : run(TinyModel{}, {"--no-diagnostics"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(names_of(plain),
              (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P_zelkrdt.txt",
                                        "QAG_integration.txt"}));
    EXPECT_EQ(names_of(without),
              (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P_zelkrdt.txt"}));
    for (const char* name : {"1946P.RCH", "1946P.ACH", "1946P_zelkrdt.txt"})
      EXPECT_TRUE(same_file(plain, without, name)) << name;
    EXPECT_EQ(without.out, console_without_table(plain.out));
    EXPECT_EQ(without.err, "");
  }
}

TEST(Options, OneTwoOrThreeThreadsGiveTheSameBytes) {
  const Outcome every_cpu = run(GridModel{}, {});
  ASSERT_EQ(every_cpu.status, 0) << every_cpu.err;
  for (const char* threads : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("--threads ") + threads);
    const Outcome r = run(GridModel{}, {"--threads", threads});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_of(r), names_of(every_cpu));
    for (const auto& [name, text] : every_cpu.files) EXPECT_TRUE(same_file(r, every_cpu, name));
    EXPECT_EQ(r.out, every_cpu.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Options, Modflow6AddsItsFileAndChangesNoOther) {
  const Outcome plain = run(TinyModel{}, {});
  const Outcome with = run(TinyModel{}, {"--modflow6"});
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(names_of(with), (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P.rcha",
                                                      "1946P_zelkrdt.txt", "QAG_integration.txt"}));
  for (const auto& [name, text] : plain.files) EXPECT_TRUE(same_file(plain, with, name)) << name;
  EXPECT_EQ(with.out, plain.out);
  EXPECT_EQ(with.err, "");
  // The tiny model's six cells, in the strings of 1946P.RCH (its lines after
  // the three header lines).
  const std::string& rch = with.files.at("1946P.RCH");
  const std::size_t values = rch.find("RECH\r\n") + 6;
  EXPECT_EQ(with.files.at("1946P.rcha"),
            "BEGIN OPTIONS\r\n  READASARRAYS\r\n  SAVE_FLOWS\r\nEND OPTIONS\r\n\r\n"
            "BEGIN PERIOD 1\r\n  RECHARGE\r\n    INTERNAL FACTOR 1.0\r\n" +
                rch.substr(values) + "END PERIOD\r\n");
  EXPECT_EQ(rch.size() - values, 6u * 12u);
}

TEST(Options, CombinedInAnyOrder) {
  const Outcome reference = run(GridModel{}, {"--modflow6"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const std::vector<std::vector<std::string>> command_lines = {
      {"--modflow6", "--no-diagnostics", "--threads", "2"},
      {"--threads=3", "--modflow6", "--no-diagnostics"},
      {"--no-diagnostics", "--threads", "1", "--modflow6"},
  };
  for (const auto& args : command_lines) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const Outcome r = run(GridModel{}, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_of(r), (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P.rcha",
                                                     "1946P_zelkrdt.txt"}));
    for (const char* name : {"1946P.RCH", "1946P.ACH", "1946P_zelkrdt.txt", "1946P.rcha"})
      EXPECT_TRUE(same_file(r, reference, name)) << name;
    EXPECT_EQ(r.out, console_without_table(reference.out));
  }
}

}  // namespace
