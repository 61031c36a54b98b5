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

// What one run of a program left behind. The two streams are kept apart so that a test can demand
// exact text on one and silence on the other.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

/// Runs `program` with `args` in `folder` through the shell.
Outcome run_in(const TempFolder& folder, const char* program,
               const std::vector<std::string>& args) {
  const zelk_test::ProgramRun run = zelk_test::run_executable(folder.path(), program, args);
  // A program ended by a signal gets -1 in place of its status, a value no test here expects, so a
  // crash cannot pass for an exit with 0 or 2.
  return {run.signalled ? -1 : run.status, run.out, run.err};
}

/// Names of everything in `folder`, sorted, with the folder's path removed.
std::vector<std::string> contents(const TempFolder& folder) {
  std::vector<std::string> names;
  // Folders are listed as well as files, with forward slashes on every system, such as "TEV_test"
  // and "TEV_test/1946P.RCH". The folder itself is not an entry, so an empty one gives an empty
  // list.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
    names.push_back(entry.path().lexically_relative(folder.path()).generic_string());
  // The iterator promises no order; without sorting, two listings of an unchanged folder could
  // compare unequal.
  std::sort(names.begin(), names.end());
  return names;
}

// Compared character for character, both as the answer to a help request and as the tail of a
// refusal, so a change to the program's help text has to be made here too.
const std::string usage =
    "Usage: zelkrchtest1 [--modflow6] [--no-diagnostics] [--threads N]\n"
    "       zelkrchtest1 --help | --version\n"
    "\n"
    "Computes the delayed recharge of a MODFLOW model's first stress period.\n"
    "Run it in the model folder: it reads rchcontrol.txt and the files it names\n"
    "there, and the heads from trans/1946P.HDS, and writes 1946P.RCH, 1946P.ACH,\n"
    "1946P_zelkrdt.txt and QAG_integration.txt into the folder TEV_test, which\n"
    "must exist. A run first removes these files and 1946P.rcha, so that one\n"
    "which stops leaves no result of an earlier run. Exit status: 0 at the end\n"
    "of a run, 2 when it stops on bad input or a file error, 1 out of memory.\n"
    "\n"
    "Options, in any order:\n"
    "  --modflow6        also write 1946P.rcha, the recharge for MODFLOW 6 (RCH6)\n"
    "  --no-diagnostics  do not write QAG_integration.txt, nor do its work\n"
    "  --threads N       use at most N threads, 1 to 1024 (default: every CPU)\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n";

TEST(CommandLine, VersionIsTheProjectVersionOnOneLine) {
  // The version is set once, as major.minor.patch.
  const std::string version = ZELK_VERSION;
  // Two dots and nothing but digits around them: "1.2.3" passes, "1.2" and "1.2.3-rc1" do not. A
  // failure ends the test before the version is built into the expected lines.
  ASSERT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  ASSERT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;

  struct Case {
    const char* program;
    std::string expected;
  };
  for (const Case& c : {Case{ZELK_APP_PATH, "zelkrchtest1 " + version + "\n"},
                        Case{ZELK_RCHMAP_PATH, "rchmap " + version + "\n"}}) {
    // A new folder for each program, without any model file, so the answer cannot depend on input
    // and whatever is written shows up in the listing.
    const TempFolder folder;
    const Outcome r = run_in(folder, c.program, {"--version"});
    EXPECT_EQ(r.status, 0) << c.program;
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "") << c.program;
    EXPECT_EQ(contents(folder), std::vector<std::string>{}) << c.program;
  }
}

TEST(CommandLine, HelpPrintsTheUsageOnStandardOutput) {
  // Both spellings must give the same text, again in an empty folder.
  for (const char* request : {"--help", "-h"}) {
    const TempFolder folder;
    const Outcome r = run_in(folder, ZELK_APP_PATH, {request});
    EXPECT_EQ(r.status, 0) << request;
    EXPECT_EQ(r.out, usage) << request;
    EXPECT_EQ(r.err, "") << request;
    EXPECT_EQ(contents(folder), std::vector<std::string>{}) << request;
  }
}

// Any other command line, in a complete model folder that holds the results
// of an earlier run: the usage on the error stream, status 2, and no run (the
// console stays empty, and TEV_test keeps what it held).
TEST(CommandLine, AnyOtherArgumentIsRefusedWithoutARun) {
  const std::string no_name = ": a run takes no file or folder name; start it in the model folder";
  struct Case {
    std::vector<std::string> args;
    std::string why;  // the line before the usage, after "zelkrchtest1: "
  };
  // The first five cases are words that are not options, the empty one included; with "demo"
  // before "--help", the stray word is what gets reported. The "--threads" cases cover values
  // below, above and outside the numbers, the form with "=", of which only the part after it is
  // quoted, and a missing value at the end.
  const Case cases[] = {
      {{"."}, "unexpected argument '.'" + no_name},
      {{"C:\\models\\demo"}, "unexpected argument 'C:\\models\\demo'" + no_name},
      {{"/home/user/demo"}, "unexpected argument '/home/user/demo'" + no_name},
      {{""}, "unexpected argument ''" + no_name},
      {{"demo", "--help"}, "unexpected argument 'demo'" + no_name},
      {{"--Version"}, "unknown option '--Version'"},
      {{"-v"}, "unknown option '-v'"},
      {{"--help", "extra"}, "'--help' is answered alone, without other arguments"},
      {{"--version", "--help"}, "'--version' is answered alone, without other arguments"},
      {{"--threads", "0"}, "option '--threads' takes a number of threads, 1 to 1024, not '0'"},
      {{"--threads", "-1"}, "option '--threads' takes a number of threads, 1 to 1024, not '-1'"},
      {{"--threads", "two"}, "option '--threads' takes a number of threads, 1 to 1024, not 'two'"},
      {{"--threads=4x"}, "option '--threads' takes a number of threads, 1 to 1024, not '4x'"},
      {{"--modflow6", "--threads", "100000"},
       "option '--threads' takes a number of threads, 1 to 1024, not '100000'"},
      {{"--no-diagnostics", "--threads"},
       "option '--threads' needs a number of threads, 1 to 1024"},
      {{"--modflow6", "--no-diagnostics", "--modflow6"}, "option '--modflow6' given twice"},
  };
  for (const Case& c : cases) {
    const TempFolder folder;
    // With a complete model in place, the arguments are the only reason left for not running.
    TinyModel{}.write_to(folder);
    for (const char* result :
         {"QAG_integration.txt", "1946P.RCH", "1946P.ACH", "1946P_zelkrdt.txt", "1946P.rcha"})
      folder.write(std::filesystem::path("TEV_test") / result, "an earlier run's\r\n");
    // Taken after the old results are planted, so that a removed file shows as well as an added
    // one.
    const std::vector<std::string> before = contents(folder);
    const Outcome r = run_in(folder, ZELK_APP_PATH, c.args);
    // Quotes keep an empty argument visible in a failure message: "demo" and "--help" appear as
    // 'demo' '--help'.
    std::string shown;
    for (const std::string& arg : c.args) shown += " '" + arg + "'";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err, "zelkrchtest1: " + c.why + "\n" + usage) << shown;
    EXPECT_EQ(contents(folder), before) << shown;
    // The listings compare names only; reading this file back also catches one rewritten under the
    // same name.
    EXPECT_EQ(folder.read(std::filesystem::path("TEV_test") / "1946P.RCH"), "an earlier run's\r\n");
  }
}

// "--version" comes first and is valid by itself, yet standard output must stay empty: the later
// argument has to be checked before the version is printed. The refusal here is a short hint, not
// the full usage.
TEST(CommandLine, RchmapVersionGivesWayToAUsageError) {
  const TempFolder folder;
  const Outcome r = run_in(folder, ZELK_RCHMAP_PATH, {"--version", "--colour"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rchmap: unknown argument '--colour'\nTry 'rchmap --help'.\n");
}

}  // namespace
