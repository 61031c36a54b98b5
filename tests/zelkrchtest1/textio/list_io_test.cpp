// Free-format console lines and free-format reads, and the failure messages.
#include "zelkrchtest1/textio/list_io.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zelkrchtest1::textio {
namespace {

// Spells out long runs of blanks as counts, so that expected lines show their field widths.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// ---- Free-format write ------------------------------------------------------

TEST(ListWrite, TextAndIntegerLine) {
  // The line opens with one blank. An integer takes 11 characters with a blank before it, so "10"
  // follows the text after 10 blanks, and "134" after 9.
  EXPECT_EQ(list_write({std::string_view(" ntrs="), std::int32_t{10}}),
            "  ntrs=" + blanks(10) + "10");
  // A text after a number is also set off by one blank, on top of the blank the text itself begins
  // with.
  EXPECT_EQ(list_write({std::string_view(" ntrs="), std::int32_t{134}, std::string_view(" nyrs="),
                        std::int32_t{68}, std::string_view(" nyrs2="), std::int32_t{70}}),
            "  ntrs=" + blanks(9) + "134  nyrs=" + blanks(10) + "68  nyrs2=" + blanks(10) + "70");
}

TEST(ListWrite, IntegersTakeElevenCharacters) {
  EXPECT_EQ(list_write({std::int32_t{-5}, std::int32_t{0}}), blanks(10) + "-5" + blanks(11) + "0");
  // The smallest integer fills all 11 characters, leaving just the blank that opens the line.
  EXPECT_EQ(list_write({std::numeric_limits<std::int32_t>::min()}), " -2147483648");
}

TEST(ListWrite, RealsInSixteenCharacters) {
  // The field is the 16 characters of the value alone; the blank that opens the line is added in
  // the comparison.
  struct Case {
    float value;
    std::string field;
  };
  // Nine significant digits are shown. From 0.1 up to just below 10^9 the form is fixed, with four
  // blanks where an exponent would stand; outside that range the exponent takes their place. Zero
  // has the fixed form with 8 decimals, and infinity and NaN are set to the right.
  const Case cases[] = {
      {1.0f, "  1.00000000    "},
      {0.1f, " 0.100000001    "},  // the digits of the 4-byte value
      {0.5f, " 0.500000000    "},
      {0.0f, "  0.00000000    "},
      {-1.5f, " -1.50000000    "},
      {123456.789f, "  123456.789    "},   // 123456.7890625
      {999999936.0f, "  999999936.    "},  // the float below 10^9: still fixed
      {0.001f, "  1.00000005E-03"},
      {-0.001f, " -1.00000005E-03"},
      {std::nextafter(0.1f, 0.0f), "  9.99999940E-02"},  // below 0.1: exponent form
      {1.0e9f, "  1.00000000E+09"},
      {std::numeric_limits<float>::max(), "  3.40282347E+38"},
      {std::numeric_limits<float>::denorm_min(), "  1.40129846E-45"},
      {std::numeric_limits<float>::infinity(), "        Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "             NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_write({c.value}), " " + c.field) << c.value;
  }
}

TEST(ListWrite, TextItemsFollowEachOtherDirectly) {
  // No blank goes between two texts: the one before "z.txt" belongs to the first text.
  EXPECT_EQ(list_write({std::string_view(" Open recharge zone file "), std::string_view("z.txt")}),
            "  Open recharge zone file z.txt");
  EXPECT_EQ(list_write({std::string_view("irec="), std::int32_t{3}, std::string_view(" file "),
                        std::string_view("f.txt")}),
            " irec=" + blanks(11) + "3  file f.txt");
  // A 16-character text between integers keeps all its blanks.
  EXPECT_EQ(list_write({std::int32_t{7}, std::string_view("  sixteen chars "), std::int32_t{8}}),
            blanks(11) + "7   sixteen chars " + blanks(11) + "8");
  // The six blanks before "dfst=" are the four that close the real field, one separator and the
  // one that begins the text.
  EXPECT_EQ(list_write({std::string_view("vlct="), 2.5f, std::string_view(" dfst="), 0.25f}),
            " vlct=   2.50000000      dfst=  0.250000000    ");
  // Without items only the opening blank is left.
  EXPECT_EQ(list_write(std::vector<Item>{}), " ");
}

// ---- Free-format read -------------------------------------------------------

struct Ints {
  // Values and statuses run in parallel, one of each per item.
  std::vector<std::int32_t> values;
  std::vector<ReadStatus> status;
};

// Reads n integers (preset to -1) in one statement.
Ints read_ints(LineReader& in, int n) {
  Ints r{std::vector<std::int32_t>(static_cast<std::size_t>(n), -1), {}};
  // The destructor runs on return and drops the rest of the last line read, so two calls on the
  // same reader start on different lines.
  ListRead read(in);
  // Reading goes on after a failure, which lets the tests check that later items repeat it.
  for (auto& v : r.values) r.status.push_back(read.read(v));
  return r;
}

// Lets a braced list stand in EXPECT_EQ. Without the parentheses of a call, its commas would split
// the macro arguments.
std::vector<std::int32_t> ints(std::initializer_list<std::int32_t> v) { return v; }

TEST(ListRead, SeparatorsBlanksTabsCommasSemicolons) {
  // Blanks and tabs around a comma or semicolon belong to that one separator, so there is no null
  // value between 7 and 8.
  LineReader in = LineReader::from_text("1 2\t3, 4 ;5,6;7\t,\t8\n");
  const Ints r = read_ints(in, 8);
  EXPECT_EQ(r.values, ints({1, 2, 3, 4, 5, 6, 7, 8}));
  for (const ReadStatus& s : r.status) EXPECT_TRUE(s.ok());
}

TEST(ListRead, ContinuesOnLaterLinesAndDiscardsTheRestOfTheLastOne) {
  // The empty line and the line of blanks are passed over while the second value is sought. After
  // the third value, 99 and 100 are dropped with the rest of their line.
  LineReader in = LineReader::from_text("1\n\n   \n2, 3 99 100\r\n7 8\n");
  EXPECT_EQ(read_ints(in, 3).values, ints({1, 2, 3}));
  EXPECT_EQ(read_ints(in, 1).values, ints({7}));  // the next read starts on a new line
  const Ints at_end = read_ints(in, 1);
  EXPECT_EQ(at_end.status[0].error, ReadError::end_of_file);
}

TEST(ListRead, OneIntegerFromALineOfTwoTakesTheFirst) {
  LineReader in = LineReader::from_text("11 22\n33 44\n");
  EXPECT_EQ(read_ints(in, 1).values, ints({11}));
  EXPECT_EQ(read_ints(in, 1).values, ints({33}));
}

TEST(ListRead, NullValuesLeaveTargetsUnchanged) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
  };
  // In "1,2,,\n" the third item lies between the two last commas: it is null and succeeds, with no
  // search for a further line. A null value reports success, so only the preset -1 shows it.
  const Case cases[] = {
      {"1,,3\n", {1, -1, 3}},   {"1, ,3\n", {1, -1, 3}},
      {",5,6\n", {-1, 5, 6}},    // a leading comma is a null value
      {"1,\n,3\n", {1, -1, 3}},  // the comma ending a line, another starting the next
      {"1\n,3,4\n", {1, 3, 4}},  // a line end then a comma form one separator
      {"1,2,,\n", {1, 2, -1}},  {"1 , , 3\n", {1, -1, 3}},
  };
  for (const Case& c : cases) {
    LineReader in = LineReader::from_text(c.text);
    const Ints r = read_ints(in, 3);
    EXPECT_EQ(r.values, c.values) << c.text;
    for (const ReadStatus& s : r.status) EXPECT_TRUE(s.ok()) << c.text;
  }
}

TEST(ListRead, ACommaOpeningALaterLineIsASeparator) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
  };
  // In "5\n, ,6\n" the comma that opens the second line only separates, and the next comma then
  // closes a null value: 5, -1, 6. In "5,\n,6,7\n" the separator was already seen on the first
  // line, so the second comma gives the null value and 7 is left unread.
  const Case cases[] = {
      {"5\n,6,7\n", {5, 6, 7}},    {"\n,6,7,8\n", {6, 7, 8}},  // also after a blank first line
      {"5\n,\n,6 7\n", {5, 6, 7}},  // and again while nothing followed it
      {"5,\n,6,7\n", {5, -1, 6}},   // but a comma ending the line was the separator
      {"5\n, ,6\n", {5, -1, 6}},   {",5\n6\n", {-1, 5, 6}},  // on the first line it is a null value
  };
  for (const Case& c : cases) {
    LineReader in = LineReader::from_text(c.text);
    const Ints r = read_ints(in, 3);
    EXPECT_EQ(r.values, c.values) << c.text;
    for (const ReadStatus& s : r.status) EXPECT_TRUE(s.ok()) << c.text;
  }
}

TEST(ListRead, RepeatCounts) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
  };
  // In "1*4 2*\n9\n" the first item is 4, the next two are null and keep -1, and the fourth comes
  // from the next line. In "9*1" four copies are used and five are dropped.
  const Case cases[] = {
      {"3*7 8\n", {7, 7, 7, 8}},
      {"2* 5 6\n", {-1, -1, 5, 6}},  // r* followed by a blank: r null
                                     // values
      {"2*,5 6\n", {-1, -1, 5, 6}},
      {"1*4 2*\n9\n", {4, -1, -1, 9}},
      {"4*-2\n", {-2, -2, -2, -2}},
      {"9*1\n", {1, 1, 1, 1}},  // copies beyond the statement are dropped
  };
  for (const Case& c : cases) {
    LineReader in = LineReader::from_text(c.text);
    const Ints r = read_ints(in, 4);
    EXPECT_EQ(r.values, c.values) << c.text;
    for (const ReadStatus& s : r.status) EXPECT_TRUE(s.ok()) << c.text;
  }
}

TEST(ListRead, SlashEndsTheRead) {
  // Items after the slash succeed and keep their preset. The 3 behind it is dropped with its line,
  // so the next read finds 4.
  LineReader in = LineReader::from_text("1 2 / 3\n4\n");
  const Ints r = read_ints(in, 4);
  EXPECT_EQ(r.values, ints({1, 2, -1, -1}));
  for (const ReadStatus& s : r.status) EXPECT_TRUE(s.ok());
  EXPECT_EQ(read_ints(in, 1).values, ints({4}));

  // A slash directly after a digit ends the value as well as the read.
  LineReader tight = LineReader::from_text("5/\n6\n");
  EXPECT_EQ(read_ints(tight, 2).values, ints({5, -1}));
  EXPECT_EQ(read_ints(tight, 1).values, ints({6}));
}

TEST(ListRead, RealForms) {
  // A sign alone can introduce the exponent, so 1.5-3 is 0.0015, and D and Q work like E. A value
  // too large for 4 bytes, such as 1e50, becomes infinity and not a failure.
  LineReader in = LineReader::from_text("1.5-3 2d2 .5, 7 -Inf 3.0E+1 1e50 -0.25Q0\n");
  std::vector<float> v(8, -1.0f);
  {
    ListRead read(in);
    for (float& x : v) ASSERT_TRUE(read.read(x).ok());
  }
  const float infinity = std::numeric_limits<float>::infinity();
  const std::vector<float> expected = {0.0015f,   200.0f, 0.5f,     7.0f,
                                       -infinity, 30.0f,  infinity, -0.25f};
  EXPECT_EQ(v, expected);  // an integer form reads as written: no implied decimals
}

TEST(ListRead, LongMantissasWithExponentsOfEveryForm) {
  // 10^200000 x 10^-200000 is 1 whatever letter (or a sign alone)
  // introduces the exponent; so is 10^-200001 x 10^200001. Exponents far
  // beyond the 4-byte range still give infinity and zero.
  const std::string big = "1" + std::string(200000, '0');
  // Has 200000 zeros after the point and then a 1, which makes it 10^-200001.
  const std::string small = "0." + std::string(200000, '0') + "1";
  struct Case {
    std::string text;
    float value;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {big + "e-200000", 1.0f}, {big + "d-200000", 1.0f},    {big + "Q-200000", 1.0f},
      {big + "-200000", 1.0f},  {small + "D200001", 1.0f},   {small + "+200001", 1.0f},
      {big + "d-200001", 0.1f}, {"1d99999999999", infinity}, {"-1q99999999999", -infinity},
      {"1d-99999999999", 0.0f}, {"5+999999", infinity},      {"5-999999", 0.0f},
  };
  for (const Case& c : cases) {
    // Only the last 12 characters go into failure messages, as some texts exceed 200000. The
    // length check keeps the unsigned subtraction from wrapping for short ones.
    const std::string tail = c.text.substr(c.text.size() > 12 ? c.text.size() - 12 : 0);
    LineReader in = LineReader::from_text(c.text + "\n");
    ListRead read(in);
    float value = -1.0f;
    ASSERT_TRUE(read.read(value).ok()) << tail;
    EXPECT_EQ(value, c.value) << tail;
  }
}

// Plain decimals are handed to std::from_chars as they stand, while a
// leading plus sign takes the general path: both must give the same float,
// and a minus sign its negation, bit for bit.
ReadStatus read_one(const std::string& text, float& value) {
  // Each token gets its own reader and statement, so a failure cannot carry over to the next
  // token.
  LineReader in = LineReader::from_text(text + "\n");
  ListRead read(in);
  return read.read(value);
}

TEST(ListRead, PlainDecimalsReadAsWithAPlusSign) {
  // Includes the edges of the 4-byte range. 7e-46 lies just below half of the smallest positive
  // value, about 1.4e-45, and 16777217 lies midway between two neighbouring floats, so both depend
  // on exact rounding.
  std::vector<std::string> tokens = {
      "0",      "0.0",     "5.",         ".5",
      "1e5",    "1E+05",   "1.5e-3",     "3.4028235e38",
      "3.5e38", "1e-38",   "1.4e-45",    "7e-46",
      "1e-50",  "1e999",   "0000.00012", "123456789012345678901234567890",
      "0.1",    "16777217"};
  std::mt19937 random(77);
  for (int n = 0; n < 3000; ++n) {
    std::string token;
    const int digits = 1 + static_cast<int>(random() % 25);
    // A point equal to the digit count is not reached in the loop, which gives a token without a
    // point. 0 puts it in front of all digits.
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 != 0) {
      token += 'e';
      // Exponents run from -55 to 44, so with up to 25 digits some values overflow and some vanish
      // to zero.
      token += std::to_string(static_cast<int>(random() % 100) - 55);
    }
    tokens.push_back(token);
  }
  for (const std::string& token : tokens) {
    float plain = -7.0f, plus = -7.0f, minus = -7.0f;
    // (Signs prepended with append: GCC 12 warns falsely on "+" + token.)
    const ReadStatus plus_status = read_one(std::string(1, '+').append(token), plus);
    ASSERT_EQ(read_one(token, plain).error, plus_status.error) << token;
    ASSERT_EQ(read_one(std::string(1, '-').append(token), minus).error, plus_status.error) << token;
    // A failed read stores no value, so there is nothing to compare beyond the error.
    if (!plus_status.ok()) continue;
    // Comparing bits also catches a wrong sign on zero, which == would accept.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(plain), std::bit_cast<std::uint32_t>(plus)) << token;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(minus), std::bit_cast<std::uint32_t>(-plus)) << token;
  }
}

TEST(ListRead, IntegerSignsRangeAndBadCharacters) {
  struct Case {
    std::string text;
    ReadError error;
    std::int32_t value;
  };
  // Range is judged by value and not by length: 21 digits that spell 42 are accepted. A stray
  // character outranks overflow, so "99999999999a" is a bad integer although its digits are
  // already too large.
  const Case cases[] = {
      {"2147483647", ReadError::none, 2147483647},
      {"+2147483647", ReadError::none, 2147483647},
      {"-2147483648", ReadError::none, std::numeric_limits<std::int32_t>::min()},
      {"000000000000000000042", ReadError::none, 42},
      {"-0", ReadError::none, 0},
      {"2147483648", ReadError::list_integer_overflow, -7},
      {"-2147483649", ReadError::list_integer_overflow, -7},
      {"99999999999999999999", ReadError::list_integer_overflow, -7},
      {"99999999999a", ReadError::bad_list_integer, -7},
      {"+-5", ReadError::bad_list_integer, -7},
      {"-+5", ReadError::bad_list_integer, -7},
      {"+", ReadError::bad_list_integer, -7},
      {"-", ReadError::bad_list_integer, -7},
      {"12a", ReadError::bad_list_integer, -7},
      {"1.0", ReadError::bad_list_integer, -7},
  };
  for (const Case& c : cases) {
    LineReader in = LineReader::from_text(c.text + "\n");
    ListRead read(in);
    // The preset -7 is expected again for every failing text: a failed read leaves its target
    // alone.
    std::int32_t value = -7;
    EXPECT_EQ(read.read(value).error, c.error) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ListRead, ItemByItemChoosesTheTargetFromEarlierValues) {
  LineReader in = LineReader::from_text("header\n 2 1 7.5\n 1 2 -3.25\n");
  std::string_view header;
  // Lines taken directly and list-directed reads share one position, so the first ListRead starts
  // right after the header.
  ASSERT_TRUE(in.next_line(header));
  float grid[2][2] = {{0, 0}, {0, 0}};
  for (int record = 0; record < 2; ++record) {
    // A new ListRead per record is what moves on to the next line, as its destructor finishes the
    // current one.
    ListRead read(in);
    std::int32_t row = 0, column = 0;
    ASSERT_TRUE(read.read(row).ok());
    ASSERT_TRUE(read.read(column).ok());
    // Row and column were stored by the two reads before, so they can select the target. They
    // count from 1 in the text: "2 1 7.5" goes to grid[1][0].
    ASSERT_TRUE(read.read(grid[row - 1][column - 1]).ok());
  }
  EXPECT_EQ(grid[1][0], 7.5f);
  EXPECT_EQ(grid[0][1], -3.25f);
  EXPECT_EQ(grid[0][0], 0.0f);
}

TEST(ListRead, FailuresNameTheItemAndStick) {
  struct Case {
    const char* text;
    ReadError error;
    // Counted from 1 over the items of the statement, not over the tokens of the text. For "2*\n"
    // the two null values satisfy items 1 and 2, so the end of file is met at item 3.
    int item;
    std::vector<std::int32_t> values;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"1 x 3\n", ReadError::bad_list_integer, 2, {1, -1, -1}, "Bad integer for item 2 in list input"},
      {"1.5\n", ReadError::bad_list_integer, 1, {-1, -1, -1}, "Bad integer for item 1 in list input"},
      {"1 2 3e2\n", ReadError::bad_list_integer, 3, {1, 2, -1}, "Bad integer for item 3 in list input"},
      {"- 1\n", ReadError::bad_list_integer, 1, {-1, -1, -1}, "Bad integer for item 1 in list input"},
      {"0*5\n", ReadError::zero_repeat_count, 1, {-1, -1, -1}, "Zero repeat count in item 1 of list input"},
      {"1 99999999999*5\n", ReadError::bad_repeat_count, 2, {1, -1, -1}, "Bad repeat count in item 2 of list input"},
      // Only digits before the star make a repeat count; anything else is a
      // bad value of the item's type.
      {"4 x*5\n", ReadError::bad_list_integer, 2, {4, -1, -1}, "Bad integer for item 2 in list input"},
      {"-2*5\n", ReadError::bad_list_integer, 1, {-1, -1, -1}, "Bad integer for item 1 in list input"},
      {"*5\n", ReadError::bad_list_integer, 1, {-1, -1, -1}, "Bad integer for item 1 in list input"},
      {"2*x\n", ReadError::bad_list_integer, 1, {-1, -1, -1}, "Bad integer for item 1 in list input"},
      {"1 2147483648\n", ReadError::list_integer_overflow, 2, {1, -1, -1}, "Integer overflow while reading item 2"},
      {"-2147483649\n", ReadError::list_integer_overflow, 1, {-1, -1, -1}, "Integer overflow while reading item 1"},
      {"1 2\n", ReadError::end_of_file, 3, {1, 2, -1}, "End of file"},
      {"", ReadError::end_of_file, 1, {-1, -1, -1}, "End of file"},
      {"\n\n", ReadError::end_of_file, 1, {-1, -1, -1}, "End of file"},
      {"2*\n", ReadError::end_of_file, 3, {-1, -1, -1}, "End of file"},
  };
  // clang-format on
  for (const Case& c : cases) {
    LineReader in = LineReader::from_text(c.text);
    // Three items are read in every case, so failures at item 1 or 2 leave later calls to check.
    const Ints r = read_ints(in, 3);
    EXPECT_EQ(r.values, c.values) << c.text;
    const ReadStatus& first_failure = r.status[static_cast<std::size_t>(c.item - 1)];
    EXPECT_EQ(first_failure.error, c.error) << c.text;
    EXPECT_EQ(first_failure.item, c.item) << c.text;
    EXPECT_EQ(first_failure.message(), c.message) << c.text;
    // Starting at c.item skips the failing entry itself, whose index is c.item - 1.
    for (std::size_t i = static_cast<std::size_t>(c.item); i < r.status.size(); ++i) {
      EXPECT_EQ(r.status[i].error, c.error) << c.text;  // later calls repeat it
      EXPECT_EQ(r.status[i].item, c.item) << c.text;
    }
  }
}

TEST(ListRead, BadRealNumber) {
  // Integers and reals share one item count within a statement, so the bad real after two integers
  // is item 3.
  LineReader in = LineReader::from_text("1 2 abc\nnext 5\n");
  std::int32_t row = -1, column = -1;
  float value = -1.0f;
  ListRead read(in);
  ASSERT_TRUE(read.read(row).ok());
  ASSERT_TRUE(read.read(column).ok());
  const ReadStatus status = read.read(value);
  EXPECT_EQ(status.error, ReadError::bad_list_real);
  EXPECT_EQ(status.message(), "Bad real number in item 3 of list input");
  EXPECT_EQ(value, -1.0f);
  // Each text begins like a number or infinity but breaks off or goes on wrongly: no digits after
  // the exponent letter or sign, a second point, no digits at all, or an incomplete word. The
  // valid part in front must not be stored.
  for (const char* bad : {"1.5e", "1..5", "-", "+", ".", "5e+", "Infinit", "2.5."}) {
    LineReader bad_in = LineReader::from_text(std::string(bad) + "\n");
    float x = -1.0f;
    ListRead bad_read(bad_in);
    EXPECT_EQ(bad_read.read(x).error, ReadError::bad_list_real) << bad;
    EXPECT_EQ(x, -1.0f) << bad;
  }
}

TEST(ListRead, FinishAndDestructorDiscardTheRestOfTheLine) {
  LineReader in = LineReader::from_text("1 2 3\n4 5\n6\n");
  std::int32_t a = 0, b = 0;
  {
    ListRead read(in);
    ASSERT_TRUE(read.read(a).ok());
    // Drops "2 3" at once instead of at the end of the block. The read after it reports success
    // without touching b.
    read.finish();
    EXPECT_TRUE(read.read(b).ok());  // nothing more is read after finish
    EXPECT_EQ(b, 0);
  }
  // Finding 4 and 5 here shows that the destructor does not discard a second line after finish()
  // has already ended the statement.
  EXPECT_EQ(read_ints(in, 2).values, ints({4, 5}));
  EXPECT_EQ(read_ints(in, 1).values, ints({6}));
}

TEST(ListRead, AReadWithoutItemsConsumesOneLine) {
  // The statement below has no items, yet its destructor still takes the line "skipped".
  LineReader in = LineReader::from_text("skipped\n8\n");
  { ListRead nothing(in); }
  EXPECT_EQ(read_ints(in, 1).values, ints({8}));
}

TEST(ListRead, ControlFileEntryWithComment) {
  // Text behind the requested items is not examined, so a remark after the values causes no
  // failure. The third real is written as 2, which reads as 2.0.
  LineReader in =
      LineReader::from_text("  134     ntrs: last stress period\r\n0.5 1.2 2  zone 1\r\n");
  EXPECT_EQ(read_ints(in, 1).values, ints({134}));
  float threshold = 0, coefficient = 0, exponent = 0;
  ListRead read(in);
  ASSERT_TRUE(read.read(threshold).ok());
  ASSERT_TRUE(read.read(coefficient).ok());
  ASSERT_TRUE(read.read(exponent).ok());
  EXPECT_EQ(threshold, 0.5f);
  EXPECT_EQ(coefficient, 1.2f);
  EXPECT_EQ(exponent, 2.0f);
}

TEST(ListRead, ArbitraryTextGivesValuesOrOneStickyFailure) {
  // Random lines over the characters that matter to the reader: every read
  // either succeeds or fails at one item, and all later items report that
  // same failure and keep their targets.
  const std::string alphabet = "0123456789 ,;/*.+-eEdDx\t";
  std::mt19937 random(5);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    // Zero lines give empty text, whose first item must fail with end of file.
    const int lines = static_cast<int>(random() % 4);
    for (int l = 0; l < lines; ++l) {
      const int length = static_cast<int>(random() % 20);
      for (int k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
      text.push_back('\n');
    }
    LineReader in = LineReader::from_text(text);
    ListRead read(in);
    std::int32_t ints[3] = {-7, -7, -7};
    float reals[3] = {-7.0f, -7.0f, -7.0f};
    ReadStatus first;
    for (int k = 0; k < 6; ++k) {
      // Integer and real items alternate, so k / 2 indexes both arrays and item k + 1 belongs to
      // round k.
      const ReadStatus s = k % 2 == 0 ? read.read(ints[k / 2]) : read.read(reals[k / 2]);
      if (first.ok() && !s.ok()) {
        first = s;
        EXPECT_EQ(s.item, k + 1) << testing::PrintToString(text);
        // A failure must come with a text to show to the user.
        EXPECT_FALSE(s.message().empty());
      } else if (!first.ok()) {
        EXPECT_EQ(s.error, first.error) << testing::PrintToString(text);
        EXPECT_EQ(s.item, first.item) << testing::PrintToString(text);
        if (k % 2 == 0) {
          EXPECT_EQ(ints[k / 2], -7);
        } else {
          EXPECT_EQ(reals[k / 2], -7.0f);
        }
      }
    }
  }
}

// ---- Messages ---------------------------------------------------------------

TEST(ReadStatusMessage, EveryText) {
  struct Case {
    ReadError error;
    int item;
    const char* text;
  };
  // The item number enters only the messages of the list reads. End of file and the fixed-field
  // messages leave it out, as the entry with item 4 shows.
  const Case cases[] = {
      {ReadError::none, 0, ""},
      {ReadError::end_of_file, 4, "End of file"},
      {ReadError::bad_integer_field, 2, "Bad value during integer read"},
      {ReadError::integer_field_overflow, 1, "Value overflowed during integer read"},
      {ReadError::bad_real_field, 5, "Bad value during floating point read"},
      {ReadError::bad_list_integer, 12, "Bad integer for item 12 in list input"},
      {ReadError::bad_list_real, 7, "Bad real number in item 7 of list input"},
      {ReadError::bad_repeat_count, 3, "Bad repeat count in item 3 of list input"},
      {ReadError::zero_repeat_count, 1, "Zero repeat count in item 1 of list input"},
      {ReadError::list_integer_overflow, 6, "Integer overflow while reading item 6"},
  };
  for (const Case& c : cases) {
    // The extra parentheses keep the comma inside the braces from splitting the macro arguments.
    EXPECT_EQ((ReadStatus{c.error, c.item}.message()), c.text);
  }
}

}  // namespace
}  // namespace zelkrchtest1::textio
