// Complete runs on tiny model folders: the four output files, their exact
// layout, the values they carry against an independent computation, and the
// stops of the delayed-recharge pass and of the output files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "zelkrchtest1/run/run.hpp"

namespace {

using zelk_test::HeadFileImage;
using zelk_test::TempFolder;
using zelk_test::TinyModel;

const std::filesystem::path tev = "TEV_test";
const std::filesystem::path rch = tev / "1946P.RCH";
const std::filesystem::path ach = tev / "1946P.ACH";
const std::filesystem::path years_file = tev / "1946P_zelkrdt.txt";
const std::filesystem::path qag_file = tev / "QAG_integration.txt";

struct RunResult {
  int status;
  std::string out, err;
};

RunResult run_in(const TempFolder& folder, const zelkrchtest1::RunOptions& options = {}) {
  std::ostringstream out, err;
  const int status = zelkrchtest1::run_program(folder.path(), out, err, options);
  return {status, out.str(), err.str()};
}

/// Lines of a file whose lines must all end with CR LF.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at byte " << start;
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// --- an independent computation of one cell's delayed recharge -------------

double kernel(double z, double v, double d, double t) {
  if (t <= 1.0e-15) return 0.0;
  const double lag = z - v * t / 365.0;
  return v / 365.0 / (2.0 * std::sqrt(std::numbers::pi * d * t)) *
         std::exp(-lag * lag / (4.0 * d * t));
}

double year_fraction(double z, double v, double d, int kk) {
  const int panels = 2000;
  const double a = 365.0 * kk, h = 365.0 / panels;
  double sum = kernel(z, v, d, a) + kernel(z, v, d, a + 365.0);
  for (int n = 1; n < panels; ++n) sum += kernel(z, v, d, a + n * h) * (n % 2 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

/// drch of a cell whose series runs its full length (no early end).
double reference_drch(double z, double v, double d, double plane1, double plane2, int nramp) {
  const int kkmax = static_cast<int>(z / v) + 100;
  double drch = 0.0;
  for (int kk = 0; kk <= kkmax; ++kk) {
    const double rate = kk == 0       ? plane2
                        : kk <= nramp ? plane1 + (plane2 - plane1) * (nramp - kk) / nramp
                                      : plane1;
    drch += year_fraction(z, v, d, kk) * rate;
  }
  return drch;
}

/// A one-cell model: no zone (so no precipitation recharge) and a return
/// flow that gives the cell a surface rate of `rate` ft/d in year slot 1.
struct OneCellModel {
  float depth = 10.0f;
  float vlct = 5.0f;
  float dfst = 3.0f;
  int iac = 1;

  void write_to(const TempFolder& folder, bool with_tev = true) const {
    std::ostringstream control;
    control << "1\n1\n1\n0\nzones.txt\nprecip.txt\nrflow.txt\nrelease.txt\nfraction.txt\n1.0\n"
               "surface.txt\n0\n"
            << vlct << "\n"
            << dfst << "\nactive.txt\n";
    folder.write("rchcontrol.txt", control.str());
    folder.write("zones.txt", "zones\n");
    folder.write("precip.txt", "precipitation\n");
    std::string rflow = "return flow\n";
    // Three early years of 29200 average into slot 1 as 1.0 ft/d
    // (29200 x 3.4246575e-05 is 1.0 to float precision).
    for (int n = 0; n < 3; ++n) rflow += "1 1 1946 0 0 0 29200\n";
    for (int n = 3; n < 70; ++n) rflow += "1 1 1947 0 0 0 0\n";
    folder.write("rflow.txt", rflow);
    folder.write("fraction.txt", "fraction\n");
    folder.write("surface.txt", "surface\n1 1 100.0\n");
    folder.write("active.txt", "active\n1 1 " + std::to_string(iac) + "\n");
    HeadFileImage heads{.ncol = 1, .nrow = 1, .values = {100.0f - depth}};
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", heads.bytes());
    if (with_tev) std::filesystem::create_directories(folder.path() / tev);
  }
};

TEST(CompleteRun, TinyModelWritesFourFilesWithExactLayout) {
  TempFolder folder;
  TinyModel model;
  model.write_to(folder);
  std::filesystem::create_directories(folder.path() / tev);
  const RunResult run = run_in(folder);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // Recharge package file: three header lines, one F10.8 line per cell.
  const auto rch_lines = crlf_lines(folder.read(rch));
  ASSERT_EQ(rch_lines.size(), 3u + 6u);
  EXPECT_EQ(rch_lines[0], "         3        32  NRCHOP IRCHCB");
  EXPECT_EQ(rch_lines[1], "         0         0   INRECH INIRCH");
  EXPECT_EQ(rch_lines[2], "INTERNAL   1.0000E-00  (1F10.8)    12      RECH");
  for (std::size_t n = 3; n < rch_lines.size(); ++n) EXPECT_EQ(rch_lines[n].size(), 10u);
  // Row 1 column 3 (iac 0) and row 2 column 2 (iac -1) take no part.
  EXPECT_EQ(rch_lines[3 + 2], "0.00000000");
  EXPECT_EQ(rch_lines[3 + 4], "0.00000000");
  // Row 2 column 1 has iac 2: it is processed.
  EXPECT_NE(rch_lines[3 + 3], "0.00000000");

  // Summary table: only the cells with iac = 1 (rows 1/1, 1/2, 2/3).
  const auto ach_lines = crlf_lines(folder.read(ach));
  ASSERT_EQ(ach_lines.size(), 4u);
  EXPECT_EQ(ach_lines[0],
            " Node  Row  Col  Surf_Precip_R  Srf_Irr_enh_R, Srf_Irr_rtrn_R Delay_S_R        Total_R"
            "         DTW_ft");
  const char* cells[] = {"     1    1    1", "     2    1    2", "     6    2    3"};
  for (std::size_t n = 1; n < ach_lines.size(); ++n) {
    EXPECT_EQ(ach_lines[n].size(), 101u);
    EXPECT_EQ(ach_lines[n].substr(0, 16), cells[n - 1]);
    EXPECT_EQ(ach_lines[n].substr(61, 10), "         0");
  }
  // Cell 1/1 by hand: period 0 gives (14 - 2) / 4380, period 1 (3 - 1) / 8760;
  // its fraction 0.75 of 1946 gives 0.25 in slot 1, enhanced by enhf = 2;
  // slot 1 of its return flow is 3 x 29200 x 3.4246575e-05 / 3 = 1.0.
  const double p0 = 12.0 / 4380.0, p1 = 2.0 / 8760.0;
  EXPECT_NEAR(std::stod(ach_lines[1].substr(16, 15)), (p0 + p1) / 2.0, 2e-10);
  EXPECT_NEAR(std::stod(ach_lines[1].substr(31, 15)), p0 * 2.0 * 0.25 / 2.0, 2e-10);
  EXPECT_NEAR(std::stod(ach_lines[1].substr(46, 15)), 0.5, 1e-7);
  EXPECT_EQ(ach_lines[1].substr(86, 15), "  10.0000000000");  // 100 - 90
  EXPECT_EQ(ach_lines[2].substr(86, 15), "   3.5000000000");  // 100 - 96.5

  // drch of cell 1/1 against the independent convolution (nramp 4).
  const double plane1 = (p0 + p1) / 2.0;
  const double plane2 = (p0 + p0 * 2.0 * 0.25 + 1.0 + p1) / 2.0;
  const double drch = reference_drch(10.0, 5.0, 3.0, plane1, plane2, 4);
  EXPECT_NEAR(std::stod(rch_lines[3]), drch, 2e-3 * drch);
  EXPECT_NEAR(std::stod(ach_lines[1].substr(71, 15)), drch, 2e-3 * drch);

  // Delayed-years file: processed cells hold whole numbers, the others -1.
  const auto year_lines = crlf_lines(folder.read(years_file));
  ASSERT_EQ(year_lines.size(), 6u);
  for (const std::string& line : year_lines) EXPECT_EQ(line.size(), 15u);
  EXPECT_EQ(year_lines[2], " -1.0000000    ");
  EXPECT_EQ(year_lines[4], " -1.0000000    ");
  for (const int n : {0, 1, 3, 5}) {
    const double count = std::stod(year_lines[n]);
    EXPECT_EQ(count, std::floor(count));
    EXPECT_GE(count, 0.0);
  }

  // Diagnostics: a header and one 249-character record per year of every
  // processed cell; these cells run their full series (kkmax + 1 years).
  const auto qag_lines = crlf_lines(folder.read(qag_file));
  ASSERT_FALSE(qag_lines.empty());
  for (const std::string& line : qag_lines) EXPECT_EQ(line.size(), 249u);
  const int years_11 = 10 / 5 + 101, years_12 = 3 / 5 + 101, years_21 = 101,
            years_23 = 50 / 5 + 101;
  EXPECT_EQ(qag_lines.size(), 1u + years_11 + years_12 + years_21 + years_23);
  // The first record: node 1, row 1, column 1, kk 0, irdt 1, a = 0, b = 365,
  // and the first kernel sample, at t = 0, is exactly 0.
  EXPECT_EQ(qag_lines[1].substr(0, 60),
            std::string("     1     1     1     0     1") + "  0.0000000    " + "  365.00000    ");
  EXPECT_EQ(qag_lines[1].substr(174, 15), "  0.0000000    ");
  // Neither inactive cell (nodes 3 and 5) has a record.
  for (std::size_t n = 1; n < qag_lines.size(); ++n) {
    const int node = std::stoi(qag_lines[n].substr(0, 6));
    EXPECT_TRUE(node == 1 || node == 2 || node == 4 || node == 6) << node;
  }
}

TEST(CompleteRun, OneCellGridGivesFourTwoAndOneLines) {
  TempFolder folder;
  OneCellModel model;
  model.write_to(folder);
  const RunResult run = run_in(folder);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(crlf_lines(folder.read(rch)).size(), 4u);
  EXPECT_EQ(crlf_lines(folder.read(ach)).size(), 2u);
  const auto years = crlf_lines(folder.read(years_file));
  ASSERT_EQ(years.size(), 1u);
  // The completion count: the planes whose cumulative fraction is above
  // 0.9999 do not count. Recount from the diagnostics records.
  const auto records = crlf_lines(folder.read(qag_file));
  int below = 0;
  for (std::size_t n = 1; n < records.size(); ++n)
    if (std::stod(records[n].substr(105, 15)) <= 0.9999f) ++below;
  EXPECT_EQ(std::stod(years[0]), below);
  // Slot 1 rate 1.0 ft/d in year 0, falling to plane 1 = 0 right away
  // (nramp 0): drch is the year-0 fraction.
  EXPECT_NEAR(std::stod(crlf_lines(folder.read(rch))[3]), year_fraction(10.0, 5.0, 3.0, 0) * 0.5,
              2e-3 * year_fraction(10.0, 5.0, 3.0, 0));
}

TEST(CompleteRun, SecondRunReplacesEveryOutputFile) {
  TempFolder fresh, used;
  OneCellModel model;
  model.write_to(fresh);
  model.write_to(used);
  const std::string junk(100000, 'x');
  for (const auto& name : {rch, ach, years_file, qag_file}) used.write(name, junk);
  ASSERT_EQ(run_in(fresh).status, 0);
  ASSERT_EQ(run_in(used).status, 0);
  for (const auto& name : {rch, ach, years_file, qag_file})
    EXPECT_EQ(used.read(name), fresh.read(name)) << name;
}

TEST(CompleteRun, MissingOutputFolderStopsBeforeAnyOutput) {
  TempFolder folder;
  OneCellModel model;
  model.write_to(folder, /*with_tev=*/false);
  const RunResult run = run_in(folder);
  EXPECT_EQ(run.status, 2);
  // The same text on every system: the slash separates folders on Windows too.
  const std::string name = "./TEV_test/QAG_integration.txt";
  EXPECT_NE(run.err.find("File '" + name + "' does not exist"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / tev));
}

TEST(CompleteRun, SeriesBeyondThePlanesStopsAfterItsRecords) {
  TempFolder folder;
  OneCellModel model;
  model.depth = 250.0f;  // depth / vlct = 250: the series reaches year 299
  model.vlct = 1.0f;
  model.dfst = 0.05f;
  model.write_to(folder);
  // The diagnostics table written into a copy the run leaves in place.
  const RunResult run = run_in(folder, {.open_output = zelk_test::open_kept_copy});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Index '301' of dimension 3 of array 'zelkrdt' above upper bound of 300"),
            std::string::npos)
      << run.err;
  // Header and the years 0 ... 298 were written before the stop.
  const auto records = crlf_lines(folder.read(tev / "QAG_integration.txt.partial.kept"));
  ASSERT_EQ(records.size(), 1u + 299u);
  EXPECT_EQ(std::stoi(records.back().substr(18, 6)), 298);
  // Under its own name the incomplete table is not there, nor its temporary.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / qag_file));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / tev / "QAG_integration.txt.partial"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / rch));
}

/// Opens the recharge package file's temporary on a device that is always
/// full, the other outputs as usual.
std::FILE* open_recharge_file_on_full_disk(const std::filesystem::path& path) {
  const bool full = path.filename() == "1946P.RCH.partial";
  return std::fopen(full ? "/dev/full" : path.string().c_str(), "wb");
}

TEST(CompleteRun, FailedWriteStopsAndNamesTheFile) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here (FailingStreamStopsAndNamesTheFile injects the failure)";
  TempFolder folder;
  OneCellModel model;
  model.write_to(folder);
  const RunResult run = run_in(folder, {.open_output = open_recharge_file_on_full_disk});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("1946P.RCH"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  // No recharge package file, and the files after it are not written.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / rch));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / ach));
}

/// Opens the recharge package file's temporary as a stream that takes no
/// writes (opened for reading), the other outputs as usual.
std::FILE* open_with_failing_recharge_file(const std::filesystem::path& path) {
  const std::string name = path.string();
  if (path.filename() != "1946P.RCH.partial") return std::fopen(name.c_str(), "wb");
  std::fclose(std::fopen(name.c_str(), "wb"));
  return std::fopen(name.c_str(), "rb");
}

TEST(CompleteRun, FailingStreamStopsAndNamesTheFile) {
  TempFolder folder;
  OneCellModel model;
  model.write_to(folder);
  const RunResult run = run_in(folder, {.open_output = open_with_failing_recharge_file});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("zelkrchtest1: run stopped in step 19 (result files), writing file "
                          "'./TEV_test/1946P.RCH'\nCannot write file './TEV_test/1946P.RCH'",
                          0),
            0u)
      << run.err;
  // Neither the file nor its temporary is left, and the files after it are
  // not written; the one before is complete.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / rch));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / tev / "1946P.RCH.partial"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / ach));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / qag_file));
}

}  // namespace
