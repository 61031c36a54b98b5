// The recharge package file writer on its own: every rate must reach
// MODFLOW as a number in its F10.8 field. A rate that does not fit (10 or
// more after rounding, -1 or less, infinite, NaN) stops the run, naming the
// cell and the value, before the file is created.
#include "zelkrchtest1/output/recharge_package.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/model_folder.hpp"
#include "zelkrchtest1/grid_fixture.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::TempFolder;

// A 2-row, 3-column grid whose rates are 0.00012345 except one.
struct Fixture {
  TempFolder folder;
  ModelFolder files{folder.path()};
  RunData d;
  RealArray2& drch = d.delayed.drch;

  Fixture() {
    zelk_test::allocate_grid(d, 2, 2, 3, 1);
    drch.fill(0.00012345f);
    std::filesystem::create_directories(folder.path() / "TEV_test");
  }
  void write() const { write_recharge_package(files, d.dimensions.ncol, d.dimensions.nrow, drch); }
  [[nodiscard]] bool written() const {
    return std::filesystem::exists(folder.path() / "TEV_test" / "1946P.RCH");
  }
};

TEST(RechargePackageFile, ARateThatDoesNotFitItsFieldStopsBeforeTheFileIsCreated) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float rate;
    const char* shown;
  } cases[] = {
      {10.0f, "10"},  // the float next below 10 fits (see below)
      {12.5f, "12.5"}, {-1.0f, "-1"},  {-250.5f, "-250.5"},
      {inf, "inf"},    {-inf, "-inf"}, {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Fixture f;
    f.drch(3, 2) = c.rate;
    try {
      f.write();
      ADD_FAILURE() << "no stop";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message(), std::string("Recharge rate of row 2, column 3 is ") + c.shown +
                                    ", which does not fit the F10.8 field of file "
                                    "'./TEV_test/1946P.RCH'");
      EXPECT_EQ(stop.place(), "writing file './TEV_test/1946P.RCH'");
      EXPECT_EQ(stop.status(), 2);
    }
    EXPECT_FALSE(f.written());
  }
}

TEST(RechargePackageFile, TheWidestRatesThatFitAreWritten) {
  // The floats next to 10 and -1 towards zero, 9.99999905 and -0.99999994
  // to eight decimals, fill the field.
  Fixture f;
  f.drch(1, 1) = 9.99999905f;
  f.drch(2, 1) = -0.99999994f;
  f.write();
  const std::string text = f.folder.read(std::filesystem::path("TEV_test") / "1946P.RCH");
  const std::string header =
      "         3        32  NRCHOP IRCHCB\r\n"
      "         0         0   INRECH INIRCH\r\n"
      "INTERNAL   1.0000E-00  (1F10.8)    12      RECH\r\n";
  EXPECT_EQ(text, header +
                      "9.99999905\r\n-.99999994\r\n0.00012345\r\n0.00012345\r\n"
                      "0.00012345\r\n0.00012345\r\n");
}

}  // namespace
}  // namespace zelkrchtest1
