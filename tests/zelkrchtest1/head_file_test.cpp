// The head file: record header, the first head array in the allocated grid,
// the counts that replace ncol and nrow, the console lines, the depth to
// water, and the stops for a missing or short file.
#include "zelkrchtest1/head_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "app/model_folder.hpp"
#include "zelkrchtest1/stop.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::HeadFileImage;
using zelk_test::TempFolder;

// Runs the head-file reader on binary files that the tests write themselves. The fixture allocates
// the run's arrays for a chosen grid over a temporary folder, and an image of the file is written
// where the reader looks for it. read_heads_and_depth then fills the heads, takes the depth to
// water from them with surf and iac, and prints to a captured stream. A test that checks depths
// must therefore set surf and iac before the read. A stop arrives as an exception, which a helper
// turns into a value to compare.
struct Fixture {
  TempFolder folder;
  std::ostringstream console;
  // Declared after folder and console because members are initialised in order of declaration and
  // this one is built from both.
  RunState s{folder.path(), console};

  Fixture(int nrow, int ncol) {
    // The counts must be in place before allocate_arrays, which has nothing but s to take the
    // array sizes from.
    s.ntrs = 2;
    s.nrow = nrow;
    s.ncol = ncol;
    s.nodes = nrow * ncol;
    s.nyrs = 2;
    s.nyrs2 = 4;
    allocate_arrays(s);
  }
  void write(const HeadFileImage& image) const {
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", image.bytes());
  }
};

// Returns the Stop that the body throws; another kind of exception passes through. If the body
// ends normally, the failure is recorded without leaving the test, and the returned status -1
// makes a later check for status 2 fail too.
template <class Body>
Stop stop_of(Body&& body) {
  try {
    body();
  } catch (const Stop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no stop";
  return Stop("", -1);
}

TEST(HeadFile, NameUsesThisHostsSeparator) { EXPECT_EQ(head_file_name(), "./trans/1946P.HDS"); }

TEST(HeadFile, DecodesTheLittleEndianRecordHeader) {
  HeadFileImage image{.kstp = 3,
                      .kper = -2,
                      .pertim = 0.5f,
                      .totim = 1.0e6f,
                      .text = "  HEAD  x  HEAD ",
                      .ncol = 165,
                      .nrow = 326,
                      .ilay = 4,
                      .values = {}};
  const std::vector<unsigned char> bytes = image.bytes();
  // Without values the image is the header alone: four 4-byte fields, 16 characters of text and
  // three more 4-byte fields, 16 + 16 + 12 = 44. That puts ncol at byte 32 and nrow at byte 36.
  ASSERT_EQ(bytes.size(), 44u);
  // Spot-check the layout against hand-written bytes: 3 and 165 little-endian.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[32], 165);
  // 326 is 1 x 256 + 70, so the low byte 70 comes first and the high byte 1 second.
  EXPECT_EQ(bytes[36], 326 & 0xff);
  EXPECT_EQ(bytes[37], 326 >> 8);
  const HeadRecord r = decode_head_record(std::span<const unsigned char, 44>(bytes.data(), 44));
  EXPECT_EQ(r.kstp, 3);
  EXPECT_EQ(r.kper, -2);
  EXPECT_EQ(r.pertim, 0.5f);
  EXPECT_EQ(r.totim, 1.0e6f);
  // The length is given explicitly, so the comparison does not rely on a terminating zero after
  // the 16 characters.
  EXPECT_EQ(std::string(r.text.data(), 16), "  HEAD  x  HEAD ");
  EXPECT_EQ(r.ncol, 165);
  EXPECT_EQ(r.nrow, 326);
  EXPECT_EQ(r.ilay, 4);
}

TEST(HeadFile, DepthToWaterAndConsoleLines) {
  Fixture f(2, 3);
  // Row 1: head at the surface, 3.5 below, NaN; row 2: inactive, iac -1
  // with head 10 below, iac 2 with head above the surface.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  f.write({.ncol = 3, .nrow = 2, .values = {100.0f, 96.5f, nan, 10.0f, 190.0f, 210.0f}});
  const int flags[] = {1, 1, 1, 0, -1, 2};
  // The column runs fastest, as in the file: n = 4 gives column 2 of row 2, which pairs flag -1
  // and surface 200 with the fifth head, 190.
  for (long n = 0; n < 6; ++n) {
    f.s.iac(n % 3 + 1, n / 3 + 1) = flags[n];
    f.s.surf(n % 3 + 1, n / 3 + 1) = n < 3 ? 100.0f : 200.0f;
  }
  read_heads_and_depth(f.s);
  EXPECT_EQ(f.s.heads(2, 1), 96.5f);  // value 2 is column 2 of row 1
  EXPECT_EQ(f.s.heads(1, 2), 10.0f);  // value 4 is column 1 of row 2
  EXPECT_EQ(f.s.dpth(1, 1), 0.0f);
  // -0.0f compares equal to 0.0f, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(f.s.dpth(1, 1)));
  EXPECT_EQ(f.s.dpth(2, 1), 3.5f);
  // The cell is active but its head is NaN; the depth becomes 0 and the NaN does not spread.
  EXPECT_EQ(f.s.dpth(3, 1), 0.0f);
  EXPECT_EQ(f.s.dpth(1, 2), 0.0f);   // iac 0, whatever the head
  EXPECT_EQ(f.s.dpth(2, 2), 10.0f);  // iac -1 is computed
  EXPECT_EQ(f.s.dpth(3, 2), 0.0f);   // head above the surface
  EXPECT_EQ(f.console.str(),
            " Computing delayed recharge for stress # 1 with iniH\n"
            " open ./trans/1946P.HDS\n"
            "           1           1   1.00000000       1.00000000                 HEAD"
            "           3           2           1\n");
}

TEST(HeadFile, DepthIsOneRoundedDifference) {
  Fixture f(1, 1);
  f.s.iac(1, 1) = 1;
  f.s.surf(1, 1) = 3000.1f;
  f.write({.ncol = 1, .nrow = 1, .values = {0.3f}});
  read_heads_and_depth(f.s);
  // The double difference of these two floats is exact: its bits reach from 2^11 down to 2^-25,
  // well within the 53 of a double. The cast is thus the only rounding.
  EXPECT_EQ(f.s.dpth(1, 1), static_cast<float>(static_cast<double>(3000.1f) - 0.3f));
}

TEST(HeadFile, OnlyTheFirstArrayIsRead) {
  Fixture f(1, 2);
  HeadFileImage image{.ncol = 2, .nrow = 1, .values = {1.0f, 2.0f}};
  // The first record is turned into bytes before the image changes, so the file holds 1 and 2 for
  // step 1, followed by 7 and 8 for step 2.
  std::vector<unsigned char> bytes = image.bytes();
  image.kstp = 2;
  image.values = {7.0f, 8.0f};
  const std::vector<unsigned char> second = image.bytes();
  bytes.insert(bytes.end(), second.begin(), second.end());
  f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
  read_heads_and_depth(f.s);
  EXPECT_EQ(f.s.heads(1, 1), 1.0f);
  EXPECT_EQ(f.s.heads(2, 1), 2.0f);
}

TEST(HeadFile, RecordCountsReplaceTheGridCounts) {
  Fixture f(2, 3);
  f.s.iac.fill(1);
  f.s.surf.fill(10.0f);
  // The header announces 2 x 1 cells, yet six values follow, because the read fills the whole
  // allocated 3 x 2 array.
  f.write({.ncol = 2, .nrow = 1, .values = {1, 2, 3, 4, 5, 6}});
  read_heads_and_depth(f.s);
  EXPECT_EQ(f.s.ncol, 2);
  EXPECT_EQ(f.s.nrow, 1);
  EXPECT_EQ(f.s.heads(1, 2), 4.0f);  // the array keeps the allocated layout
  EXPECT_EQ(f.s.dpth(1, 1), 9.0f);
  EXPECT_EQ(f.s.dpth(2, 1), 8.0f);
  // Head 3 under surface 10 would give 7 here, so the 0 shows that the depth loop kept to the
  // record's two columns.
  EXPECT_EQ(f.s.dpth(3, 1), 0.0f);  // outside the record's grid
  EXPECT_EQ(f.s.dpth(1, 2), 0.0f);
}

TEST(HeadFile, LargerRecordCountsStopAtTheFirstCellBeyondTheGrid) {
  Fixture f(2, 3);
  // Six values are enough to fill the allocated array, so the read itself succeeds and the stop
  // comes from the depth step, at column 4 of a grid with 3.
  f.write({.ncol = 4, .nrow = 2, .values = {1, 2, 3, 4, 5, 6}});
  const Stop stop = stop_of([&] { read_heads_and_depth(f.s); });
  EXPECT_EQ(stop.message(), "Index '4' of dimension 1 of array 'iac' above upper bound of 3");
  EXPECT_EQ(stop.status(), 2);
}

TEST(HeadFile, MissingFileStops) {
  Fixture f(1, 1);
  const Stop stop = stop_of([&] { read_heads_and_depth(f.s); });
  EXPECT_EQ(stop.message(), "File './trans/1946P.HDS' does not exist");
  EXPECT_EQ(stop.status(), 2);
  // The announcement and the open line come before the stop.
  EXPECT_EQ(f.console.str(),
            " Computing delayed recharge for stress # 1 with iniH\n"
            " open ./trans/1946P.HDS\n");
}

TEST(HeadFile, ShortFileStopsWithEndOfFile) {
  // The lengths are an empty file, a header one byte short, a header without values, and 67 bytes,
  // one short of all six values. In each case the stop's place gives the byte where the file ends.
  for (const std::size_t keep : {0u, 43u, 44u, 44u + 4 * 6 - 1}) {
    Fixture f(2, 3);
    std::vector<unsigned char> bytes =
        HeadFileImage{.ncol = 3, .nrow = 2, .values = {1, 2, 3, 4, 5, 6}}.bytes();
    bytes.resize(keep);
    f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
    const Stop stop = stop_of([&] { read_heads_and_depth(f.s); });
    EXPECT_EQ(stop.message(), "End of file") << keep;
    EXPECT_EQ(stop.status(), 2);
    EXPECT_EQ(stop.place(), "byte " + std::to_string(keep) + " of file './trans/1946P.HDS'");
  }
}

}  // namespace
}  // namespace zelkrchtest1
