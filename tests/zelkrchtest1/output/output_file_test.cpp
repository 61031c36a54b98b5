// Output files appear under their names only once complete, and a run
// starts by removing the result files of an earlier run.
#include "zelkrchtest1/output/output_file.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "zelkrchtest1/output/result_files.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::TempFolder;

using zelk_test::tev;

TEST(OutputFile, WrittenUnderATemporaryNameAndRenamedWhenClosed) {
  const TempFolder folder;
  folder.write(tev / "1946P.ACH", "an earlier run's table\r\n");
  const ModelFolder files(folder.path());
  {
    OutputFile file(files, "./TEV_test/1946P.ACH");
    file.writer().write_line("first line");
    file.check();
    // While it is written the name still holds the earlier file; the new
    // text goes to the temporary beside it.
    EXPECT_EQ(folder.read(tev / "1946P.ACH"), "an earlier run's table\r\n");
    EXPECT_EQ(zelk_test::tev_contents(folder), (std::vector<std::string>{"1946P.ACH", "1946P.ACH.partial"}));
    file.writer().write_line("second line");
    file.close();
  }
  EXPECT_EQ(folder.read(tev / "1946P.ACH"), "first line\r\nsecond line\r\n");
  EXPECT_EQ(zelk_test::tev_contents(folder), std::vector<std::string>{"1946P.ACH"});
}

TEST(OutputFile, AFileNotClosedIsRemovedWithItsTemporary) {
  // A stop while the file is written leaves the OutputFile without close():
  // nothing of it stays, and a file already under the name is untouched.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "with an earlier file" : "without an earlier file");
    const TempFolder folder;
    std::filesystem::create_directories(folder.path() / tev);
    if (earlier) folder.write(tev / "1946P.RCH", "earlier\r\n");
    {
      OutputFile file(ModelFolder(folder.path()), "./TEV_test/1946P.RCH");
      // More than the writer's buffer, so that part of it reached the disk.
      for (int n = 0; n < 200000; ++n) file.writer().write_line("0.00012345");
      file.check();
      ASSERT_TRUE(std::filesystem::exists(folder.path() / tev / "1946P.RCH.partial"));
      ASSERT_GT(std::filesystem::file_size(folder.path() / tev / "1946P.RCH.partial"), 0u);
    }
    EXPECT_EQ(zelk_test::tev_contents(folder),
              earlier ? std::vector<std::string>{"1946P.RCH"} : std::vector<std::string>{});
    if (earlier) {
      EXPECT_EQ(folder.read(tev / "1946P.RCH"), "earlier\r\n");
    }
  }
}

TEST(OutputFile, OpenFailuresNameTheFileNotItsTemporary) {
  struct Case {
    const char* what;
    void (*prepare)(const TempFolder&);
    const char* message;
  };
  const Case cases[] = {
      {"no TEV_test", [](const TempFolder&) {}, "File './TEV_test/1946P.ACH' does not exist"},
      {"TEV_test is a file", [](const TempFolder& f) { f.write(tev, "a file"); },
       "Cannot open file './TEV_test/1946P.ACH': Not a directory"},
      {"a folder under the name",
       [](const TempFolder& f) {
         std::filesystem::create_directories(f.path() / tev / "1946P.ACH");
       },
       "Cannot open file './TEV_test/1946P.ACH': Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    c.prepare(folder);
    try {
      OutputFile file(ModelFolder(folder.path()), "./TEV_test/1946P.ACH");
      ADD_FAILURE() << "opened";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message(), c.message);
      EXPECT_EQ(stop.place(), "opening file './TEV_test/1946P.ACH'");
      EXPECT_EQ(stop.status(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / tev / "1946P.ACH.partial"));
  }
}

TEST(ResultFiles, TheFiveFilesInTheOrderARunWritesThem) {
  EXPECT_EQ(result_file_names(),
            (std::vector<std::string>{"./TEV_test/QAG_integration.txt", "./TEV_test/1946P.RCH",
                                      "./TEV_test/1946P.ACH", "./TEV_test/1946P_zelkrdt.txt",
                                      "./TEV_test/1946P.rcha"}));
}

TEST(ResultFiles, AnEarlierRunsResultsAndTemporariesAreRemovedAndNothingElse) {
  const TempFolder folder;
  const char* results[] = {"QAG_integration.txt", "1946P.RCH", "1946P.ACH", "1946P_zelkrdt.txt",
                           "1946P.rcha"};
  for (const char* name : results) {
    folder.write(tev / (std::string(name) + ".partial"), "cut off");
    // A folder under a result's name is not removed: the writing of that
    // result reports it.
    if (std::string(name) == "1946P.rcha")
      std::filesystem::create_directories(folder.path() / tev / name);
    else
      folder.write(tev / name, "earlier\r\n");
  }
  // What the user keeps there: other files, a copy under another name, the
  // maps.
  const std::vector<std::string> kept = {"1946P.RCH.bak", "1946P_recharge.svg", "1946p.ach",
                                         "notes.txt"};
  for (const std::string& name : kept) folder.write(tev / name, "kept");
  remove_earlier_results(ModelFolder(folder.path()));
  std::vector<std::string> expected = kept;
  expected.push_back("1946P.rcha");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> left = zelk_test::tev_contents(folder);
#ifdef _WIN32
  // Names differ in case only on Linux: Windows has one file 1946P.ACH.
  std::erase(expected, "1946p.ach");
  std::erase(left, "1946p.ach");
#endif
  EXPECT_EQ(left, expected);
}

TEST(ResultFiles, NothingToRemoveIsNoFailure) {
  const TempFolder without_tev;
  EXPECT_NO_THROW(remove_earlier_results(ModelFolder(without_tev.path())));
  const TempFolder tev_a_file;
  tev_a_file.write(tev, "a file");
  EXPECT_NO_THROW(remove_earlier_results(ModelFolder(tev_a_file.path())));
  EXPECT_EQ(tev_a_file.read(tev), "a file");
  const TempFolder empty_tev;
  std::filesystem::create_directories(empty_tev.path() / tev);
  EXPECT_NO_THROW(remove_earlier_results(ModelFolder(empty_tev.path())));
}

TEST(ResultFiles, AResultThatCannotBeRemovedStopsTheRun) {
  const TempFolder folder;
  folder.write(tev / "QAG_integration.txt", "earlier\r\n");
  folder.write(tev / "1946P.RCH", "earlier\r\n");
  std::optional<Stop> stopped;
  std::string failing;  // the first result in the run's order that cannot go
#ifdef _WIN32
  // Windows removes no file that another program holds open without
  // sharing its deletion (a spreadsheet program showing it, for one).
  const std::filesystem::path held = folder.path() / tev / "1946P.RCH";
  const HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  try {
    remove_earlier_results(ModelFolder(folder.path()));
  } catch (const Stop& stop) {
    stopped = stop;
  }
  CloseHandle(handle);
  failing = "./TEV_test/1946P.RCH";
#else
  if (::geteuid() == 0)
    GTEST_SKIP() << "root removes files from a read-only folder (the program's test "
                    "StaleResults.AResultThatCannotBeRemovedStopsTheRunAtOnce uses a read-only "
                    "mount)";
  namespace fs = std::filesystem;
  fs::permissions(folder.path() / tev, fs::perms::owner_read | fs::perms::owner_exec);
  try {
    remove_earlier_results(ModelFolder(folder.path()));
  } catch (const Stop& stop) {
    stopped = stop;
  }
  fs::permissions(folder.path() / tev, fs::perms::owner_all);
  failing = "./TEV_test/QAG_integration.txt";
#endif
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->message(),
            "Cannot remove file '" + failing + "' of an earlier run: Permission denied");
  EXPECT_EQ(stopped->place(), "removing file '" + failing + "'");
  EXPECT_EQ(stopped->status(), 2);
}

}  // namespace
}  // namespace zelkrchtest1
