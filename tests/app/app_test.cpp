// The program as a modeller runs it: the executable started in a model
// folder, with its exit status, console lines and stop message.
#include <gtest/gtest.h>

#include <string>

#include "app/model_folder.hpp"
#include "app/run_executable.hpp"

namespace {

using zelk_test::lines_of;
using zelk_test::TempFolder;
using zelk_test::tiny_model_console;
using zelk_test::TinyModel;

// What a test checks of one run: the exit status, or -1 when a signal ended the program, and the
// text of both output streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

/// Runs the program in `folder` through the shell; `limits` is prepended to
/// the command on Linux (e.g. "ulimit -v 600000; ").
Outcome run_program_in(const TempFolder& folder, const std::string& limits = "") {
  const zelk_test::ProgramRun run =
      zelk_test::run_executable(folder.path(), ZELK_APP_PATH, {}, limits);
  // The tests here expect status 0, 1 or 2, so the -1 of a crash fails the status check whatever
  // was printed.
  return {run.signalled ? -1 : run.status, run.out, run.err};
}

TEST(App, CompleteRunPrintsTheConsoleSequenceAndExitsZero) {
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  const Outcome r = run_program_in(folder);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_of(r.out), tiny_model_console());
  EXPECT_EQ(r.err, "");
}

TEST(App, MissingControlFileStopsWithStatusTwo) {
  const TempFolder folder;
  // Nothing was written to the folder, so the first file the program opens is already absent and
  // the console stays empty.
  const Outcome r = run_program_in(folder);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "zelkrchtest1: run stopped in step 1 (control file), opening file 'rchcontrol.txt'\n"
            "File 'rchcontrol.txt' does not exist\n");
}

TEST(App, ShortReturnFlowFileStopsWithEndOfFile) {
  const TempFolder folder;
  TinyModel model;
  model.rflow.erase(model.rflow.rfind("2 3 "));
  model.write_to(folder);
  const Outcome r = run_program_in(folder);
  EXPECT_EQ(r.status, 2);
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 7u);
  // The counts line (70 years x 6 nodes = 420 records) is printed before the records run out, so
  // it is the last console line.
  EXPECT_EQ(lines.back(), "          70  yrs rf data            6  nodes          420  nrecs");
  EXPECT_EQ(r.err,
            "zelkrchtest1: run stopped in step 10 (return-flow file), end of file 'rflow.txt' "
            "(after line 420)\n"
            "End of file\n");
}

TEST(App, ArraySizeOverflowStopsWithStatusTwo) {
  const TempFolder folder;
  TinyModel model;
  // 17 is the length of the searched text, value and label together. If the model's control text
  // changes its spacing, find returns npos and replace throws std::out_of_range.
  model.control.replace(model.control.find("2            nrow"), 17, "100000 nrow");
  // 100000 x 100000 is 10^10 cells, above the 2147483647 a signed 32-bit integer can hold.
  model.control.replace(model.control.find("3            ncol"), 17, "100000 ncol");
  model.write_to(folder);
  const Outcome r = run_program_in(folder);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zelkrchtest1: run stopped in step 5 (array allocation)\n"
            "Integer overflow when calculating the amount of memory to allocate\n");
}

TEST(App, AllocationFailureStopsWithStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#elif defined(_WIN32)
  GTEST_SKIP() << "cmd has no address-space limit like ulimit -v (the failed allocation is "
                  "tested in process by the run tests)";
#else
  // A 1000 x 1000 grid: zelkrdt alone needs 1.2 GB, beyond a 600 MB
  // address-space limit; every size check passes.
  const TempFolder folder;
  TinyModel model;
  model.control.replace(model.control.find("2            nrow"), 17, "1000 nrow");
  model.control.replace(model.control.find("3            ncol"), 17, "1000 ncol");
  model.write_to(folder);
  // ulimit -v counts in units of 1024 bytes. With && the program starts only if the limit was set.
  const Outcome r = run_program_in(folder, "ulimit -v 600000 && ");
  // A refused allocation exits with 1, whereas the size overflow in the same step exits with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "zelkrchtest1: run stopped in step 5 (array allocation)\n"
            "Operating system error: Cannot allocate memory\n"
            "Allocation would exceed memory limit\n");
  EXPECT_EQ(lines_of(r.out).size(), 1u);  // the dimensions line only
#endif
}

}  // namespace
