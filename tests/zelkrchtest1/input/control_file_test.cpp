// Control-file entries: numeric entries as free-format reads that start on
// a new line, continue over lines and ignore the rest of their last line;
// name entries as the first 40 characters of a line; stops at end of file
// and on bad values, naming the line and the entry.
#include "zelkrchtest1/input/control_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/stop_of.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

// Feeds control-file text from memory to the reader and checks the values, the targets left
// untouched and the stops. Entries are read in sequence: each read starts on the line after the
// last one used, so the calls must follow the order of the text. The entry label does not select
// anything; it only shows up in the place of a stop. Finiteness is a separate check, made after
// the read and before the next one, since it reports the line the latest read ended on.
ControlFile control_of(std::string text) {
  return ControlFile(InputFile::from_text("rchcontrol.txt", std::move(text)));
}

using zelk_test::stop_of;

TEST(ControlFile, NumericEntriesIgnoreTrailingCommentsAndContinueOverLines) {
  ControlFile control = control_of(
      "134   ntrs, the last stress period 7 8 9\n"
      "  2.0,\n"
      "\n"
      "  0.5  1.25  this comment is ignored\n"
      "-4\n");
  std::int32_t ntrs = 0;
  float a = 0, b = 0, c = 0;
  std::int32_t last = 0;
  control.read("1 (ntrs)", ntrs);
  control.read("5", a, b, c);
  control.read("13 (nramp)", last);
  EXPECT_EQ(ntrs, 134);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 0.5f);
  EXPECT_EQ(c, 1.25f);
  EXPECT_EQ(last, -4);
}

TEST(ControlFile, NullValuesAndSlashKeepTheTargets) {
  ControlFile control = control_of("1.5,,2.5\n7.0 /\n");
  // -1 does not occur in the text, so a target that still holds it was not assigned.
  float a = -1, b = -1, c = -1;
  // Nothing stands between the two commas, so the second item is null and b keeps its value, while
  // 2.5 still goes to c.
  control.read("5", a, b, c);
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, -1.0f);
  EXPECT_EQ(c, 2.5f);
  float d = -1, e = -1, g = -1;
  // The slash ends the read after one value; e and g stay as they were, and no further line is
  // fetched for them.
  control.read("5", d, e, g);
  EXPECT_EQ(d, 7.0f);
  EXPECT_EQ(e, -1.0f);
  EXPECT_EQ(g, -1.0f);
}

TEST(ControlFile, NameEntriesTakeTheFirst40CharactersWithoutTrailingBlanks) {
  // The last of the 40 characters is not a blank, so trimming cannot hide a cut at the wrong
  // place.
  const std::string forty = "a_name_of_exactly_forty_characters_.txt_";
  ASSERT_EQ(forty.size(), 40u);
  ControlFile control = control_of("zones.txt     \r\n" + forty + "and more\n" +
                                   "  lead.txt\n"
                                   "\n"
                                   "12 3 name as a number line\n");
  // Both the blanks and the carriage return before the line feed are dropped.
  EXPECT_EQ(control.read_name("6"), "zones.txt");
  EXPECT_EQ(control.read_name("7"), forty);
  // Leading blanks belong to the name; only trailing ones are removed.
  EXPECT_EQ(control.read_name("8"), "  lead.txt");
  // A blank line counts as an entry with an empty name, whereas a numeric read would skip it and
  // go on.
  EXPECT_EQ(control.read_name("9"), "");
  EXPECT_EQ(control.read_name("10"), "12 3 name as a number line");
}

TEST(ControlFile, EndOfFileStopsNamingTheEntry) {
  ControlFile control = control_of("134\n10\n");
  std::int32_t v = 0;
  control.read("1 (ntrs)", v);
  control.read("2 (nrow)", v);
  const Stop stop = stop_of([&] { control.read("3 (ncol)", v); });
  EXPECT_EQ(stop.message(), "End of file");
  EXPECT_EQ(stop.status(), 2);
  EXPECT_EQ(stop.place(), "end of file 'rchcontrol.txt' (after line 2), control entry 3 (ncol)");
  // The failed read leaves the target with the 10 of the entry before.
  EXPECT_EQ(v, 10);

  // Once the text is used up, a name entry stops as well and does not return an empty name.
  const Stop name_stop = stop_of([&] { control.read_name("6 (recharge zone file name)"); });
  EXPECT_EQ(name_stop.message(), "End of file");
}

TEST(ControlFile, BadValuesStopWithTheirItemNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  // In turn: a digit followed by a letter, a value above the 32-bit limit of 2147483647, and a
  // real number, which is refused and not cut to 1.
  const Case cases[] = {
      {"12x\n", "Bad integer for item 1 in list input"},
      {"3000000000\n", "Integer overflow while reading item 1"},
      {"1.5\n", "Bad integer for item 1 in list input"},
  };
  for (const Case& c : cases) {
    ControlFile control = control_of(c.text);
    std::int32_t v = 0;
    const Stop stop = stop_of([&] { control.read("1 (ntrs)", v); });
    EXPECT_EQ(stop.message(), c.message) << c.text;
    EXPECT_EQ(stop.place(), "line 1 of file 'rchcontrol.txt', control entry 1 (ntrs)");
  }
  ControlFile control = control_of("1.0 2.0\nabc\n");
  float a = 0, b = 0, c = 0;
  const Stop stop = stop_of([&] { control.read("5 (zone 1, season 1)", a, b, c); });
  EXPECT_EQ(stop.message(), "Bad real number in item 3 of list input");
  EXPECT_EQ(stop.place(), "line 2 of file 'rchcontrol.txt', control entry 5 (zone 1, season 1)");
}

TEST(ControlFile, AValueThatIsNotFiniteStopsAtTheLineOfItsEntry) {
  // The entry's values continue on line 2; the stop names the last line used.
  ControlFile control = control_of("2.0 1e39\n-Infinity\nNaN enhf\n1e38\n");
  float a = 0, b = 0, c = 0;
  // 1e39 is beyond the largest float, about 3.4e38, and is stored as infinity. The read accepts it
  // and -Infinity alike; only require_finite stops on them.
  control.read("5 (zone 1, season 1)", a, b, c);
  control.require_finite("5 (zone 1, season 1)", "Threshold of zone 1, season 1", a);
  Stop stop = stop_of([&] {
    control.require_finite("5 (zone 1, season 1)", "Coefficient of zone 1, season 1", b);
  });
  EXPECT_EQ(stop.message(), "Coefficient of zone 1, season 1 is infinite");
  EXPECT_EQ(stop.place(), "line 2 of file 'rchcontrol.txt', control entry 5 (zone 1, season 1)");
  EXPECT_EQ(stop.status(), 2);
  stop = stop_of(
      [&] { control.require_finite("5 (zone 1, season 1)", "Exponent of zone 1, season 1", c); });
  // Negative infinity gets the same wording as positive.
  EXPECT_EQ(stop.message(), "Exponent of zone 1, season 1 is infinite");

  float enhf = 0;
  control.read("11 (enhf)", enhf);
  stop = stop_of([&] { control.require_finite("11 (enhf)", "enhf", enhf); });
  EXPECT_EQ(stop.message(), "enhf is not a number");
  EXPECT_EQ(stop.place(), "line 3 of file 'rchcontrol.txt', control entry 11 (enhf)");

  // Reading under the same label again simply takes the next line, 1e38.
  control.read("11 (enhf)", enhf);
  control.require_finite("11 (enhf)", "enhf", enhf);  // the largest reals are finite
  EXPECT_EQ(enhf, 1e38f);
}

TEST(ControlFile, OpenNamesAMissingFile) {
  const ModelFolder folder("/nonexistent-folder-of-a-test");
  const Stop stop = stop_of([&] { (void)ControlFile::open(folder); });
  // The message gives the bare file name, without the folder.
  EXPECT_EQ(stop.message(), "File 'rchcontrol.txt' does not exist");
  EXPECT_EQ(stop.status(), 2);
}

}  // namespace
}  // namespace zelkrchtest1
