// The MODFLOW 6 recharge file on its own: its exact text for a small grid,
// the same value strings as the MODFLOW-2005 file, exactly one value per
// cell of the grid the run uses, and the stop for a rate that does not fit.
#include "zelkrchtest1/output/modflow6_recharge.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "common/crlf_lines.hpp"
#include "zelkrchtest1/grid_fixture.hpp"
#include "zelkrchtest1/output/recharge_package.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::TempFolder;

const std::filesystem::path rcha = std::filesystem::path("TEV_test") / "1946P.rcha";
const std::filesystem::path rch = std::filesystem::path("TEV_test") / "1946P.RCH";

/// A grid of `nrow` x `ncol` cells (arrays allocated for it) in a fresh
/// model folder.
struct Fixture {
  TempFolder folder;
  ModelFolder files{folder.path()};
  RunData d;
  RealArray2& drch = d.delayed.drch;

  Fixture(int nrow, int ncol) {
    zelk_test::allocate_grid(d, 2, nrow, ncol, 1);
    drch.fill(0.0f);
    std::filesystem::create_directories(folder.path() / "TEV_test");
  }
};

TEST(Modflow6RechargeFile, TextOfATwoByThreeGrid) {
  Fixture f(2, 3);
  // Row 1: an ordinary rate, none, the widest positive field; row 2: the
  // widest negative field (no leading zero), a third (rounded at the eighth
  // decimal), a small negative rate.
  f.drch(1, 1) = 0.00012345f;
  f.drch(2, 1) = 0.0f;
  f.drch(3, 1) = 9.99999905f;
  f.drch(1, 2) = -0.99999994f;
  f.drch(2, 2) = 1.0f / 3.0f;
  f.drch(3, 2) = -1.5e-5f;
  write_modflow6_recharge(f.files, 3, 2, f.drch);
  EXPECT_EQ(f.folder.read(rcha),
            "BEGIN OPTIONS\r\n"
            "  READASARRAYS\r\n"
            "  SAVE_FLOWS\r\n"
            "END OPTIONS\r\n"
            "\r\n"
            "BEGIN PERIOD 1\r\n"
            "  RECHARGE\r\n"
            "    INTERNAL FACTOR 1.0\r\n"
            "0.00012345\r\n"
            "0.00000000\r\n"
            "9.99999905\r\n"
            "-.99999994\r\n"
            "0.33333334\r\n"
            "-.00001500\r\n"
            "END PERIOD\r\n");
  // Written in place: no temporary is left.
  EXPECT_FALSE(std::filesystem::exists(f.folder.path() / "TEV_test" / "1946P.rcha.partial"));
}

TEST(Modflow6RechargeFile, ValuesAreTheStringsOfTheRechargePackageFile) {
  // Rates of every size the field holds, over a 7 x 11 grid.
  Fixture f(7, 11);
  float rate = 3.7e-9f;
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 11; ++j) {
      f.drch(j, i) = (i + j) % 2 == 0 ? rate : -rate / 10.0f;
      rate *= 1.32f;  // up to about 5
    }
  }
  write_modflow6_recharge(f.files, 11, 7, f.drch);
  write_recharge_package(f.files, 11, 7, f.drch);
  const std::vector<std::string> mf6 = zelk_test::crlf_lines(f.folder.read(rcha));
  const std::vector<std::string> mf2005 = zelk_test::crlf_lines(f.folder.read(rch));
  ASSERT_EQ(mf6.size(), 8u + 77u + 1u);
  ASSERT_EQ(mf2005.size(), 3u + 77u);
  for (std::size_t n = 0; n < 77; ++n) EXPECT_EQ(mf6[8 + n], mf2005[3 + n]) << "cell " << n;
  EXPECT_EQ(mf6.back(), "END PERIOD");
}

TEST(Modflow6RechargeFile, OneValuePerCellOfTheGridTheRunUses) {
  // The head record may name fewer rows and columns than the arrays hold;
  // MODFLOW 6 ignores a value too many without a word, so the file must
  // hold exactly the grid's. Each value is one field of ten characters
  // without a blank, so that no two can run together.
  struct Case {
    int nrow, ncol;
  };
  for (const Case c : {Case{1, 1}, Case{2, 5}, Case{4, 3}}) {
    SCOPED_TRACE(std::to_string(c.nrow) + " x " + std::to_string(c.ncol));
    Fixture f(4, 5);
    f.drch.fill(0.00000123f);
    write_modflow6_recharge(f.files, c.ncol, c.nrow, f.drch);
    const std::vector<std::string> lines = zelk_test::crlf_lines(f.folder.read(rcha));
    ASSERT_EQ(lines.size(), 8u + static_cast<std::size_t>(c.nrow * c.ncol) + 1u);
    for (std::size_t n = 8; n + 1 < lines.size(); ++n) EXPECT_EQ(lines[n], "0.00000123");
  }
}

TEST(Modflow6RechargeFile, ARateThatDoesNotFitStopsBeforeTheFileIsCreated) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float rate;
    const char* shown;
  } cases[] = {{10.0f, "10"}, {-1.0f, "-1"}, {inf, "inf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Fixture f(2, 3);
    f.drch(2, 2) = c.rate;
    try {
      write_modflow6_recharge(f.files, 3, 2, f.drch);
      ADD_FAILURE() << "no stop";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message(), std::string("Recharge rate of row 2, column 2 is ") + c.shown +
                                    ", which does not fit the F10.8 field of file "
                                    "'./TEV_test/1946P.rcha'");
      EXPECT_EQ(stop.place(), "writing file './TEV_test/1946P.rcha'");
      EXPECT_EQ(stop.status(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(f.folder.path() / rcha));
    EXPECT_FALSE(std::filesystem::exists(f.folder.path() / "TEV_test" / "1946P.rcha.partial"));
  }
}

}  // namespace
}  // namespace zelkrchtest1
