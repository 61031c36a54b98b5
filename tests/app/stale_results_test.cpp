// No stale or partial results, tried as a run manager uses the program: a
// good run, then a run that stops; a run killed halfway; a run asked for
// fewer files than the one before. Afterwards TEV_test must hold nothing
// that the last run did not write whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/child_process.hpp"
#include "app/model_folder.hpp"
#include "app/run_executable.hpp"

namespace {

using zelk_test::TempFolder;
using zelk_test::TinyModel;

using zelk_test::tev;
const char* const result_names[] = {"QAG_integration.txt", "1946P.RCH", "1946P.ACH",
                                    "1946P_zelkrdt.txt", "1946P.rcha"};

zelk_test::ProgramRun run(const TempFolder& folder, const std::vector<std::string>& args = {}) {
  return zelk_test::run_executable(folder.path(), ZELK_APP_PATH, args);
}

/// Replaces the first `from` in `text`.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

/// Replaces line `n` (from 1) of `text`.
void set_line(std::string& text, int n, const std::string& line) {
  std::size_t begin = 0;
  for (int k = 1; k < n; ++k) begin = text.find('\n', begin) + 1;
  text.replace(begin, text.find('\n', begin) - begin, line);
}

TEST(StaleResults, AStopAfterAGoodRunLeavesNoResultOfTheGoodRun) {
  struct Case {
    const char* what;
    void (*damage)(TinyModel&);
    const char* step;                    // in the location line
    std::vector<std::string> remaining;  // written whole by the run that stopped
  };
  const Case cases[] = {
      {"a damaged land-surface line",
       [](TinyModel& m) { replace(m.surface, "1 2 100.0", "1 2 1OO.0"); },
       "step 13 (land-surface elevation file)",
       {}},
      {"a damaged control entry",
       [](TinyModel& m) { set_line(m.control, 3, "3.0 ncol"); },
       "step 2 (run dimensions)",
       {}},
      {"no head file",
       [](TinyModel& m) { m.heads.values.clear(); },
       "step 17 (head file and depth to water)",
       {}},
      {"a series beyond the planes",
       [](TinyModel& m) {
         set_line(m.control, 15, "1.0");
         set_line(m.control, 16, "0.05");
         m.heads.values[0] = 100.0f - 400.0f;
       },
       "step 18 (delayed recharge)",
       {}},
      // The table is this run's, complete; the recharge package file is
      // not written.
      {"a rate too wide for its field",
       [](TinyModel& m) { replace(m.precip, "1 1 0 14.0", "1 1 0 1e6"); },
       "step 19 (result files)",
       {"QAG_integration.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    TinyModel model;
    model.write_to(folder);
    const zelk_test::ProgramRun good = run(folder, {"--modflow6"});
    ASSERT_EQ(good.status, 0) << good.err;
    ASSERT_EQ(zelk_test::tev_contents(folder).size(), 5u);
    const std::string good_table = folder.read(tev / "QAG_integration.txt");

    c.damage(model);
    model.write_to(folder);
    const zelk_test::ProgramRun stopped = run(folder, {"--modflow6"});
    ASSERT_FALSE(stopped.signalled) << stopped.err;
    EXPECT_EQ(stopped.status, 2);
    EXPECT_NE(stopped.err.find("run stopped in " + std::string(c.step)), std::string::npos)
        << stopped.err;
    EXPECT_EQ(zelk_test::tev_contents(folder), c.remaining);
    for (const std::string& name : c.remaining)
      EXPECT_NE(folder.read(tev / name), good_table) << name << " is the good run's";
  }
}

TEST(StaleResults, ARunAskedForFewerFilesLeavesNoneOfTheEarlierRunsOthers) {
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  ASSERT_EQ(run(folder, {"--modflow6"}).status, 0);
  EXPECT_EQ(zelk_test::tev_contents(folder),
            (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P.rcha", "1946P_zelkrdt.txt",
                                      "QAG_integration.txt"}));
  ASSERT_EQ(run(folder).status, 0);
  EXPECT_EQ(zelk_test::tev_contents(folder),
            (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P_zelkrdt.txt",
                                      "QAG_integration.txt"}));
  ASSERT_EQ(run(folder, {"--no-diagnostics"}).status, 0);
  EXPECT_EQ(zelk_test::tev_contents(folder),
            (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P_zelkrdt.txt"}));
}

TEST(StaleResults, AFolderWithoutAControlFileIsLeftAlone) {
  // Started in the wrong folder, one that keeps results but is no model
  // folder: the run stops at once and removes nothing.
  const TempFolder folder;
  for (const char* name : result_names) {
    folder.write(tev / name, "kept\r\n");
    folder.write(tev / (std::string(name) + ".partial"), "kept");
  }
  const std::vector<std::string> before = zelk_test::tev_contents(folder);
  const zelk_test::ProgramRun r = run(folder);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "zelkrchtest1: run stopped in step 1 (control file), opening file 'rchcontrol.txt'\n"
            "File 'rchcontrol.txt' does not exist\n");
  EXPECT_EQ(zelk_test::tev_contents(folder), before);
}

#ifdef ZELK_EXAMPLE_MODELS
TEST(StaleResults, ARunKilledInThePassLeavesNoFileUnderAResultsName) {
  // The demo model on one thread: its diagnostics table grows to about
  // 60 MB during the pass, a megabyte at a time.
  const std::filesystem::path demo = std::filesystem::path(ZELK_EXAMPLE_MODELS) / "demo";
  ASSERT_TRUE(std::filesystem::exists(demo / "rchcontrol.txt")) << "not generated";
  const TempFolder folder;
  zelk_test::copy_model_inputs(demo, folder);
  // The results of an earlier run.
  for (const char* name : result_names) folder.write(tev / name, "an earlier run's\r\n");

  const std::filesystem::path table = folder.path() / tev / "QAG_integration.txt.partial";
  {
    zelk_test::ChildProcess child(folder.path(), ZELK_APP_PATH, {"--threads", "1", "--modflow6"});
    ASSERT_TRUE(child.started());
    // Wait until the pass has written its first megabyte of the table (the
    // wait has a bound so that a run that never gets there fails the test
    // rather than hanging it; it measures nothing).
    std::error_code error;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (child.running() && std::chrono::steady_clock::now() < give_up &&
           !(std::filesystem::file_size(table, error) >= (1u << 20) && !error))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(child.running()) << "the run ended before it could be killed in its pass";
    ASSERT_GE(std::filesystem::file_size(table, error), 1u << 20);
    child.kill();
  }
  // Only the table's temporary is left: cut off, under a name no result
  // has.
  EXPECT_EQ(zelk_test::tev_contents(folder), std::vector<std::string>{"QAG_integration.txt.partial"});

  // The next run replaces it and ends with the complete results alone.
  const zelk_test::ProgramRun next = run(folder, {"--modflow6", "--no-diagnostics"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(zelk_test::tev_contents(folder), (std::vector<std::string>{"1946P.ACH", "1946P.RCH", "1946P.rcha",
                                                            "1946P_zelkrdt.txt"}));
}
#endif

TEST(StaleResults, AResultThatCannotBeRemovedStopsTheRunAtOnce) {
  const TempFolder folder;
  TinyModel{}.write_to(folder);
  folder.write(tev / "QAG_integration.txt", "an earlier run's\r\n");
  folder.write(tev / "1946P.RCH", "an earlier run's\r\n");
  zelk_test::ProgramRun r;
  std::string failing, reason;
#ifdef _WIN32
  // Held open by another program that shares no deletion (a spreadsheet
  // program showing it, for one).
  const std::filesystem::path held = folder.path() / tev / "1946P.RCH";
  const HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  r = run(folder);
  CloseHandle(handle);
  failing = "./TEV_test/1946P.RCH";
  reason = "Permission denied";
#else
  failing = "./TEV_test/QAG_integration.txt";
  if (::geteuid() != 0) {
    namespace fs = std::filesystem;
    fs::permissions(folder.path() / tev, fs::perms::owner_read | fs::perms::owner_exec);
    r = run(folder);
    fs::permissions(folder.path() / tev, fs::perms::owner_all);
    reason = "Permission denied";
  } else {
    // Root removes files from a read-only folder, but not from a
    // read-only disk: TEV_test as a read-only mount, in a mount namespace
    // of the test's own.
    const std::string f = folder.path().string();
    const std::string script =
        "cd '" + f + "' && mkdir saved && cp TEV_test/* saved/ && " +
        "mount -t tmpfs -o size=1m tmpfs TEV_test && cp saved/* TEV_test/ && " +
        "mount -o remount,ro TEV_test || exit 99; '" + ZELK_APP_PATH +
        "' >out 2>err </dev/null; echo \\$? >status; ls TEV_test >left; exit 0";
    const int raw = std::system(("unshare -m sh -c \"" + script + "\" 2>/dev/null").c_str());
    if (!(WIFEXITED(raw) && WEXITSTATUS(raw) == 0))
      GTEST_SKIP() << "no tmpfs mount allowed here (root in a mount namespace only)";
    r.status = std::stoi(folder.read("status"));
    r.out = folder.read("out");
    r.err = folder.read("err");
    EXPECT_EQ(folder.read("left"), "1946P.RCH\nQAG_integration.txt\n");
    reason = "Read-only file system";
  }
#endif
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");  // stopped before the control file was read
  EXPECT_EQ(r.err, "zelkrchtest1: run stopped in step 0 (earlier results), removing file '" +
                       failing + "'\nCannot remove file '" + failing +
                       "' of an earlier run: " + reason + "\n");
}

}  // namespace
