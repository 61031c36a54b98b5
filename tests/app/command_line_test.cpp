// The command lines of zelkrchtest1 and rchmap, through the executables as
// a user starts them: exit status, the exact text on each stream, and that
// a refused command line starts no run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "app/run_executable.hpp"

namespace {

using zelk_test::TempFolder;
using zelk_test::TinyModel;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

/// Runs `program` with `args` in `folder` through the shell.
Outcome run_in(const TempFolder& folder, const char* program,
               const std::vector<std::string>& args) {
  const zelk_test::ProgramRun run = zelk_test::run_executable(folder.path(), program, args);
  return {run.signalled ? -1 : run.status, run.out, run.err};
}

/// Names of everything in `folder`, sorted, with the folder's path removed.
std::vector<std::string> contents(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
    names.push_back(entry.path().lexically_relative(folder.path()).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string usage =
    "Usage: zelkrchtest1 [--help | --version]\n"
    "\n"
    "Computes the delayed recharge of a MODFLOW model's first stress period.\n"
    "Run it without arguments in the model folder: it reads rchcontrol.txt\n"
    "and the files it names there, and the heads from trans/1946P.HDS, and\n"
    "writes 1946P.RCH, 1946P.ACH, 1946P_zelkrdt.txt and QAG_integration.txt\n"
    "into the folder TEV_test, which must exist.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n";

TEST(CommandLine, VersionIsTheProjectVersionOnOneLine) {
  // The version is set once, as major.minor.patch.
  const std::string version = ZELK_VERSION;
  ASSERT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  ASSERT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;

  struct Case {
    const char* program;
    std::string expected;
  };
  for (const Case& c : {Case{ZELK_APP_PATH, "zelkrchtest1 " + version + "\n"},
                        Case{ZELK_RCHMAP_PATH, "rchmap " + version + "\n"}}) {
    const TempFolder folder;
    const Outcome r = run_in(folder, c.program, {"--version"});
    EXPECT_EQ(r.status, 0) << c.program;
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "") << c.program;
    EXPECT_EQ(contents(folder), std::vector<std::string>{}) << c.program;
  }
}

TEST(CommandLine, HelpPrintsTheUsageOnStandardOutput) {
  for (const char* request : {"--help", "-h"}) {
    const TempFolder folder;
    const Outcome r = run_in(folder, ZELK_APP_PATH, {request});
    EXPECT_EQ(r.status, 0) << request;
    EXPECT_EQ(r.out, usage) << request;
    EXPECT_EQ(r.err, "") << request;
    EXPECT_EQ(contents(folder), std::vector<std::string>{}) << request;
  }
}

// Any other command line, in a complete model folder: the usage on the
// error stream, status 2, and no run (the console stays empty, no output
// file appears in TEV_test).
TEST(CommandLine, AnyOtherArgumentIsRefusedWithoutARun) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // the argument the message names
  };
  const Case cases[] = {
      {{"."}, "."},
      {{"C:\\models\\demo"}, "C:\\models\\demo"},
      {{"/home/user/demo"}, "/home/user/demo"},
      {{"--Version"}, "--Version"},
      {{"-v"}, "-v"},
      {{""}, ""},
      {{"--help", "extra"}, "extra"},
      {{"demo", "--help"}, "demo"},
      {{"--version", "--help"}, "--help"},
  };
  for (const Case& c : cases) {
    const TempFolder folder;
    TinyModel{}.write_to(folder);
    const std::vector<std::string> before = contents(folder);
    const Outcome r = run_in(folder, ZELK_APP_PATH, c.args);
    const std::string shown = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err, "zelkrchtest1: unexpected argument '" + std::string(c.named) +
                         "': a run takes no arguments; start it in the model folder\n" + usage)
        << shown;
    EXPECT_EQ(contents(folder), before) << shown;
  }
}

TEST(CommandLine, RchmapVersionGivesWayToAUsageError) {
  const TempFolder folder;
  const Outcome r = run_in(folder, ZELK_RCHMAP_PATH, {"--version", "--colour"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rchmap: unknown argument '--colour'\nTry 'rchmap --help'.\n");
}

}  // namespace
