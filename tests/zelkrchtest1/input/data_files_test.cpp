// The six data-file readers, each fed a small text: record mapping (row
// first, column second), the ends of the reading loops, year slots,
// conversions, nulls and slashes, console lines, and every stop with its
// message and place.
#include "zelkrchtest1/input/data_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop_of.hpp"
#include "zelkrchtest1/grid_fixture.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

// A 2-row, 3-column grid; ntrs = 8 gives nyrs = 5 year slots, nyrs2 = 7.
struct Fixture {
  // Members are built in declaration order, and console takes console_lines in its initialiser, so
  // the stream has to come first. Console lines and notices go to separate streams, so a test can
  // check one without the other.
  std::ostringstream console_lines;
  std::ostringstream notices;
  Console console{console_lines};
  RunData d;
  // This and water refer into d of the same object, so whatever a reader stores in the run data is
  // seen through them at once.
  SurfaceInputs& in = d.inputs;
  WaterTable& water = d.water;

  // The notice stream is attached before the grid is allocated. Tests that compare untouched
  // elements with 0 rely on the allocated arrays starting at zero.
  explicit Fixture(int ntrs = 8, int nrow = 2, int ncol = 3) {
    console.notices = &notices;
    zelk_test::allocate_grid(d, ntrs, nrow, ncol, 1);
  }
};

// Each data file read as the run sequence reads it, with the console lines
// and notices it shows at the file's step.
void zone_file(Fixture& f, InputFile& file) { read_zone_file(f.console, file, f.in.izone); }
// Nothing has to be shown around this call: the reader echoes the header and writes the closing
// count line itself, which is why it takes the console.
void precipitation_file(Fixture& f, InputFile& file) {
  read_precipitation_file(f.console, file, f.in.prcp);
}
// The header is read first, but it is shown only after the records have been tried. A Stop from
// the records is kept, the announcement is made, and then the Stop is thrown again, so the console
// lines appear for a damaged file too. A Stop from reading the header lies outside the try block
// and leaves at once without them, as does an exception of another type.
void return_flow_file(Fixture& f, InputFile& file) {
  const std::string header = read_header_text(file);
  std::exception_ptr failure;
  try {
    read_return_flow_records(file, f.d.dimensions.nodes, f.in.rtrn);
  } catch (const Stop&) {
    failure = std::current_exception();
  }
  announce_return_flow(f.console, f.d.dimensions, header);
  if (failure) std::rethrow_exception(failure);
}
// The reader hands back its notice and its record count, and the output is made from them here,
// notice first. A Stop leaves before either is shown. The notice is passed on even after a plain
// end of file; the ReadingEnd cases expect an empty one to show nothing.
void fraction_file(Fixture& f, InputFile& file) {
  const FractionRecords read = read_fraction_records(file, f.in.ifrc);
  f.console.notice(read.notice);
  f.console.say(fraction_line(read.irec, file.name()));
}
void land_surface_file(Fixture& f, InputFile& file) {
  read_land_surface_file(file, f.d.dimensions.nodes, f.water.surf);
}
void active_cells_file(Fixture& f, InputFile& file) {
  read_active_cells_file(file, f.d.dimensions.nodes, f.water.iac);
}

using zelk_test::stop_of;

// ---------------------------------------------------------------- zones

TEST(ZoneFile, RecordsGoToColumnRowAndTheLaterRecordWins) {
  // The file gives the row before the column, while the array takes the column first: "1 3 2.0" is
  // row 1, column 3 and lands in izone(3, 1). Row 2, column 1 is given twice, 5.5 and then 4.0,
  // and the second value stays. Blanks and commas both separate items.
  Fixture f;
  InputFile file = InputFile::from_text("zones.txt",
                                        "Recharge zones   \n"
                                        "1 3 2.0\n"
                                        "\n"  // blank lines are skipped
                                        "2,1,5.5\n"
                                        "2 1 4.0\n");
  zone_file(f, file);
  EXPECT_EQ(f.in.izone(3, 1), 2.0f);
  EXPECT_EQ(f.in.izone(1, 2), 4.0f);
  EXPECT_EQ(f.in.izone(1, 1), 0.0f);
  EXPECT_EQ(f.in.izone(2, 2), 0.0f);
  EXPECT_EQ(f.console_lines.str(), " Recharge zones\n");  // header without trailing blanks
}

TEST(ZoneFile, AnUnreadableLastLineEndsTheReadingWithANotice) {
  Fixture f;
  InputFile file = InputFile::from_text("zones.txt",
                                        "h\n"
                                        "1 1 3.0\n"
                                        "1 2 x\n");  // bad real: nothing stored, loop ends
  zone_file(f, file);
  EXPECT_EQ(f.in.izone(1, 1), 3.0f);
  EXPECT_EQ(f.in.izone(2, 1), 0.0f);
  EXPECT_EQ(f.notices.str(),
            "zelkrchtest1: reading of file 'zones.txt' ended at line 3, which does not parse as a "
            "record (Bad real number in item 3 of list input); lines not read: 1, none of them a "
            "readable record\n");
}

TEST(ZoneFile, NullOrSlashLeavesTheElementNotThePreviousValue) {
  Fixture f;
  // A value other than 0 is set beforehand, so that an element left alone by the slash record can
  // be told from one reset to 0.
  f.in.izone(3, 2) = 9.0f;
  InputFile file = InputFile::from_text("zones.txt",
                                        "h\n"
                                        "1 1 5.0\n"
                                        "1,2,,\n"  // null value for cell (1, 2)
                                        "2 3 /\n"  // slash: cell (2, 3) unchanged
                                        "2 1 6.0\n");
  zone_file(f, file);
  EXPECT_EQ(f.in.izone(1, 1), 5.0f);
  // The 5.0 of the record before must not appear here. It would if the reader kept one value
  // variable across records and stored it after a null item.
  EXPECT_EQ(f.in.izone(2, 1), 0.0f);
  EXPECT_EQ(f.in.izone(3, 2), 9.0f);
  EXPECT_EQ(f.in.izone(1, 2), 6.0f);
}

TEST(ZoneFile, RecordOutsideTheGridStopsAtItsLine) {
  Fixture f;
  InputFile file = InputFile::from_text("zones.txt", "h\n1 1 1.0\n3 1 1.0\n");
  const Stop stop = stop_of([&] { zone_file(f, file); });
  EXPECT_EQ(stop.message(), "Index '3' of dimension 2 of array 'izone' above upper bound of 2");
  EXPECT_EQ(stop.status(), 2);
  EXPECT_EQ(stop.place(), "line 3 of file 'zones.txt'");
}

TEST(ZoneFile, OnlyAHeaderSetsNothingAndNoHeaderStops) {
  Fixture f;
  // The header has no line end and still counts as a line that was read. An empty text does not
  // even have that, so the reader stops instead of treating it as a file without records.
  InputFile header_only = InputFile::from_text("zones.txt", "only a header");
  zone_file(f, header_only);
  for (const float z : f.in.izone.elements()) EXPECT_EQ(z, 0.0f);

  InputFile empty = InputFile::from_text("zones.txt", "");
  const Stop stop = stop_of([&] { zone_file(f, empty); });
  EXPECT_EQ(stop.message(), "End of file");
  EXPECT_EQ(stop.status(), 2);
  EXPECT_EQ(stop.place(), "end of file 'zones.txt' (no line read)");
}

TEST(ZoneFile, HeaderEchoKeepsOnlyTheFirst80Characters) {
  Fixture f;
  // The line has 79 + 5 + 3 = 87 characters. Cutting after 80 keeps the 79 letters and the b. The
  // blank at the start of the expected output is added by the console and does not count towards
  // the 80.
  const std::string long_header = std::string(79, 'a') + "bcdef   ";
  InputFile file = InputFile::from_text("zones.txt", long_header + "\n");
  zone_file(f, file);
  EXPECT_EQ(f.console_lines.str(), " " + std::string(79, 'a') + "b\n");
}

// ------------------------------------- where zones, precipitation, fraction end

using Reader = void (*)(Fixture&, InputFile&);

// One row of the table below. message holds the end of the expected text, from the parse error on,
// and the test puts the line and file in front of it. With an empty message the reader must
// return, and notice then decides between a notice and a silent end. text is a std::string so that
// it can hold a NUL byte.
struct ReadingEndCase {
  std::string name;
  Reader reader;
  std::string file;
  std::string text;
  std::string message;  // of the stop; empty when the reading ends
  long line;            // damaged line (stop or notice); 0 for a silent end
  std::string notice;   // after "lines not read: "; empty without notice
};

std::vector<ReadingEndCase> reading_end_cases() {
  const std::string zones = "h\n1 1 1.0\n";
  const std::string precip = "h\n1 1 0 1.0\n";
  // Fraction records lie in fixed columns of 6, 5, 5, 5 and 10 characters, so the blanks matter.
  // Row, column, year and value are the second to fifth fields.
  const std::string fraction = "h\n     1    1    1 1947 0.5000000\n";
  const std::string zone_record = "2 3 2.0\n";
  const std::string precip_record = "2 3 1 4.5\n";
  const std::string fraction_record = "     6    2    3 1948 0.2500000\n";
  const std::string bad_list_integer = "Bad integer for item 1 in list input";
  return {
      // A damaged middle line: readable records follow it.
      {"zone comma lost", zone_file, "zones.txt", zones + "1,12.0\n" + zone_record + zone_record,
       "Bad integer for item 2 in list input), but 2 readable records follow it", 3, ""},
      {"precipitation comma lost", precipitation_file, "precip.txt",
       precip + "4,1110,10.32\n" + precip_record,
       "Bad integer for item 3 in list input), but 1 readable record follows it", 3, ""},
      {"precipitation NUL byte", precipitation_file, "precip.txt",
       precip + std::string("1 2 0\0 1.0\n", 11) + precip_record + precip_record + precip_record,
       "Bad integer for item 3 in list input), but 3 readable records follow it", 3, ""},
      {"fraction NUL byte", fraction_file, "fraction.txt",
       fraction + std::string("     2    1    2 1948\0.5000000\n", 31) + fraction_record,
       "Bad value during floating point read), but 1 readable record follows it", 3, ""},
      // Unreadable lines between the damaged one and a record; a record
      // spread over two lines counts once; blank lines are no records.
      {"zone record after junk", zone_file, "zones.txt", zones + "x\n\ny z\n2 3\n2.0\n",
       bad_list_integer + "), but 1 readable record follows it", 3, ""},
      {"fraction record after blank lines", fraction_file, "fraction.txt",
       fraction + "   end\n\n   \n" + fraction_record,
       "Bad value during integer read), but 1 readable record follows it", 3, ""},
      // A footer: the reading ends with a notice.
      {"zone footer", zone_file, "zones.txt", zones + "end of zones\n", "", 3, "1"},
      {"precipitation footer and blank lines", precipitation_file, "precip.txt",
       precip + "Total: 1 record\n\n\n \n", "", 3, "4"},
      {"precipitation footer over several lines", precipitation_file, "precip.txt",
       precip + "-- notes --\nmeasured 1946\n1 2\n", "", 3, "3"},
      {"fraction footer with blank lines", fraction_file, "fraction.txt",
       fraction + "end\n\nchecked\n", "", 3, "3"},
      // Plain ends of file, also inside a record: silent.
      {"zone end of file", zone_file, "zones.txt", zones, "", 0, ""},
      {"zone record cut by the end", zone_file, "zones.txt", zones + "2 3\n", "", 0, ""},
      {"precipitation end after blank lines", precipitation_file, "precip.txt", precip + "\n\n", "",
       0, ""},
      {"fraction end of file", fraction_file, "fraction.txt", fraction, "", 0, ""},
  };
}

TEST(ReadingEnd, ADamagedLineBeforeReadableRecordsStopsAndAFooterGivesANotice) {
  for (const ReadingEndCase& c : reading_end_cases()) {
    SCOPED_TRACE(c.name);
    Fixture f;
    InputFile file = InputFile::from_text(c.file, c.text);
    const std::string at = std::to_string(c.line) + " of file '" + c.file + "'";
    if (!c.message.empty()) {
      // A readable record after the damaged line makes the reader stop, since ending there would
      // drop that record. Message and place both give the damaged line, not the line of the record
      // found later.
      const Stop stop = stop_of([&] { c.reader(f, file); });
      EXPECT_EQ(stop.message(), "Line " + at + " does not parse as a record (" + c.message);
      EXPECT_EQ(stop.place(), "line " + at);
      EXPECT_EQ(stop.status(), 2);
      continue;
    }
    c.reader(f, file);
    if (c.notice.empty()) {
      EXPECT_EQ(f.notices.str(), "");
    } else {
      const std::string notice = f.notices.str();
      // rfind with start position 0 can match only at the beginning, so this is a starts-with
      // check. It ends at the opening parenthesis and leaves the parse error open; the next check
      // picks the text up behind it.
      EXPECT_EQ(notice.rfind("zelkrchtest1: reading of file '" + c.file + "' ended at line " +
                                 std::to_string(c.line) + ", which does not parse as a record (",
                             0),
                0u)
          << notice;
      EXPECT_NE(
          notice.find("); lines not read: " + c.notice + ", none of them a readable record\n"),
          std::string::npos)
          << notice;
      EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
    }
    // The record before the end is stored either way.
    const float stored = c.file == "zones.txt"    ? f.in.izone(1, 1)
                         : c.file == "precip.txt" ? f.in.prcp(1, 1, 1)
                                                  : f.in.ifrc(1, 1, 2);
    // The good record sits at a different place in each array: period 0 is element 1 of prcp, and
    // year 1947 is slot 2 of ifrc, where the value is 0.5 instead of 1.0.
    EXPECT_EQ(stored, c.file == "fraction.txt" ? 0.5f : 1.0f);
  }
}

// ---------------------------------------------------------- precipitation

TEST(PrecipitationFile, FiveRecordsShowCountSixAndTheLastRecord) {
  // The count shown starts at 1 and grows by one with each record, so five records show 6; the
  // other numbers are those of the last record. Periods count from 0 and are stored one higher, so
  // period 8 is element 9.
  Fixture f;
  InputFile file = InputFile::from_text("precip.txt",
                                        "Precipitation\n"
                                        "1 1 0 10.5\n"
                                        "1 2 1 3.25\n"
                                        "2 3 8 7.0\n"
                                        "1 1 0 11.5\n"
                                        "2 2 4 0.125\n");
  precipitation_file(f, file);
  // Row 1, column 1, period 0 comes twice, and 11.5 replaces 10.5.
  EXPECT_EQ(f.in.prcp(1, 1, 1), 11.5f);
  EXPECT_EQ(f.in.prcp(2, 1, 2), 3.25f);
  EXPECT_EQ(f.in.prcp(3, 2, 9), 7.0f);
  EXPECT_EQ(f.in.prcp(2, 2, 5), 0.125f);
  // Count 6, row 2, column 2, period 4, value 0.125 (F12.9 and 4 blanks).
  EXPECT_EQ(f.console_lines.str(),
            " Precipitation\n"
            "           6           2           2           4  0.125000000    \n");
}

TEST(PrecipitationFile, ValueReadIntoItsPeriodElementAndBadPeriodStops) {
  Fixture f;
  InputFile file = InputFile::from_text("precip.txt", "h\n1 1 9 1.0\n");  // periods 0 ... 8
  const Stop stop = stop_of([&] { precipitation_file(f, file); });
  // Period 9 would be element 9 + 1 = 10, one past the 9 elements that ntrs = 8 gives. The message
  // therefore shows 10 and not the 9 written in the file.
  EXPECT_EQ(stop.message(), "Index '10' of dimension 3 of array 'prcp' above upper bound of 9");
  EXPECT_EQ(stop.place(), "line 2 of file 'precip.txt'");
}

TEST(PrecipitationFile, AnInfiniteAmountStopsAtItsLine) {
  // A value beyond the largest 4-byte real reads as infinity too.
  for (const char* amount : {"Infinity", "-inf", "1e39", "-3.5e38"}) {
    Fixture f;
    // The middle line parses, so this is not the path that ends the reading with a notice: the
    // reader refuses the value itself. The message names row, column and period as the file gives
    // them, not as array indices.
    InputFile file = InputFile::from_text(
        "precip.txt", std::string("h\n1 1 0 2.0\n2 3 4 ") + amount + "\n1 2 0 1.0\n");
    const Stop stop = stop_of([&] { precipitation_file(f, file); });
    EXPECT_EQ(stop.message(), "Precipitation of row 2, column 3, period 4 is infinite") << amount;
    EXPECT_EQ(stop.place(), "line 3 of file 'precip.txt'") << amount;
    EXPECT_EQ(stop.status(), 2);
  }
  // The largest 4-byte real and NaN (which matches no zone) are read.
  Fixture f;
  InputFile file = InputFile::from_text("precip.txt", "h\n1 1 0 3.4028234e38\n1 2 0 NaN\n");
  precipitation_file(f, file);
  EXPECT_EQ(f.in.prcp(1, 1, 1), 3.4028234e38f);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(f.in.prcp(2, 1, 1)));
}

TEST(PrecipitationFile, NoRecordShowsCountOneAndZeros) {
  Fixture f;
  InputFile file = InputFile::from_text("precip.txt", "h\n");
  precipitation_file(f, file);
  EXPECT_EQ(f.console_lines.str(),
            " h\n"
            "           1           0           0           0   0.00000000    \n");
}

TEST(PrecipitationFile, AFailedValueShowsTheElementItNamed) {
  Fixture f;
  // Row, column and period of the last line are taken before the value fails. The closing line
  // therefore shows 2, 3 and 4 with the value of the element they name, still 0, and not the 2.0
  // of the record before. The count is 2 because only one record was completed.
  InputFile file = InputFile::from_text("precip.txt", "h\n1 1 0 2.0\n2 3 4 bad\n");
  precipitation_file(f, file);
  EXPECT_EQ(f.in.prcp(3, 2, 5), 0.0f);
  EXPECT_EQ(f.console_lines.str(),
            " h\n"
            "           2           2           3           4   0.00000000    \n");
}

// ------------------------------------------------------------ return flow

std::string return_flow_records(int nrow, int ncol, const std::string& body_for_first_cell,
                                int first_cell_records) {
  // Writes a header, the given records, and then fillers until each cell has 70, the number the
  // reader expects per cell. first_cell_records must equal the number of records in the body, or
  // the file comes out too long or too short. The fillers carry year 1900 and amount 0, so they
  // add nothing to slot 1.
  std::string text = "Return flow\n" + body_for_first_cell;
  for (int row = 1; row <= nrow; ++row)
    for (int col = 1; col <= ncol; ++col)
      for (int n = (row == 1 && col == 1) ? first_cell_records : 0; n < 70; ++n)
        text += std::to_string(row) + " " + std::to_string(col) + " 1900 0 0 0 0\n";
  return text;
}

TEST(ReturnFlowFile, EarlyYearsAverageIntoSlotOneAndLaterYearsHaveTheirSlot) {
  Fixture f(8, 1, 2);
  const std::string first =
      "1 1 1944 9 9 9 29200\n"
      "1 1 1945 9 9 9 58400\n"
      "1 1 1946 9 9 9 87600\n"
      "1 1 1947 9 9 9 146000\n"
      "1 1 1951 9 9 9 292\n";
  // The 5 matches the records in first. Cell (1, 1) gets 65 fillers and the other cell 70, which
  // makes the 140 records of the console line.
  InputFile file = InputFile::from_text("rflow.txt", return_flow_records(1, 2, first, 5));
  return_flow_file(f, file);
  // The allocation for ntrs = 8 sets this count to 7, and it must be 70 once the file has been
  // handled. The rtrn array keeps the size it was allocated with.
  EXPECT_EQ(f.d.dimensions.nyrs2, 70);
  // The factor is 1/29200 as a float; slot 1 is (1 + 2 + 3) / 3 = 2 up to
  // rounding, slot 2 is 5, slot 6 is 0.01.
  const double factor = 3.4246575e-05f;
  EXPECT_NEAR(f.in.rtrn(1, 1, 1), 2.0, 2e-6);
  EXPECT_NEAR(f.in.rtrn(1, 1, 2), 5.0, 2e-6);
  EXPECT_NEAR(f.in.rtrn(1, 1, 6), 0.01, 1e-8);
  // Each store is the double value of its formula rounded once.
  float slot1 = 0.0f;
  // The expected value is built up year by year: add a third of the converted amount in double
  // precision, round to float, go on. Summing the three first and rounding once could differ in
  // the last bit, which the exact comparison would notice.
  for (const double amount : {29200.0, 58400.0, 87600.0})
    slot1 = static_cast<float>(static_cast<double>(slot1) + amount * factor / 3.0);
  EXPECT_EQ(f.in.rtrn(1, 1, 1), slot1);
  EXPECT_EQ(f.in.rtrn(1, 1, 2), static_cast<float>(146000.0 * factor));
  EXPECT_EQ(f.in.rtrn(2, 1, 1), 0.0f);
  EXPECT_EQ(f.console_lines.str(),
            " Return flow\n"
            "          70  yrs rf data            2  nodes          140  nrecs\n");
}

TEST(ReturnFlowFile, OneRecordShortStopsWithEndOfFileAtTheLastRead) {
  Fixture f(8, 1, 1);
  std::string text = return_flow_records(1, 1, "", 0);
  text.erase(text.rfind("1 1 1900"));  // 69 records
  InputFile file = InputFile::from_text("rflow.txt", text);
  const Stop stop = stop_of([&] { return_flow_file(f, file); });
  EXPECT_EQ(stop.message(), "End of file");
  EXPECT_EQ(stop.status(), 2);
  EXPECT_EQ(stop.place(), "end of file 'rflow.txt' (after line 70)");
}

TEST(ReturnFlowFile, BadRecordStopsWithItsItemNumber) {
  Fixture f(8, 1, 1);
  // The amount is the seventh item. This reader does not look for a footer as the zone,
  // precipitation and fraction readers do: a line that does not parse stops it with the parse
  // error as the message.
  InputFile file =
      InputFile::from_text("rflow.txt", return_flow_records(1, 1, "1 1 1950 0 0 0 1.5x\n", 1));
  const Stop stop = stop_of([&] { return_flow_file(f, file); });
  EXPECT_EQ(stop.message(), "Bad real number in item 7 of list input");
  EXPECT_EQ(stop.place(), "line 2 of file 'rflow.txt'");
}

TEST(ReturnFlowFile, YearBeyondTheAllocatedSlotsStops) {
  Fixture f(8, 1, 1);  // rtrn has nyrs + 2 = 7 slots: 1952 is slot 7, 1953 slot 8
  InputFile fits =
      InputFile::from_text("rflow.txt", return_flow_records(1, 1, "1 1 1952 0 0 0 1\n", 1));
  return_flow_file(f, fits);
  InputFile beyond =
      InputFile::from_text("rflow.txt", return_flow_records(1, 1, "1 1 1953 0 0 0 1\n", 1));
  // The fixture has already taken the first file without a stop, so this one comes from year 1953,
  // whose slot is 1953 - 1945 = 8.
  const Stop stop = stop_of([&] { return_flow_file(f, beyond); });
  EXPECT_EQ(stop.message(), "Index '8' of dimension 3 of array 'rtrn' above upper bound of 7");
}

// --------------------------------------------------------------- fraction

TEST(FractionFile, FixedColumnsWithImpliedDecimals) {
  // The first field is not used as an index: the record beginning with 1 goes to row 3, column 4,
  // slot 1950 - 1945 = 5. A value without a decimal point gets seven decimals, so 2500000 reads as
  // 0.25, while a written point is taken as it stands.
  Fixture f(8, 3, 4);
  InputFile file =
      InputFile::from_text("fraction.txt",
                           "Fractions\n"
                           "     1    3    4 1950 0.2500000\n"
                           "     2    1    2 1950   2500000\n"
                           "     3    2    1 1944 0.3000000\n"
                           "     3    2    1 1945 0.6000000\n"
                           "     3    2    1 1946 0.9000000\n"
                           "     4    1    1 1946 0.7500000   trailing text ignored\n");
  fraction_file(f, file);
  EXPECT_EQ(f.in.ifrc(4, 3, 5), 0.25f);
  EXPECT_EQ(f.in.ifrc(2, 1, 5), 0.25f);
  // A year up to 1946 is divided by three even when it is the cell's only record: 0.75 / 3 = 0.25.
  EXPECT_EQ(f.in.ifrc(1, 1, 1), 0.25f);
  EXPECT_NEAR(f.in.ifrc(1, 2, 1), 0.6f, 1e-7);  // (0.3 + 0.6 + 0.9) / 3
  float slot = 0.0f;
  for (const float x : {0.3f, 0.6f, 0.9f})
    slot = static_cast<float>(static_cast<double>(slot) + static_cast<double>(x) / 3.0);
  EXPECT_EQ(f.in.ifrc(1, 2, 1), slot);
  EXPECT_EQ(f.console_lines.str(), " irec=           6  file fraction.txt\n");  // header not echoed
}

TEST(FractionFile, BadFieldEndsTheReadingAndIsNotCounted) {
  Fixture f;
  // "19x7" fails in the year field, before anything is stored for row 1, column 2. The failed
  // record is not counted, so irec is 1, whereas the precipitation line would show 2. The two
  // lines not read are the bad one and the footer.
  InputFile file = InputFile::from_text("fraction.txt",
                                        "h\n"
                                        "     1    1    1 1947 0.5000000\n"
                                        "     2    1    2 19x7 0.5000000\n"
                                        "end of the fractions\n");
  fraction_file(f, file);
  EXPECT_EQ(f.in.ifrc(1, 1, 2), 0.5f);
  EXPECT_EQ(f.in.ifrc(2, 1, 2), 0.0f);
  EXPECT_EQ(f.console_lines.str(), " irec=           1  file fraction.txt\n");
  EXPECT_EQ(f.notices.str(),
            "zelkrchtest1: reading of file 'fraction.txt' ended at line 3, which does not parse as "
            "a record (Bad value during integer read); lines not read: 2, none of them a readable "
            "record\n");
}

TEST(FractionFile, BlankLineStopsWithRowZero) {
  // In fixed columns a blank field reads as 0, so an empty line is a record with row 0 and not a
  // line to skip, as it is in the zone file. Both texts must stop, whether a good record or the
  // end of the file comes next.
  for (const char* text : {"h\n     1    1    1 1947 0.5000000\n\n     1    1    1 1948 0.5\n",
                           "h\n     1    1    1 1947 0.5000000\n\n"}) {
    Fixture f;
    InputFile file = InputFile::from_text("fraction.txt", text);
    const Stop stop = stop_of([&] { fraction_file(f, file); });
    EXPECT_EQ(stop.message(), "Index '0' of dimension 2 of array 'ifrc' below lower bound of 1");
    EXPECT_EQ(stop.status(), 2);
    EXPECT_EQ(stop.place(), "line 3 of file 'fraction.txt'");
  }
}

// ---------------------------------------------------- land surface, active

TEST(LandSurfaceFile, ReadsExactlyOneRecordPerCell) {
  Fixture f(8, 1, 2);
  // With 1 row and 2 columns the reader takes two records and leaves the last line alone. If it
  // read on to the end, surf(1, 1) would become 777 instead of -32.5.
  InputFile file = InputFile::from_text("surface.txt",
                                        "h\n"
                                        "1 2 1234.5\n"
                                        "1 1 -3.25e1\n"
                                        "1 1 777.0\n");  // beyond nrow x ncol: not read
  land_surface_file(f, file);
  EXPECT_EQ(f.water.surf(2, 1), 1234.5f);
  EXPECT_EQ(f.water.surf(1, 1), -32.5f);
  EXPECT_EQ(f.console_lines.str(), "");
}

TEST(LandSurfaceFile, MissingRecordStopsWithEndOfFile) {
  Fixture f(8, 1, 2);
  // The grid has two cells and the file one record. The reader stops and does not leave the second
  // cell at its starting value.
  InputFile file = InputFile::from_text("surface.txt", "h\n1 1 5.0\n");
  const Stop stop = stop_of([&] { land_surface_file(f, file); });
  EXPECT_EQ(stop.message(), "End of file");
  EXPECT_EQ(stop.place(), "end of file 'surface.txt' (after line 2)");
}

TEST(ActiveCellsFile, IntegerFlagsAndBadFlagStops) {
  Fixture f(8, 1, 2);
  // Flags keep their number and sign and are not reduced to 0 and 1. A semicolon separates items
  // just as a blank does.
  InputFile file = InputFile::from_text("active.txt", "h\n1 1 -1\n1;2;2\n");
  active_cells_file(f, file);
  EXPECT_EQ(f.water.iac(1, 1), -1);
  EXPECT_EQ(f.water.iac(2, 1), 2);

  // A flag must be written as an integer; 1.0 fails although its value is whole.
  InputFile bad = InputFile::from_text("active.txt", "h\n1 1 1\n1 2 1.0\n");
  const Stop stop = stop_of([&] { active_cells_file(f, bad); });
  EXPECT_EQ(stop.message(), "Bad integer for item 3 in list input");
  EXPECT_EQ(stop.place(), "line 3 of file 'active.txt'");
}

TEST(ActiveCellsFile, RecordOutsideTheGridStops) {
  Fixture f(8, 1, 2);
  InputFile file = InputFile::from_text("active.txt", "h\n1 0 1\n");
  const Stop stop = stop_of([&] { active_cells_file(f, file); });
  // The column is the first index, so column 0 is reported for dimension 1.
  EXPECT_EQ(stop.message(), "Index '0' of dimension 1 of array 'iac' below lower bound of 1");
  EXPECT_EQ(stop.place(), "line 2 of file 'active.txt'");
}

// ----------------------------------------------- values that are not finite

TEST(NonFiniteValues, StopAtTheirLineNamingTheValue) {
  struct Case {
    std::string name;
    Reader reader;
    std::string file;
    std::string text;
    std::string message;
    long line;
  };
  // One cell: 70 return-flow records, the second one damaged.
  const auto return_flow = [](const std::string& amount) {
    return return_flow_records(1, 1, "1 1 1944 0 0 0 1.0\n1 1 1950 0 0 0 " + amount + "\n", 2);
  };
  // The land-surface texts hold fewer records than their grid has cells, so the stop for the value
  // has to come before the one for the end of the file. In the fraction texts the value is padded
  // to its ten columns.
  const std::vector<Case> cases = {
      {"return flow Infinity", return_flow_file, "rflow.txt", return_flow("Infinity"),
       "Return flow of row 1, column 1, year 1950 is infinite", 3},
      {"return flow beyond the largest real", return_flow_file, "rflow.txt", return_flow("-1e39"),
       "Return flow of row 1, column 1, year 1950 is infinite", 3},
      {"return flow NaN", return_flow_file, "rflow.txt", return_flow("NaN"),
       "Return flow of row 1, column 1, year 1950 is not a number", 3},
      {"fraction Infinity", fraction_file, "fraction.txt",
       "h\n     1    1    1 1947 0.5000000\n     2    1    2 1946  Infinity\n",
       "Irrigation fraction of row 1, column 2, year 1946 is infinite", 3},
      {"fraction NaN", fraction_file, "fraction.txt", "h\n     2    1    2 1950      -nan\n",
       "Irrigation fraction of row 1, column 2, year 1950 "
       "is not a number",
       2},
      {"land surface Infinity", land_surface_file, "surface.txt", "h\n1 1 1.0\n1 2 1.0\n1 3 -inf\n",
       "Land-surface elevation of row 1, column 3 is infinite", 4},
      {"land surface NaN", land_surface_file, "surface.txt", "h\n2 1 NaN\n",
       "Land-surface elevation of row 2, column 1 is not a number", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The return-flow text holds 70 records for a single cell and needs a grid of one; the other
    // texts name rows up to 2 and columns up to 3.
    Fixture f(8, c.file == "rflow.txt" ? 1 : 2, c.file == "rflow.txt" ? 1 : 3);
    InputFile file = InputFile::from_text(c.file, c.text);
    const Stop stop = stop_of([&] { c.reader(f, file); });
    EXPECT_EQ(stop.message(), c.message);
    EXPECT_EQ(stop.place(), "line " + std::to_string(c.line) + " of file '" + c.file + "'");
    EXPECT_EQ(stop.status(), 2);
  }
}

TEST(NonFiniteValues, TheLargestFiniteValuesRead) {
  Fixture f(8, 1, 1);
  InputFile rflow = InputFile::from_text(
      "rflow.txt", return_flow_records(1, 1, "1 1 1950 0 0 0 3.4028235e38\n", 1));
  return_flow_file(f, rflow);
  EXPECT_EQ(f.in.rtrn(1, 1, 5), static_cast<float>(double{3.4028235e38f} * double{3.4246575e-05f}));
  // The value fills its ten columns and touches the year, so only the column positions separate
  // 1950 from -3.4028e38.
  InputFile fraction = InputFile::from_text("fraction.txt", "h\n     1    1    1 1950-3.4028e38\n");
  fraction_file(f, fraction);
  EXPECT_EQ(f.in.ifrc(1, 1, 5), -3.4028e38f);
  InputFile surface = InputFile::from_text("surface.txt", "h\n1 1 -3.4028235e38\n");
  land_surface_file(f, surface);
  EXPECT_EQ(f.water.surf(1, 1), -3.4028235e38f);
}

TEST(YearSlot, EarlyYearsShareSlotOne) {
  EXPECT_EQ(year_slot(1900), 1);
  EXPECT_EQ(year_slot(1946), 1);
  EXPECT_EQ(year_slot(1947), 2);
  EXPECT_EQ(year_slot(2013), 68);
  // This is the smallest int, written as a difference because 2147483648 does not fit an int.
  // Subtracting 1945 from it would overflow, so early years have to be caught before any
  // subtraction.
  EXPECT_EQ(year_slot(-2147483647 - 1), 1);
}

}  // namespace
}  // namespace zelkrchtest1
