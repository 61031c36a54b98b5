// The head file: record header, the first head array in the allocated grid,
// the counts that replace ncol and nrow, the console lines, the depth to
// water, the stops for a missing or short file, and the four layouts of
// MODFLOW builds (single or double precision, stream or sequential records)
// with the stop for a file of none of them.
#include "zelkrchtest1/input/head_file.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/model_folder.hpp"
#include "common/stop_of.hpp"
#include "zelkrchtest1/grid_fixture.hpp"
#include "zelkrchtest1/run/run.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

using zelk_test::HeadFileImage;
using zelk_test::TempFolder;

struct Fixture {
  // The folder must be declared before context, which takes its path when the members are built in
  // order.
  TempFolder folder;
  std::ostringstream console_lines;
  RunContext context{folder.path(), console_lines};
  RunData d;
  WaterTable& water = d.water;
  RunDimensions& dimensions = d.dimensions;

  // The file's record can change the counts in d.dimensions, so the grid is allocated here first
  // with the counts the control file would give.
  Fixture(int nrow, int ncol) { zelk_test::allocate_grid(d, 2, nrow, ncol, 0); }
  /// The step of the run that reads the head file and forms the depth.
  void read() { read_heads_and_depth(context, d); }
  // Takes the concrete type so that tests can pass a braced list such as {.ncol = 3, ...}. A
  // template parameter cannot be deduced from such a list, so the template below does not replace
  // this overload.
  void write(const HeadFileImage& image) const {
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", image.bytes());
  }
  // Accepts any image type with a bytes() member; the layout tests use it for LayoutImage.
  template <class Image>
  void write_image(const Image& image) const {
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", image.bytes());
  }
};

using zelk_test::stop_of;

TEST(HeadFile, NameUsesThisHostsSeparator) { EXPECT_EQ(head_file_name(), "./trans/1946P.HDS"); }

TEST(HeadFile, DecodesTheLittleEndianRecordHeader) {
  // The counts are chosen to test the byte order: 326 = 1 x 256 + 70 needs two bytes, so byte 36
  // must be 70 and byte 37 must be 1. Without values the image is the bare header: two integers,
  // two reals, 16 characters and three integers, 8 + 8 + 16 + 12 = 44 bytes.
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
  // An ASSERT, because the lines below index the vector and build a span of exactly 44 bytes from
  // it, which would read past the end of a shorter one.
  ASSERT_EQ(bytes.size(), 44u);
  // Spot-check the layout against hand-written bytes: 3 and 165 little-endian.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[32], 165);
  EXPECT_EQ(bytes[36], 326 & 0xff);
  EXPECT_EQ(bytes[37], 326 >> 8);
  const HeadRecord r = decode_head_record(std::span<const unsigned char, 44>(bytes.data(), 44));
  EXPECT_EQ(r.kstp, 3);
  EXPECT_EQ(r.kper, -2);
  EXPECT_EQ(r.pertim, 0.5f);
  EXPECT_EQ(r.totim, 1.0e6f);
  EXPECT_EQ(std::string(r.text.data(), 16), "  HEAD  x  HEAD ");
  EXPECT_EQ(r.ncol, 165);
  EXPECT_EQ(r.nrow, 326);
  EXPECT_EQ(r.ilay, 4);
}

TEST(HeadFile, DepthToWaterAndConsoleLines) {
  Fixture f(2, 3);
  // Row 1: head at the surface, 3.5 below, 1e30 (MODFLOW's value for a dry
  // cell); row 2: inactive with a NaN head, iac -1 with head 10 below, iac
  // 2 with head above the surface.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The heads are listed row by row with the column running fastest. The header fields not named
  // here keep the image's defaults, which the console line at the end of the test shows.
  f.write({.ncol = 3, .nrow = 2, .values = {100.0f, 96.5f, 1e30f, nan, 190.0f, 210.0f}});
  const int flags[] = {1, 1, 1, 0, -1, 2};
  for (long n = 0; n < 6; ++n) {
    // Turns the position in the file into column and row: n = 4 gives column 4 % 3 + 1 = 2 and row
    // 4 / 3 + 1 = 2.
    f.water.iac(n % 3 + 1, n / 3 + 1) = flags[n];
    f.water.surf(n % 3 + 1, n / 3 + 1) = n < 3 ? 100.0f : 200.0f;
  }
  f.read();
  EXPECT_EQ(f.water.heads(2, 1), 96.5f);   // value 2 is column 2 of row 1
  EXPECT_EQ(f.water.heads(2, 2), 190.0f);  // value 5 is column 2 of row 2
  EXPECT_EQ(f.water.dpth(1, 1), 0.0f);
  // Negative zero compares equal to 0, so the comparison above would let it pass; the sign has to
  // be checked by itself.
  EXPECT_FALSE(std::signbit(f.water.dpth(1, 1)));
  EXPECT_EQ(f.water.dpth(2, 1), 3.5f);
  EXPECT_EQ(f.water.dpth(3, 1), 0.0f);
  EXPECT_EQ(f.water.dpth(1, 2), 0.0f);   // iac 0, whatever the head
  EXPECT_EQ(f.water.dpth(2, 2), 10.0f);  // iac -1 is computed
  EXPECT_EQ(f.water.dpth(3, 2), 0.0f);   // head above the surface
  EXPECT_EQ(f.console_lines.str(),
            " Computing delayed recharge for stress # 1 with iniH\n"
            " open ./trans/1946P.HDS\n"
            "           1           1   1.00000000       1.00000000                 HEAD"
            "           3           2           1\n");
}

TEST(HeadFile, AHeadThatIsNotFiniteStopsWhereADepthIsFormed) {
  // Cells (column, row) of a 3 x 2 grid; (3, 1) is inactive.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float head;
    long column, row;
    std::string message;  // empty: the run goes on
  };
  // The fourth case puts a NaN in the inactive cell, where no depth is formed, so the run goes on.
  // The last one is a huge but finite head, which is allowed. Layer 7 comes from the record
  // header, not from a default.
  const Case cases[] = {
      {inf, 2, 1, "Head of layer 7, row 1, column 2 is infinite"},
      {-inf, 1, 2, "Head of layer 7, row 2, column 1 is infinite"},
      {nan, 3, 2, "Head of layer 7, row 2, column 3 is not a number"},
      {nan, 3, 1, ""},
      {-1e30f, 3, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Fixture f(2, 3);
    HeadFileImage image{.ncol = 3, .nrow = 2, .ilay = 7, .values = {1, 2, 3, 4, 5, 6}};
    // Row 2, column 1 gives (2 - 1) x 3 + 0 = 3. Its value starts at byte 44 + 4 x 3 = 56, the
    // place the stop must name.
    const long index = (c.row - 1) * 3 + (c.column - 1);
    image.values[static_cast<std::size_t>(index)] = c.head;
    f.write(image);
    f.water.iac.fill(1);
    f.water.iac(3, 1) = 0;
    if (c.message.empty()) {
      f.read();
      // The surface is left at 0, so a head of -1e30 lies 1e30 below it. The case in row 1 is the
      // inactive cell, whose depth stays 0.
      EXPECT_EQ(f.water.dpth(c.column, c.row), c.row == 1 ? 0.0f : 1e30f);
      continue;
    }
    const Stop stop = stop_of([&] { f.read(); });
    EXPECT_EQ(stop.message(), c.message);
    EXPECT_EQ(stop.place(),
              "byte " + std::to_string(44 + 4 * index) + " of file './trans/1946P.HDS'");
    EXPECT_EQ(stop.status(), 2);
  }
}

TEST(HeadFile, DepthIsOneRoundedDifference) {
  Fixture f(1, 1);
  f.water.iac(1, 1) = 1;
  f.water.surf(1, 1) = 3000.1f;
  f.write({.ncol = 1, .nrow = 1, .values = {0.3f}});
  f.read();
  // Both operands are 4-byte reals, and their difference fits a double exactly: its bits run from
  // 2^11 down to 2^-25. The cast is therefore the one place where rounding happens.
  EXPECT_EQ(f.water.dpth(1, 1), static_cast<float>(static_cast<double>(3000.1f) - 0.3f));
}

TEST(HeadFile, OnlyTheFirstArrayIsRead) {
  Fixture f(1, 2);
  HeadFileImage image{.ncol = 2, .nrow = 1, .values = {1.0f, 2.0f}};
  // The bytes are taken before image is changed below, so the first array keeps 1 and 2. The
  // second record is then appended behind it, as a later time step would be.
  std::vector<unsigned char> bytes = image.bytes();
  image.kstp = 2;
  image.values = {7.0f, 8.0f};
  const std::vector<unsigned char> second = image.bytes();
  bytes.insert(bytes.end(), second.begin(), second.end());
  f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
  f.read();
  EXPECT_EQ(f.water.heads(1, 1), 1.0f);
  EXPECT_EQ(f.water.heads(2, 1), 2.0f);
}

TEST(HeadFile, RecordCountsReplaceTheGridCounts) {
  Fixture f(2, 3);
  f.water.iac.fill(1);
  f.water.surf.fill(10.0f);
  // The record claims 2 columns and 1 row, but six values follow, because the reader fills the
  // whole allocated array whatever the counts say. With only two values the file would be too
  // short.
  f.write({.ncol = 2, .nrow = 1, .values = {1, 2, 3, 4, 5, 6}});
  f.read();
  EXPECT_EQ(f.dimensions.ncol, 2);
  EXPECT_EQ(f.dimensions.nrow, 1);
  // In the allocated layout of 3 columns, row 2 starts with the fourth value. Laid out by the
  // record's 2 columns it would be the third.
  EXPECT_EQ(f.water.heads(1, 2), 4.0f);  // the array keeps the allocated layout
  EXPECT_EQ(f.water.dpth(1, 1), 9.0f);
  EXPECT_EQ(f.water.dpth(2, 1), 8.0f);
  EXPECT_EQ(f.water.dpth(3, 1), 0.0f);  // outside the record's grid
  EXPECT_EQ(f.water.dpth(1, 2), 0.0f);
}

TEST(HeadFile, LargerRecordCountsStopAtTheFirstCellBeyondTheGrid) {
  Fixture f(2, 3);
  // Six values are enough to fill the allocated 2 x 3 array, so the end of the file is not what
  // stops the run. The stop comes later, when the cells are walked by the record's counts and
  // column 4 of row 1 is reached.
  f.write({.ncol = 4, .nrow = 2, .values = {1, 2, 3, 4, 5, 6}});
  const Stop stop = stop_of([&] { f.read(); });
  EXPECT_EQ(stop.message(), "Index '4' of dimension 1 of array 'iac' above upper bound of 3");
  EXPECT_EQ(stop.status(), 2);
  // The place names the head file and both grids.
  EXPECT_EQ(stop.place(),
            "head record of file './trans/1946P.HDS' (4 columns, 2 rows; the control file's grid "
            "has 3 columns, 2 rows)");

  // With matching columns and one row too many, rows 1 and 2 go through, and the stop names
  // dimension 2.
  Fixture rows(2, 3);
  rows.write({.ncol = 3, .nrow = 3, .values = {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  const Stop row_stop = stop_of([&] { rows.read(); });
  EXPECT_EQ(row_stop.message(), "Index '3' of dimension 2 of array 'iac' above upper bound of 2");
  EXPECT_EQ(row_stop.place(),
            "head record of file './trans/1946P.HDS' (3 columns, 3 rows; the control file's grid "
            "has 3 columns, 2 rows)");
}

TEST(HeadFile, MissingFileStops) {
  Fixture f(1, 1);
  const Stop stop = stop_of([&] { f.read(); });
  EXPECT_EQ(stop.message(), "File './trans/1946P.HDS' does not exist");
  EXPECT_EQ(stop.status(), 2);
  // The announcement and the open line come before the stop.
  EXPECT_EQ(f.console_lines.str(),
            " Computing delayed recharge for stress # 1 with iniH\n"
            " open ./trans/1946P.HDS\n");
}

TEST(HeadFile, ShortFileStopsWithEndOfFile) {
  // An empty file, a header one byte short, a bare header, and an array whose last value lacks one
  // byte (67 bytes). Each has to be reported as ending too early and not as a file of no known
  // layout.
  for (const std::size_t keep : {0u, 43u, 44u, 44u + 4 * 6 - 1}) {
    Fixture f(2, 3);
    std::vector<unsigned char> bytes =
        HeadFileImage{.ncol = 3, .nrow = 2, .values = {1, 2, 3, 4, 5, 6}}.bytes();
    bytes.resize(keep);
    f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
    const Stop stop = stop_of([&] { f.read(); });
    EXPECT_EQ(stop.message(), "End of file") << keep;
    EXPECT_EQ(stop.status(), 2);
    // The place is the byte where the file ends, so it equals the length that was kept.
    EXPECT_EQ(stop.place(), "byte " + std::to_string(keep) + " of file './trans/1946P.HDS'");
  }
}

// --- the four layouts -------------------------------------------------------

enum class Precision { single, double_ };
enum class Framing { stream, sequential };

/// Bytes of a head file in any of the four layouts, written field by field:
/// integers in 4 bytes, the two times and every head in 4 or 8 bytes, and in
/// a sequential file each record (header, array) framed by its byte count.
struct LayoutImage {
  Precision precision = Precision::single;
  Framing framing = Framing::stream;
  std::int32_t kstp = 1;
  std::int32_t kper = 1;
  double pertim = 1.0;
  double totim = 1.0;
  std::string text = "            HEAD";
  std::int32_t ncol = 0;
  std::int32_t nrow = 0;
  std::int32_t ilay = 1;
  std::vector<double> values;

  // Writes the lowest byte first, whatever the byte order of the host: 326 becomes 70, 1, 0, 0.
  static void word(std::vector<unsigned char>& out, std::uint32_t w) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(w >> (8 * b)));
  }
  // In single precision the value is rounded to float before its bits are taken. In double
  // precision the low half goes out before the high half, which keeps the whole number
  // little-endian: 1.0 is 0x3FF0000000000000 and ends in the bytes f0 3f.
  void real(std::vector<unsigned char>& out, double x) const {
    if (precision == Precision::single) return word(out, std::bit_cast<std::uint32_t>(float(x)));
    const auto bits = std::bit_cast<std::uint64_t>(x);
    word(out, static_cast<std::uint32_t>(bits));
    word(out, static_cast<std::uint32_t>(bits >> 32));
  }
  // A sequential record has its length both before and after the body, and the two markers do not
  // count themselves. A stream file gets the bare body.
  void record(std::vector<unsigned char>& out, const std::vector<unsigned char>& body) const {
    if (framing == Framing::sequential) word(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (framing == Framing::sequential) word(out, static_cast<std::uint32_t>(body.size()));
  }
  // Header and array are built apart because a sequential record needs its length before its first
  // byte. The values are written as given and not compared with ncol x nrow, which lets tests make
  // files whose counts and contents disagree.
  [[nodiscard]] std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> header, array, out;
    word(header, static_cast<std::uint32_t>(kstp));
    word(header, static_cast<std::uint32_t>(kper));
    real(header, pertim);
    real(header, totim);
    // at() throws if the label has fewer than 16 characters; longer labels are cut.
    for (std::size_t c = 0; c < 16; ++c) header.push_back(static_cast<unsigned char>(text.at(c)));
    word(header, static_cast<std::uint32_t>(ncol));
    word(header, static_cast<std::uint32_t>(nrow));
    word(header, static_cast<std::uint32_t>(ilay));
    for (const double v : values) real(array, v);
    record(out, header);
    record(out, array);
    return out;
  }
};

// The size is worked out by hand and not by LayoutImage, so it checks the writer independently.
struct LayoutCase {
  HeadFileLayout layout;
  Precision precision;
  Framing framing;
  std::size_t bytes_of_2x3;  // size of a file with one 2 x 3 array, by hand
};

// 44 + 6 x 4; 52 + 6 x 8; (4 + 44 + 4) + (4 + 24 + 4); (4 + 52 + 4) + (4 + 48 + 4).
const LayoutCase layout_cases[] = {
    {HeadFileLayout::single_stream, Precision::single, Framing::stream, 68},
    {HeadFileLayout::double_stream, Precision::double_, Framing::stream, 100},
    {HeadFileLayout::single_sequential, Precision::single, Framing::sequential, 84},
    {HeadFileLayout::double_sequential, Precision::double_, Framing::sequential, 116},
};

// Sets 3 columns and 2 rows whatever the number of values, so a test that wants other counts has
// to change them afterwards.
LayoutImage image_of(const LayoutCase& c, std::vector<double> values) {
  LayoutImage image;
  image.precision = c.precision;
  image.framing = c.framing;
  image.ncol = 3;
  image.nrow = 2;
  image.values = std::move(values);
  return image;
}

std::string layout_label(const LayoutCase& c) { return std::string(layout_name(c.layout)); }

TEST(HeadFileLayouts, WriterLaysOutTheBytesAsDocumented) {
  for (const LayoutCase& c : layout_cases) {
    const std::vector<unsigned char> b = image_of(c, {1, 2, 3, 4, 5, 6}).bytes();
    EXPECT_EQ(b.size(), c.bytes_of_2x3) << layout_label(c);
  }
  // Double-precision stream: the label at byte 24, the column count at 40.
  const std::vector<unsigned char> d = image_of(layout_cases[1], {1, 2, 3, 4, 5, 6}).bytes();
  // Two 4-byte integers and two 8-byte times come first, 8 + 16 = 24 bytes; the label takes 16
  // more, and the column count starts at 40.
  EXPECT_EQ(std::string(d.begin() + 24, d.begin() + 40), "            HEAD");
  EXPECT_EQ(d[40], 3);
  // 1.0 as an 8-byte real: 00 00 00 00 00 00 f0 3f, at byte 8.
  EXPECT_EQ(d[14], 0xf0);
  EXPECT_EQ(d[15], 0x3f);
  // Sequential single precision: 2c 00 00 00 (44), header, 44, then 24.
  const std::vector<unsigned char> s = image_of(layout_cases[2], {1, 2, 3, 4, 5, 6}).bytes();
  EXPECT_EQ(s[0], 44);
  // The header body fills bytes 4 to 47, so its closing marker is at 48 and the array's opening
  // marker at 52. The 24 bytes of the array end at 79, with the last marker at 80. The lengths are
  // below 256, so the lowest byte of a marker is enough to check.
  EXPECT_EQ(s[48], 44);
  EXPECT_EQ(s[52], 24);
  EXPECT_EQ(s[80], 24);
}

TEST(HeadFileLayouts, EveryLayoutIsRecognisedAndReadWithTheSameEcho) {
  // 0.1 and 1/3 are not 4-byte reals: the nearest ones are 0.100000001490116
  // and 0.333333343267441.
  const std::vector<double> values = {90.0, 96.5, 0.1, 200.0, 1.0 / 3.0, 150.0};
  const float expected[] = {90.0f, 96.5f, 0.100000001490116f, 200.0f, 0.333333343267441f, 150.0f};
  for (const LayoutCase& c : layout_cases) {
    Fixture f(2, 3);
    LayoutImage image = image_of(c, values);
    image.kstp = 3;
    image.kper = 2;
    // 0.1 shows whether the double layouts round their times to 4 bytes before the echo: the float
    // prints as 0.100000001, while the unrounded double would print as 0.100000000.
    image.pertim = 0.1;
    image.ilay = 4;
    const std::vector<unsigned char> bytes = image.bytes();
    EXPECT_EQ(recognise_head_layout(bytes, bytes.size()), c.layout) << layout_label(c);
    f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
    f.water.iac.fill(1);
    f.water.surf.fill(100.0f);
    f.read();
    for (long n = 0; n < 6; ++n)
      EXPECT_EQ(f.water.heads(n % 3 + 1, n / 3 + 1), expected[n]) << layout_label(c) << " " << n;
    EXPECT_EQ(f.water.dpth(2, 1), 3.5f) << layout_label(c);
    EXPECT_EQ(f.dimensions.ncol, 3);
    EXPECT_EQ(f.dimensions.nrow, 2);
    // Integers in 11 characters; 0.1 as F12.9 and 1.0 as F12.8, each with
    // four trailing blanks; the label with all its blanks.
    const std::string i11 = "          ";
    // The ten blanks of i11 and one digit make a field of 11 characters. Step 3, period 2 and
    // layer 4 differ from the defaults, so the echo must come from this file, and the same text is
    // expected in each layout.
    EXPECT_EQ(f.console_lines.str(),
              " Computing delayed recharge for stress # 1 with iniH\n"
              " open ./trans/1946P.HDS\n" +
                  (" " + i11 + "3 " + i11 + "2  0.100000001     " + "  1.00000000     " +
                   "            HEAD " + i11 + "3 " + i11 + "2 " + i11 + "4\n"))
        << layout_label(c);
  }
}

TEST(HeadFileLayouts, DoublesRoundToTheNearestFloat) {
  Fixture f(1, 3);
  // 1 + 2^-24 lies halfway between 1 and 1 + 2^-23 (ties to even: 1); a
  // little more goes up; -0.1 goes to the float nearest -0.1.
  LayoutImage image{.precision = Precision::double_,
                    .ncol = 3,
                    .nrow = 1,
                    .values = {1.0 + 0x1p-24, 1.0 + 0x1p-24 + 0x1p-40, -0.1}};
  f.write_image(image);
  f.read();
  EXPECT_EQ(f.water.heads(1, 1), 1.0f);
  // A conversion that cut off the extra bits would give 1 here as well; only rounding to nearest
  // reaches the next float.
  EXPECT_EQ(f.water.heads(2, 1), 1.0f + 0x1p-23f);
  EXPECT_EQ(f.water.heads(3, 1), -0.100000001490116f);
}

TEST(HeadFileLayouts, OnlyTheFirstArrayOfEveryLayoutIsRead) {
  for (const LayoutCase& c : layout_cases) {
    Fixture f(2, 3);
    std::vector<unsigned char> bytes = image_of(c, {1, 2, 3, 4, 5, 6}).bytes();
    LayoutImage second = image_of(c, {7, 8, 9, 10, 11, 12});
    second.ilay = 2;
    const std::vector<unsigned char> more = second.bytes();
    bytes.insert(bytes.end(), more.begin(), more.end());
    // Two records of equal size keep the file length a whole multiple, which the double and
    // sequential layouts need. The second array, with layer 2, must not disturb the recognition.
    EXPECT_EQ(recognise_head_layout(bytes, bytes.size()), c.layout) << layout_label(c);
    f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
    f.read();
    EXPECT_EQ(f.water.heads(1, 1), 1.0f) << layout_label(c);
    EXPECT_EQ(f.water.heads(3, 2), 6.0f) << layout_label(c);
  }
}

TEST(HeadFileLayouts, StrictLayoutsNeedWholeRecordsAndTheirMarkers) {
  for (const LayoutCase& c : layout_cases) {
    // The single-precision stream is recognised by its label and counts, not by the file length,
    // and the next test covers it.
    if (c.layout == HeadFileLayout::single_stream) continue;
    const std::vector<unsigned char> bytes = image_of(c, {1, 2, 3, 4, 5, 6}).bytes();
    // One byte more or less is not a whole number of records.
    EXPECT_EQ(recognise_head_layout(bytes, bytes.size() - 1), std::nullopt) << layout_label(c);
    EXPECT_EQ(recognise_head_layout(bytes, bytes.size() + 1), std::nullopt) << layout_label(c);
    // The bytes and the file size are separate arguments, so a longer file can be claimed while
    // the start of it is passed. Twice the size is two whole records and is accepted.
    EXPECT_EQ(recognise_head_layout(bytes, 2 * bytes.size()), c.layout) << layout_label(c);
  }
  // Sequential files: every marker must hold its record's length.
  const std::vector<unsigned char> good = image_of(layout_cases[2], {1, 2, 3, 4, 5, 6}).bytes();
  // These are the header's opening marker, its closing marker and the array's opening marker.
  // Adding 4 turns 44 into 48 and 24 into 28, so the marker no longer matches the record it
  // frames.
  for (const std::size_t marker : {0u, 48u, 52u}) {
    std::vector<unsigned char> bad = good;
    bad[marker] = static_cast<unsigned char>(bad[marker] + 4);
    EXPECT_EQ(recognise_head_layout(bad, bad.size()), std::nullopt) << marker;
  }
}

TEST(HeadFileLayouts, SingleStreamNeedsTextLabelAndPlausibleCounts) {
  struct Case {
    const char* what;
    std::string text;
    std::int32_t ncol, nrow;
    bool accepted;
  };
  // The upper limit of 2^24 = 16777216 is itself allowed. Four columns are accepted because
  // recognition does not know the control file's grid; the mismatch is stopped later, at the index
  // check. The labels with an odd byte are still 16 characters long.
  const Case cases[] = {
      {"ordinary", "            HEAD", 3, 2, true},
      {"counts larger than the grid", "            HEAD", 4, 2, true},
      {"largest plausible count", "        DRAWDOWN", 1 << 24, 1, true},
      {"count beyond", "            HEAD", (1 << 24) + 1, 1, false},
      {"zero columns", "            HEAD", 0, 2, false},
      {"negative rows", "            HEAD", 3, -2, false},
      {"control byte in the label", std::string("     \x01      HEAD"), 3, 2, false},
      {"byte above the printable range", std::string("     \x7f      HEAD"), 3, 2, false},
  };
  for (const Case& c : cases) {
    // Six values are written even where the counts claim millions, so acceptance here does not
    // depend on the array being complete.
    const std::vector<unsigned char> bytes = LayoutImage{
        .text = c.text,
        .ncol = c.ncol,
        .nrow = c.nrow,
        .values = {1, 2, 3, 4, 5, 6}}.bytes();
    EXPECT_EQ(recognise_head_layout(bytes, bytes.size()).has_value(), c.accepted) << c.what;
  }
}

TEST(HeadFileLayouts, FileOfNoLayoutStopsSayingWhatWasFound) {
  Fixture f(2, 3);
  // "ABCD" as a little-endian integer: 0x44434241 = 1145258561.
  std::string junk;
  // 25 x 4 = 100 bytes. The letters make a printable label, so it is the counts, far above 2^24,
  // that rule out the single-precision stream.
  for (int n = 0; n < 25; ++n) junk += "ABCD";
  f.folder.write(std::filesystem::path("trans") / "1946P.HDS", junk);
  const Stop stop = stop_of([&] { f.read(); });
  EXPECT_EQ(stop.status(), 2);
  EXPECT_EQ(stop.place(), "byte 0 of file './trans/1946P.HDS'");
  const auto lines = zelk_test::lines_of(stop.message());
  // An ASSERT, since the lines below index the vector up to 2.
  ASSERT_EQ(lines.size(), 3u) << stop.message();
  EXPECT_EQ(lines[0], "File './trans/1946P.HDS' is not a head file of a known layout");
  EXPECT_EQ(lines[1],
            "found 100 bytes; first integer 1145258561; as a single-precision stream: label "
            "\"ABCDABCDABCDABCD\", 1145258561 columns, 1145258561 rows; as a double-precision "
            "stream: label \"ABCDABCDABCDABCD\", 1145258561 columns, 1145258561 rows");
  for (const char* accepted :
       {"single-precision stream (44-byte header, 4-byte reals)",
        "double-precision stream (52-byte header, 8-byte reals)", "4-byte length markers",
        "starting with 44 or 52", "whole number of header-and-array records"})
    EXPECT_NE(lines[2].find(accepted), std::string::npos) << accepted;
}

TEST(HeadFileLayouts, CutDoubleFileShowsTheCountsReadFromTheLabel) {
  // A double-precision file four bytes short: read as a single-precision
  // stream, its label would take in the 8 bytes of totim = 1.0 and its
  // counts the blanks and letters of the label ("    " = 0x20202020 =
  // 538976288, "HEAD" = 0x44414548 = 1145128264).
  Fixture f(2, 3);
  std::vector<unsigned char> bytes = image_of(layout_cases[1], {1, 2, 3, 4, 5, 6}).bytes();
  // 96 bytes are no whole number of 52 + 48 byte records, so the double-precision stream is
  // refused although its label and counts read correctly.
  bytes.resize(bytes.size() - 4);
  f.folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
  const Stop stop = stop_of([&] { f.read(); });
  EXPECT_EQ(stop.status(), 2);
  const auto lines = zelk_test::lines_of(stop.message());
  ASSERT_EQ(lines.size(), 3u) << stop.message();
  // Of the eight bytes of 1.0, the last is 0x3f and prints as a question mark; the seven others
  // are not printable and appear as \x codes. Eight blanks of the real label fill up the 16
  // characters.
  EXPECT_EQ(lines[1],
            "found 96 bytes; first integer 1; as a single-precision stream: label "
            "\"\\x00\\x00\\x00\\x00\\x00\\x00\\xf0?        \", 538976288 columns, 1145128264 rows; "
            "as a double-precision stream: label \"            HEAD\", 3 columns, 2 rows");
}

TEST(HeadFileLayouts, OtherLayoutsMustHoldTheWholeGridInTheirFirstArray) {
  for (const LayoutCase& c : layout_cases) {
    // A single-precision stream with too few values ends in "End of file" instead, as
    // ShortFileStopsWithEndOfFile shows.
    if (c.layout == HeadFileLayout::single_stream) continue;
    Fixture f(2, 3);
    // With ncol set to 2 the file is complete in itself, 2 x 2 values, so its layout is
    // recognised. It then stops because the grid has 2 x 3 = 6 cells to fill.
    LayoutImage image = image_of(c, {1, 2, 3, 4});
    image.ncol = 2;
    f.write_image(image);
    const Stop stop = stop_of([&] { f.read(); });
    EXPECT_EQ(stop.status(), 2);
    EXPECT_EQ(stop.message(), "The first head array of file './trans/1946P.HDS' (" +
                                  layout_label(c) +
                                  ") holds 4 values, fewer than the 6 cells of the control "
                                  "file's grid")
        << layout_label(c);
  }
}

TEST(HeadFileLayouts, LargerCountsStopAtTheFirstCellBeyondTheGridInEveryLayout) {
  for (const LayoutCase& c : layout_cases) {
    Fixture f(2, 3);
    LayoutImage image = image_of(c, {1, 2, 3, 4, 5, 6, 7, 8});
    image.ncol = 4;
    f.write_image(image);
    const Stop stop = stop_of([&] { f.read(); });
    EXPECT_EQ(stop.message(), "Index '4' of dimension 1 of array 'iac' above upper bound of 3")
        << layout_label(c);
    // The heads are already stored when the stop comes. By the record's 4 columns this cell would
    // hold 5; the allocated 3 columns give it the fourth value.
    EXPECT_EQ(f.water.heads(1, 2), 4.0f) << layout_label(c);  // the allocated layout
  }
}

TEST(HeadFileLayouts, CompleteRunGivesTheSameOutputsFromEveryLayout) {
  const std::filesystem::path outputs[] = {"TEV_test/1946P.RCH", "TEV_test/1946P.ACH",
                                           "TEV_test/1946P_zelkrdt.txt",
                                           "TEV_test/QAG_integration.txt"};
  // The first layout, the single-precision stream, fills the reference, and the three others are
  // compared with it file by file.
  std::vector<std::string> reference;
  std::string reference_console;
  for (const LayoutCase& c : layout_cases) {
    const TempFolder folder;
    const zelk_test::TinyModel model;
    model.write_to(folder);
    // A float converts to double exactly, so the double layouts round back to the same heads and
    // the outputs can be compared as text.
    std::vector<double> heads(model.heads.values.begin(), model.heads.values.end());
    const std::vector<unsigned char> bytes = image_of(c, heads).bytes();
    // This has to come after write_to, because it replaces the head file that the model has just
    // written.
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", bytes);
    std::ostringstream out, err;
    // An ASSERT, since the output files read below exist only after a run that succeeded; the
    // error stream is shown if it did not.
    ASSERT_EQ(run_program(folder.path(), out, err), 0) << layout_label(c) << err.str();
    std::vector<std::string> files;
    for (const auto& name : outputs) files.push_back(folder.read(name));
    if (reference.empty()) {
      reference = files;
      reference_console = out.str();
      // The reference console text is itself checked against the expected lines, so the layouts
      // cannot merely agree on a wrong result.
      EXPECT_EQ(zelk_test::lines_of(out.str()), zelk_test::tiny_model_console());
      continue;
    }
    EXPECT_EQ(out.str(), reference_console) << layout_label(c);
    for (std::size_t n = 0; n < files.size(); ++n)
      EXPECT_EQ(files[n], reference[n]) << layout_label(c) << " " << outputs[n];
  }
}

}  // namespace
}  // namespace zelkrchtest1
