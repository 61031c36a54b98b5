// Field editing of fixed-column records: format strings, the I, F, G and A
// field writers and readers. Expected texts are worked out by hand from the
// field rules (exact decimal value of the 4-byte real, rounding ties to even).
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"

namespace zelkrchtest1::textio {
namespace {

using Kind = FieldCode::Kind;

// The buffer starts as question marks, so a position the writer skips shows up in the text
// comparison. The returned pointer must be one past the field, because that is where a caller puts
// the next field. EXPECT is used because the fatal ASSERT macros only compile in functions that
// return void.
std::string integer_field(int w, int m, std::int32_t value) {
  std::string out(static_cast<std::size_t>(w), '?');
  EXPECT_EQ(put_integer(out.data(), w, m, value), out.data() + w);
  return out;
}
std::string fixed_field(int w, int d, float value) {
  std::string out(static_cast<std::size_t>(w), '?');
  EXPECT_EQ(put_fixed(out.data(), w, d, value), out.data() + w);
  return out;
}
std::string general_field(int w, int d, float value) {
  std::string out(static_cast<std::size_t>(w), '?');
  EXPECT_EQ(put_general(out.data(), w, d, value), out.data() + w);
  return out;
}

const float largest_below_tenth = std::nextafter(0.1f, 0.0f);  // 0.0999999940395...
const float infinity = std::numeric_limits<float>::infinity();
const float not_a_number = std::numeric_limits<float>::quiet_NaN();

// ---- Format strings ---------------------------------------------------------

TEST(FormatParse, ExpandsRepeatCountsOfTheFractionRecord) {
  // A code without a digits part carries -1 in digits, so i6 can be told from a form such as i6.0.
  // The repeat count is gone after parsing: 3i5 becomes three equal codes.
  const Format format = Format::parse("(i6,3i5,f10.7)");
  const std::vector<FieldCode> expected = {{Kind::integer, 6, -1},
                                           {Kind::integer, 5, -1},
                                           {Kind::integer, 5, -1},
                                           {Kind::integer, 5, -1},
                                           {Kind::fixed, 10, 7}};
  ASSERT_EQ(format.codes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(format.codes()[i].kind, expected[i].kind) << i;
    EXPECT_EQ(format.codes()[i].width, expected[i].width) << i;
    EXPECT_EQ(format.codes()[i].digits, expected[i].digits) << i;
  }
}

TEST(FormatParse, DiagnosticsRecordHasTwentyTwoFields) {
  const Format format = Format::parse("(5i6,6g15.8,g15.8,i7,i5,g15.8,i7,i5,5g15.8)");
  // The repeats add up to 5 + 6 + 1 + 1 + 1 + 1 + 1 + 1 + 5 = 22 codes. Index 12 is the first i7,
  // after 5 integers, 6 reals and 1 real.
  ASSERT_EQ(format.codes().size(), 22u);
  int width = 0;
  for (const FieldCode& code : format.codes()) width += code.width;
  // 5 x 6 + 6 x 15 + 15 + 7 + 5 + 15 + 7 + 5 + 5 x 15 = 249 characters.
  EXPECT_EQ(width, 249);
  EXPECT_EQ(format.codes()[12].kind, Kind::integer);
  EXPECT_EQ(format.codes()[12].width, 7);
  EXPECT_EQ(format.codes()[21].kind, Kind::general);
  EXPECT_EQ(format.codes()[21].digits, 8);
}

TEST(FormatParse, UpperCaseTextSkipAndMinimumDigits) {
  // The number before X is a width and not a repeat, so 2x gives one skip code of width 2. An A
  // without a width is stored with width 0, which is free for that use because a0 is rejected as
  // malformed. The blank after the last comma must be ignored.
  const Format format = Format::parse("(I2.2,1X,A,2x,A1, 1F10.8)");
  ASSERT_EQ(format.codes().size(), 6u);
  EXPECT_EQ(format.codes()[0].kind, Kind::integer);
  EXPECT_EQ(format.codes()[0].digits, 2);
  EXPECT_EQ(format.codes()[1].kind, Kind::skip);
  EXPECT_EQ(format.codes()[1].width, 1);
  EXPECT_EQ(format.codes()[2].kind, Kind::text);
  EXPECT_EQ(format.codes()[2].width, 0);
  EXPECT_EQ(format.codes()[3].kind, Kind::skip);
  EXPECT_EQ(format.codes()[3].width, 2);
  EXPECT_EQ(format.codes()[4].width, 1);
  EXPECT_EQ(format.codes()[5].kind, Kind::fixed);
}

TEST(FormatParse, GroupsAreRepeated) {
  // The expansion is i3, i2, f4.1, i2, f4.1, so indexes 3 and 4 belong to the second copy of the
  // group.
  const Format format = Format::parse("(i3,2(i2,f4.1))");
  ASSERT_EQ(format.codes().size(), 5u);
  EXPECT_EQ(format.codes()[3].kind, Kind::integer);
  EXPECT_EQ(format.codes()[4].kind, Kind::fixed);
}

TEST(FormatParse, MalformedStringsAreRejected) {
  for (const char* bad :
       {"(i6", "(q5)", "(f10)", "(g15.0)", "(0i5)", "(i)", "(i5,)", "(a0)", "(i5)x", "(f10.)"}) {
    EXPECT_THROW(Format::parse(bad), std::invalid_argument) << bad;
  }
}

// The limits seen here are 65536 for a width, a digits part and the number of expanded codes, and
// a depth of 64 parentheses is still accepted. Nested repeats must be checked by their product: in
// 300(300i1) both counts are small, but together they ask for 90000 codes.
TEST(FormatParse, SizesBeyondTheLimitsAreRejectedNotAllocated) {
  // Each of these would expand to gigabytes of codes or of field text, or
  // recurse once per parenthesis.
  const std::string deep = std::string(100000, '(') + "i1" + std::string(100000, ')');
  for (const std::string& bad : {std::string("(2000000000i9)"), std::string("(i2000000000)"),
                                 std::string("(65537i1)"), std::string("(f10.65537)"),
                                 std::string("(300(300i1))"), std::string("(65536i1,x)"), deep}) {
    // The message is cut to 20 characters because the deeply nested string is 200002 characters
    // long.
    EXPECT_THROW(Format::parse(bad), std::invalid_argument) << bad.substr(0, 20);
  }
  // The limits themselves are accepted.
  EXPECT_EQ(Format::parse("(65536i1)").codes().size(), 65536u);
  // 256 x 256 is exactly 65536, so a nested product that meets the limit passes.
  EXPECT_EQ(Format::parse("(256(256i1))").codes().size(), 65536u);
  EXPECT_EQ(Format::parse("(i65536)").codes()[0].width, 65536);
  EXPECT_EQ(Format::parse(std::string(64, '(') + "i1" + std::string(64, ')')).codes().size(), 1u);
}

// ---- Integer output ---------------------------------------------------------

TEST(IntegerField, RightJustifiedWithMinimumDigitsAndAsterisks) {
  struct Case {
    int w, m;
    std::int32_t value;
    const char* text;
  };
  // An m of -1 asks for no minimum number of digits. The minimum counts digits only and the sign
  // comes on top: -7 with m = 3 is "-007", which fits in 4 positions but turns into asterisks in
  // 3. The most negative value needs 11 positions, and its magnitude 2147483648 does not fit in an
  // int32, so a writer cannot simply negate it in that type.
  const Case cases[] = {
      {5, -1, 123456, "*****"},
      {6, -1, -12345, "-12345"},
      {10, -1, 0, "         0"},
      {2, 2, 5, "05"},
      {3, 3, 7, "007"},
      {4, 3, -7, "-007"},
      {3, 3, -7, "***"},
      {2, 2, 123, "**"},
      {5, -1, -1, "   -1"},
      {11, -1, std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {10, -1, std::numeric_limits<std::int32_t>::min(), "**********"},
      {10, -1, std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {4, -1, 10000, "****"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integer_field(c.w, c.m, c.value), c.text) << c.value << " in I" << c.w;
  }
}

// ---- Fixed-point output -----------------------------------------------------

TEST(FixedField, RoundingLeadingZeroSignAndAsterisks) {
  struct Case {
    int w, d;
    float value;
    const char* text;
  };
  // The room before the point is w - d - 1. F10.8 leaves one position, which takes either the
  // optional zero or the minus sign, so 0.5 and -0.5 both fit. A nonzero digit can't be dropped,
  // so -1.0 needs two positions and overflows. F15.10 leaves four, enough for 9999 or -999 but not
  // for 10000 or -1000. The point is written even when d is 0. The largest real has 39 integer
  // digits, and the point and one decimal bring it to 41.
  const Case cases[] = {
      // 0.00012345f is 1.23450001e-4...: eight decimals give 0.00012345.
      {10, 8, 0.00012345f, "0.00012345"},
      {10, 8, 0.0f, "0.00000000"},
      {10, 8, 0.5f, "0.50000000"},
      {10, 8, -0.5f, "-.50000000"},  // no free position for the 0
      {10, 8, -0.000000001f, "-.00000000"},
      {10, 8, 10.0f, "**********"},
      {10, 8, -1.0f, "**********"},
      {10, 8, 9.99999905f, "9.99999905"},   // the float below 10, exactly 9.99999904632568...
      {10, 8, 9.999999995f, "**********"},  // that decimal is the float 10.0
      {15, 10, 0.0f, "   0.0000000000"},
      {15, 10, 0.1f, "   0.1000000015"},  // exact value 0.100000001490116...
      {15, 10, 9999.0f, "9999.0000000000"},
      {15, 10, 10000.0f, "***************"},
      {15, 10, -999.5f, "-999.5000000000"},
      {15, 10, -1000.0f, "***************"},
      // Exact ties go to the even digit: 1/512 = 0.001953125, 3/512 = 0.005859375.
      {10, 8, 0.001953125f, "0.00195312"},
      {10, 8, 0.005859375f, "0.00585938"},
      {10, 8, -0.001953125f, "-.00195312"},
      {5, 0, 2.5f, "   2."},
      {5, 0, 3.5f, "   4."},
      {5, 0, 0.25f, "   0."},
      {5, 1, 0.25f, "  0.2"},
      {5, 1, 0.75f, "  0.8"},
      // Negative zero keeps its sign.
      {10, 8, -0.0f, "-.00000000"},
      // The largest real written in full: its exact integer value.
      {41, 1, std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_field(c.w, c.d, c.value), c.text)
        << "F" << c.w << "." << c.d << " of " << c.value;
  }
}

// The number of decimals plays no part here. The long word needs 8 positions, or 9 with a minus
// sign. Below that the short word is used, which needs 3 or 4, and below that the field is
// asterisks. Positive infinity gets no plus sign.
TEST(FixedField, NotANumberAndInfinities) {
  EXPECT_EQ(fixed_field(10, 8, not_a_number), "       NaN");
  EXPECT_EQ(fixed_field(10, 8, infinity), "  Infinity");
  EXPECT_EQ(fixed_field(8, 1, infinity), "Infinity");
  EXPECT_EQ(fixed_field(7, 1, infinity), "    Inf");
  EXPECT_EQ(fixed_field(10, 8, -infinity), " -Infinity");
  EXPECT_EQ(fixed_field(9, 1, -infinity), "-Infinity");
  EXPECT_EQ(fixed_field(8, 1, -infinity), "    -Inf");
  EXPECT_EQ(fixed_field(3, 1, -infinity), "***");
  EXPECT_EQ(fixed_field(2, 1, not_a_number), "**");
}

// ---- General output ---------------------------------------------------------

TEST(GeneralField, FixedAndExponentFormsOfG15_8) {
  struct Case {
    float value;
    const char* text;
  };
  // For a value whose rounded form is 0.ddd x 10^k with k from 0 to 8, the text is F11.(8-k)
  // followed by four blanks where the exponent would stand. For 365, k is 3, which gives five
  // decimals: "  365.00000" and the blanks. Zero is written with seven decimals. Outside that
  // range the mantissa starts with "0.", so 0.001 shows as 0.1 x 10^-2, with an exponent one
  // higher than in scientific notation.
  const Case cases[] = {
      {0.5f, " 0.50000000    "},
      {365.0f, "  365.00000    "},
      {91.25f, "  91.250000    "},
      {12345678.0f, "  12345678.    "},
      {0.0f, "  0.0000000    "},
      {-0.0f, " -0.0000000    "},
      {-1.5f, " -1.5000000    "},
      {37.0f, "  37.000000    "},
      {-1.0f, " -1.0000000    "},
      {36500.0f, "  36500.000    "},
      {0.001f, " 0.10000000E-02"},
      {-0.001f, "-0.10000000E-02"},
      {1.0e9f, " 0.10000000E+10"},
      {1.0e-30f, " 0.10000000E-29"},
      // Switch points: below 0.0999999995 and from 10^8 - 0.5 on.
      {largest_below_tenth, " 0.99999994E-01"},
      {0.1f, " 0.10000000    "},
      {1.0e8f, " 0.10000000E+09"},
      {99999992.0f, "  99999992.    "},  // the float below 10^8
      // Exact ties to even: 1234567.25 and 1234567.75 have nine digits.
      {1234567.25f, "  1234567.2    "},
      {1234567.75f, "  1234567.8    "},
      {-1234567.25f, " -1234567.2    "},
      // Extremes of the 4-byte range.
      {std::numeric_limits<float>::max(), " 0.34028235E+39"},
      {std::numeric_limits<float>::denorm_min(), " 0.14012985E-44"},
      {-std::numeric_limits<float>::min(), "-0.11754944E-37"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(general_field(15, 8, c.value), c.text) << c.value;
  }
}

TEST(GeneralField, RoundingThatReachesTheNextPowerOfTenChangesTheForm) {
  // G10.3: the switch points are 0.0995 and 999.5.
  EXPECT_EQ(general_field(10, 3, 9.9996f), "  10.0    ");   // rounds to 10.0: k = 2
  // The form has to be chosen from the rounded digits. 0.09996 itself is below 0.1, but to three
  // digits it is 0.100, so choosing by the unrounded value would give the exponent form.
  EXPECT_EQ(general_field(10, 3, 0.09996f), " 0.100    ");  // rounds up to 0.1: fixed form
  EXPECT_EQ(general_field(10, 3, 0.0994f), " 0.994E-01");   // stays below 0.0995
  EXPECT_EQ(general_field(10, 3, 999.4f), "  999.    ");
  EXPECT_EQ(general_field(10, 3, 999.6f), " 0.100E+04");    // rounds to 1000
  EXPECT_EQ(general_field(10, 3, 0.99951f), "  1.00    ");  // k from the rounded value
}

// The exponent form needs at least a point, d digits and four characters of exponent: 1 + 8 + 4 =
// 13 for d = 8. A minus sign makes it 14, and the leading zero is written only if one more
// position is left. So 0.001 loses its zero at width 13, while -0.001 no longer fits there at all.
TEST(GeneralField, NarrowFieldsDropTheLeadingZeroThenUseAsterisks) {
  EXPECT_EQ(general_field(14, 8, -0.001f), "-.10000000E-02");
  EXPECT_EQ(general_field(13, 8, -0.001f), "*************");
  EXPECT_EQ(general_field(14, 8, 0.001f), "0.10000000E-02");
  EXPECT_EQ(general_field(13, 8, 0.001f), ".10000000E-02");
}

TEST(GeneralField, AFixedFormTooWideStarsTheWholeFieldBlanksIncluded) {
  // gfortran 12: the fixed form F(w-4).(d-k) does not fit, and all w
  // positions become asterisks, not w - 4 of them followed by 4 blanks.
  EXPECT_EQ(general_field(16, 15, -6677331968.0f), std::string(16, '*'));
  // Here k is 10, so 15 - 10 = 5 decimals are shown. The sign, ten digits, the point and five
  // decimals take 17 positions, exactly w - 4 for width 21. With width 16 only 12 are left.
  EXPECT_EQ(general_field(21, 15, -6677331968.0f), "-6677331968.00000    ");
  EXPECT_EQ(general_field(6, 3, 123.0f), "******");
  // Three positions remain after the blanks, but "123." needs four because the point is kept.
  EXPECT_EQ(general_field(7, 3, 123.0f), "*******");
  EXPECT_EQ(general_field(8, 3, -0.5f), "********");  // -.500 needs 5 of the 4
  EXPECT_EQ(general_field(5, 3, 0.5f), "*****");
  EXPECT_EQ(general_field(5, 3, 0.0f), "*****");
  EXPECT_EQ(general_field(6, 3, 0.0f), "******");
  // Zero is written with d - 1 decimals, here two, so "0.00" just fills the four positions in
  // front of the blanks.
  EXPECT_EQ(general_field(8, 3, 0.0f), "0.00    ");
}

// These words are right-justified over all 15 positions. The four blanks of the fixed form are not
// kept free for them.
TEST(GeneralField, NotANumberAndInfinitiesFillTheWholeField) {
  EXPECT_EQ(general_field(15, 8, not_a_number), "            NaN");
  EXPECT_EQ(general_field(15, 8, infinity), "       Infinity");
  EXPECT_EQ(general_field(15, 8, -infinity), "      -Infinity");
}

// ---- Agreement with std::to_chars on the exact value -------------------------

// Reals spread over the whole range, including every binade of the fast
// exact-scaling path and beyond it.
std::vector<float> spread_values() {
  std::vector<float> values;
  std::mt19937 random(4242);
  // Drawing the exponent instead of the value spreads the reals evenly over the decades. A uniform
  // draw of the value itself would hardly ever give a small number. 10^-40 is a subnormal float
  // and 10^38 is below the largest one, so this loop yields neither zero nor infinity.
  std::uniform_real_distribution<double> exponent(-40.0, 38.0);
  for (int i = 0; i < 20000; ++i) {
    const float x = static_cast<float>(std::pow(10.0, exponent(random)));
    values.push_back(i % 3 == 0 ? -x : x);
  }
  for (int i = 0; i < 5000; ++i) {
    // Random bit patterns add mantissas with no tie to powers of ten. The mask clears the sign bit
    // and the lowest exponent bit, so the exponent field can't be all ones and no infinity or NaN
    // appears. The cast is needed because the generator's result type may be wider than 32 bits,
    // and bit_cast demands equal sizes.
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x7f7fffffu));
  }
  return values;
}

TEST(FixedField, DigitsAreThoseOfStdToCharsFixed) {
  for (const float x : spread_values()) {
    for (const int d : {0, 1, 3, 7, 8, 10, 12, 13, 20}) {
      char text[128];
      // Widening a float to double is exact, so the library rounds the same value that the field
      // writer gets. The buffer is large enough: 39 integer digits, a point and 20 decimals make
      // 60 characters.
      const auto end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(x)),
                                     std::chars_format::fixed, d)
                           .ptr;
      std::string expected;
      if (x < 0) expected.push_back('-');
      expected.append(text, end);
      // The library writes no point when the precision is 0, but an F field keeps it, as in "3.".
      if (d == 0) expected.push_back('.');
      // This happens for negative values with 39 integer digits at d = 20, where the sign brings
      // the text to 61 characters.
      if (expected.size() > 60) continue;  // asterisks; checked elsewhere
      std::string field = fixed_field(60, d, x);
      field.erase(0, field.find_first_not_of(' '));
      ASSERT_EQ(field, expected) << "F60." << d << " of " << x;
    }
  }
}

// The Gw.d field of x shows the d significant digits and the decimal
// exponent that std::to_chars gives for the exact value, in the form the
// exponent decides.
void expect_digits_of_scientific(int w, int d, float x) {
  // Needs a finite, nonzero x and a width of at least d + 7. For zero, the removal of leading
  // zeros below would leave no digits to compare, and in a narrower field a negative value would
  // lose the zero before its point.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(x)),
                                 std::chars_format::scientific, d - 1)
                       .ptr;
  const std::string scientific(text, end);  // d.ddde+xx
  const std::size_t letter = scientific.find('e');
  std::string digits = scientific.substr(0, 1);
  // With d = 1 the library's text has no point, and position 2 would already be inside the
  // exponent.
  if (d > 1) digits.append(scientific, 2, static_cast<std::size_t>(d - 1));
  const int exponent = std::stoi(scientific.substr(letter + 1));
  const std::string field = general_field(w, d, x);
  const std::string where =
      field + " for " + scientific + " in G" + std::to_string(w) + "." + std::to_string(d);
  const std::size_t e = field.find('E');
  std::string shown;
  // In the fixed form e is npos, so the minimum falls back to the field length. In the exponent
  // form the loop stops at the E, which keeps the exponent digits out of the comparison.
  for (std::size_t i = 0; i < std::min(e, field.size()); ++i) {
    if (field[i] >= '0' && field[i] <= '9') shown.push_back(field[i]);
  }
  // Removes the zero in front of the point, which is not a significant digit. In "0.50000000" this
  // leaves 50000000, the same as the digits of 5.0000000e-01.
  shown.erase(0, std::min(shown.find_first_not_of('0'), shown.size()));
  ASSERT_EQ(shown, digits) << where;
  // Only a minus sign ahead of the E counts as the sign of the value. The one in "E-02" stands
  // after the E, so it fails the position test. When there is no E, e - 1 is still a huge number
  // and the test passes for a sign anywhere.
  ASSERT_EQ(field.find('-') != std::string::npos && field.find('-') < e - 1, x < 0) << where;
  if (e != std::string::npos) {
    // The exponent here belongs to d.ddd and is taken after rounding. The fixed form covers -1 to
    // d - 1, that is, rounded values from 0.1 up to but not including 10^d.
    ASSERT_TRUE(exponent < -1 || exponent >= d) << where;
    // The field's mantissa is 0.ddd, one decimal place lower than d.ddd, so 1.0000000e-03 must
    // appear with E-02.
    ASSERT_EQ(std::stoi(field.substr(e + 1)), exponent + 1) << where;
  } else {
    ASSERT_TRUE(exponent >= -1 && exponent < d) << where;
    ASSERT_EQ(field.substr(static_cast<std::size_t>(w - 4)), "    ") << where;
    const std::size_t point = field.find('.');
    const std::size_t first_digit = field.find_first_of("123456789");
    if (exponent >= 0) {
      // The digits before the point number one more than the exponent: 365 is 3.65e+02 and has
      // three.
      ASSERT_EQ(point - first_digit, static_cast<std::size_t>(exponent) + 1) << where;
    } else {
      ASSERT_EQ(field.substr(point - 1, 1), "0") << where;
    }
  }
}

TEST(GeneralField, SignificantDigitsAreThoseOfStdToCharsScientific) {
  for (const int d : {1, 3, 8, 9, 12, 13, 16}) {
    for (const float x : spread_values()) {
      // Width d + 7 is the smallest that shows everything for a negative value: sign, zero, point,
      // d digits and four characters of exponent. In the fixed form the same four positions are
      // the blanks.
      expect_digits_of_scientific(d + 7, d, x);
      // A fatal assertion in a helper returns only from that helper. Without this check the loops
      // would go on and report a failure for value after value.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(GeneralField, DigitsAtEveryDecadeDownToTheSubnormals) {
  // Small magnitudes are rounded with exact integer arithmetic wider than a
  // double; every decade from the largest to the subnormal floats, at and
  // around its power of ten and around the point where 8 or 9 significant
  // digits round up into it, in both signs.
  for (int k = -45; k <= 38; ++k) {
    const double power = std::pow(10.0, k);
    // With 8 significant digits, values from about power x (1 - 5e-9) round up to the power
    // itself, and with 9 digits from about power x (1 - 5e-10). The last factor does the same for
    // 8 digits just below the next power.
    for (const double centre : {power, power * (1.0 - 5.0e-9), power * (1.0 - 5.0e-10), power * 1.5,
                                power * 9.99999995}) {
      float x = static_cast<float>(centre);
      for (int step = 0; step < 4; ++step) x = std::nextafter(x, 0.0f);
      // After four steps down, eight values are tested: four below the centre, the centre itself
      // and three above it. The step up stands in the loop header so that the continue below still
      // moves on to the next float.
      for (int step = 0; step < 8; ++step, x = std::nextafter(x, HUGE_VALF)) {
        // Near 10^-45 the steps down reach zero, and at the top of the range the steps up reach
        // infinity. The helper can handle neither.
        if (x == 0.0f || !std::isfinite(x)) continue;
        for (const int d : {8, 9}) {
          expect_digits_of_scientific(d + 7, d, x);
          expect_digits_of_scientific(d + 7, d, -x);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// ---- Writers with the width fixed at compile time ---------------------------

template <int W, int D>
void expect_general_field_like_put_general(float x) {
  // The strings are one character longer than the field, so comparing them whole also shows a
  // write one position past the end.
  std::string fast(W + 1, '?'), general(W + 1, '?');
  char* const end = put_general_field<W, D>(fast.data(), x);
  ASSERT_EQ(end, fast.data() + W);
  put_general(general.data(), W, D, x);
  ASSERT_EQ(fast, general) << x << " in G" << W << "." << D;  // the '?' after it untouched
}

TEST(GeneralField, CompileTimeWidthWritesWhatPutGeneralWrites) {
  // The hand-worked G15.8 cases first, then every kind of magnitude: both
  // forms, the switch points, rounding into the next power of ten, values
  // beyond the exact path's reach, zeros, infinities and not-a-number.
  for (const float x :
       {0.5f,        365.0f,      91.25f,  12345678.0f,  0.0f,          -0.0f,
        -1.5f,       0.001f,      -0.001f, 1.0e9f,       0.1f,          largest_below_tenth,
        99999999.0f, 99999995.0f, 1.0e8f,  0.099999999f, 9.9999999e-6f, 1.0e-30f,
        1.0e-38f,    1.0e-45f,    3.0e38f, infinity,     -infinity,     not_a_number}) {
    // The list is run in both signs, which also covers the other sign of the zeros, the infinities
    // and the values that are negative already.
    expect_general_field_like_put_general<15, 8>(x);
    expect_general_field_like_put_general<15, 8>(-x);
  }
  for (const float x : spread_values()) {
    expect_general_field_like_put_general<15, 8>(x);
    // These instances use w = d + 7 like the first one, with d = 9, 12 and 1, so different numbers
    // of digits go through the template.
    expect_general_field_like_put_general<16, 9>(x);
    expect_general_field_like_put_general<19, 12>(x);
    expect_general_field_like_put_general<8, 1>(x);
    if (HasFatalFailure()) return;
  }
}

template <int W>
void expect_integer_field_like_put_integer(std::int32_t value) {
  std::string fast(W + 1, '?'), general(W + 1, '?');
  ASSERT_EQ(put_integer_field<W>(fast.data(), value), fast.data() + W);
  // An m of -1 means no minimum digits, which matches the template, as it has no parameter for
  // one.
  put_integer(general.data(), W, -1, value);
  ASSERT_EQ(fast, general) << value << " in I" << W;
}

TEST(IntegerField, CompileTimeWidthWritesWhatPutIntegerWrites) {
  // The values sit on both sides of the point where a width overflows. 99999 just fills I5 and
  // 100000 does not fit, -99999 just fills I6, 1000000 just fills I7, and the most negative value
  // just fills I11.
  for (const std::int32_t value :
       {0, 1, -1, 9, 10, -99999, -100000, 99999, 100000, 999999, 1000000, 12345, -12345,
        std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    expect_integer_field_like_put_integer<5>(value);
    expect_integer_field_like_put_integer<6>(value);
    expect_integer_field_like_put_integer<7>(value);
    expect_integer_field_like_put_integer<11>(value);
  }
}

// ---- Records ----------------------------------------------------------------

TEST(FormatRecord, TimestampLine) {
  // The skip codes take no item, so the 11 items match the 11 other codes in order. The hour is
  // plain i2 and is padded with a blank, while the day, minute and second are i2.2 and get a zero.
  const Format format = Format::parse("(i2.2,1x,a,1x,i4,2x,i2,a1,i2.2,a1,i2.2,a1,i3.3,1x,a)");
  const auto line = [&](std::int32_t day, std::string_view month, std::int32_t year,
                        std::int32_t hour, std::int32_t minute, std::int32_t second,
                        std::int32_t millisecond, std::string_view word) {
    const Item items[] = {day,
                          month,
                          year,
                          hour,
                          std::string_view(":"),
                          minute,
                          std::string_view(":"),
                          second,
                          std::string_view("."),
                          millisecond,
                          word};
    std::string text;
    format_record(format, items, text);
    return text;
  };
  EXPECT_EQ(line(14, "December", 2024, 3, 7, 9, 42, "PM"), "14 December 2024   3:07:09.042 PM");
  EXPECT_EQ(line(5, "July", 2024, 0, 30, 0, 0, "AM"), "05 July 2024   0:30:00.000 AM");
  EXPECT_EQ(line(1, "September", 2024, 11, 59, 59, 999, "PM"),
            "01 September 2024  11:59:59.999 PM");
  // A year of five digits turns only its own four positions into asterisks, and the fields after
  // it keep their columns.
  EXPECT_EQ(line(1, "May", 10000, 1, 2, 3, 4, "AM"), "01 May ****   1:02:03.004 AM");
}

TEST(FormatRecord, SummaryLineHasOneHundredAndOneCharacters) {
  // 6 + 2 x 5 + 3 x 15 + 10 + 2 x 15 = 101 characters, for nine items.
  const Format format = Format::parse("(i6,2i5,3f15.10,i10,2f15.10)");
  const Item items[] = {std::int32_t{12},
                        std::int32_t{2},
                        std::int32_t{3},
                        0.5f,
                        0.25f,
                        -0.125f,
                        std::int32_t{0},
                        1.0f,
                        123.5f};
  std::string line;
  format_record(format, items, line);
  EXPECT_EQ(line,
            "    12    2    3   0.5000000000   0.2500000000  -0.1250000000"
            "         0   1.0000000000 123.5000000000");
  EXPECT_EQ(line.size(), 101u);
}

TEST(FormatRecord, SkipCodesTextWidthsAndAppending) {
  std::string line = "x";
  const Item header[] = {std::string_view("Head line  ")};
  // The record is added after the text already in the string, so the "x" stays. A caller that
  // wants a fresh line has to clear the string first.
  format_record(Format::parse("(1x,a)"), header, line);
  EXPECT_EQ(line, "x Head line  ");  // A keeps trailing blanks

  std::string narrow;
  const Item texts[] = {std::string_view("abcdef"), std::string_view("ab")};
  format_record(Format::parse("(a3,a5)"), texts, narrow);
  // On output a text longer than its field keeps its leftmost characters, and a shorter one is
  // right-justified: a5 puts three blanks before "ab".
  EXPECT_EQ(narrow, "abc   ab");
}

TEST(FormatRecord, FormatStopsAtTheFirstFieldWithoutItem) {
  std::string line;
  const Item one[] = {std::int32_t{1}};
  format_record(Format::parse("(i3,2x,i3)"), one, line);
  EXPECT_EQ(line, "  1");  // skip positions after the last item write nothing
}

TEST(FormatRecord, MismatchedItemsAreProgrammingErrors) {
  std::string line;
  const Item real[] = {1.0f};
  EXPECT_THROW(format_record(Format::parse("(i5)"), real, line), std::invalid_argument);
  const Item integer[] = {std::int32_t{1}};
  EXPECT_THROW(format_record(Format::parse("(g15.8)"), integer, line), std::invalid_argument);
  const Item two[] = {std::int32_t{1}, std::int32_t{2}};
  EXPECT_THROW(format_record(Format::parse("(i5)"), two, line), std::invalid_argument);
}

// ---- Integer input ----------------------------------------------------------

TEST(IntegerInput, FieldsAndFailures) {
  struct Case {
    const char* field;
    ReadError error;
    std::int32_t value;  // when read
  };
  // Blanks are dropped before the digits are taken together, so "1 2  " reads as 12 and an empty
  // field as 0. Overflow depends on the value and not on the number of characters: 21 characters
  // with leading zeros still give 42. The negative limit is one further from zero than the
  // positive one.
  const Case cases[] = {
      {"    5", ReadError::none, 5},
      {"1 2  ", ReadError::none, 12},  // blanks ignored wherever they stand
      {"     ", ReadError::none, 0},
      {"", ReadError::none, 0},
      {"  -  ", ReadError::none, 0},  // sign followed only by blanks
      {"   +7", ReadError::none, 7},
      {"-12345", ReadError::none, -12345},
      {"- 1 2", ReadError::none, -12},
      {"000000000000000000042", ReadError::none, 42},
      {"2147483647", ReadError::none, 2147483647},
      {"-2147483648", ReadError::none, std::numeric_limits<std::int32_t>::min()},
      {"    -", ReadError::bad_integer_field, 0},  // sign in the last column
      {"    +", ReadError::bad_integer_field, 0},
      {"  1.0", ReadError::bad_integer_field, 0},
      {"  12-", ReadError::bad_integer_field, 0},
      {"   1x", ReadError::bad_integer_field, 0},
      {"  1e5", ReadError::bad_integer_field, 0},
      {"  --1", ReadError::bad_integer_field, 0},
      {"2147483648", ReadError::integer_field_overflow, 0},
      {"-2147483649", ReadError::integer_field_overflow, 0},
      {"99999999999999", ReadError::integer_field_overflow, 0},
  };
  for (const Case& c : cases) {
    // The start value -99 occurs in none of the cases, so finding it afterwards proves that a
    // failed read leaves the target alone.
    std::int32_t value = -99;
    const ReadStatus status = read_integer_field(c.field, value);
    EXPECT_EQ(status.error, c.error) << '"' << c.field << '"';
    EXPECT_EQ(value, c.error == ReadError::none ? c.value : -99) << '"' << c.field << '"';
  }
}

// ---- Real input -------------------------------------------------------------

TEST(RealInput, FormsImpliedDecimalsAndFailures) {
  struct Case {
    const char* field;
    int d;
    bool ok;
    float value;
  };
  // When no point is given, the number is divided by 10^d: "2500000" with d = 7 is 0.25. An
  // explicit exponent is applied on top of that. Exponents too large for an int are still accepted
  // and end as infinity or zero. The word for infinity must be complete in its short or long form,
  // so "infinite" fails.
  const Case cases[] = {
      {" 0.2500000", 7, true, 0.25f},
      {"   2500000", 7, true, 0.25f},  // seven implied decimals
      {"  12345678", 7, true, 1.2345678f},
      {"         1", 7, true, 0.0000001f},
      {"         5", 7, true, 0.0000005f},
      {"       1.5", 7, true, 1.5f},  // a point overrides d
      {"          ", 7, true, 0.0f},
      {"", 7, true, 0.0f},
      {"    -     ", 7, true, 0.0f},
      {"  1 . 5   ", 7, true, 1.5f},     // embedded blanks ignored
      {"     1.5-3", 7, true, 0.0015f},  // exponent introduced by its sign
      {"    1.5+03", 7, true, 1500.0f},
      {"     1.5D2", 7, true, 150.0f},
      {"    1.5q+2", 7, true, 150.0f},
      {"    1.5e-2", 7, true, 0.015f},
      {"     -.5E1", 7, true, -5.0f},
      {"      15e1", 7, true, 0.0000150f},  // 15 x 10^-7 x 10^1
      {"       1.E", 7, false, 0.0f},
      {"      1.5x", 7, false, 0.0f},
      {"      1..5", 7, false, 0.0f},
      {"         .", 7, true, 0.0f},  // no digits at all: zero, as gfortran reads it
      {"        e5", 7, true, 0.0f},
      {"       -.E", 7, false, 0.0f},  // but the exponent must still be complete
      {"      1e5.", 7, false, 0.0f},
      {"     1.5+-", 7, false, 0.0f},
      {"      +-15", 7, true, 0.0f},  // no mantissa digits, exponent -15: zero
      {"      +x15", 7, false, 0.0f},
      {"        1,", 7, false, 0.0f},
      {"      0.1", 0, true, 0.1f},
      {"       .1", 0, true, 0.1f},
      {"  1.0e50", 0, true, infinity},
      {" -1.0e50", 0, true, -infinity},
      {"  1.0e-50", 0, true, 0.0f},
      {"3.4028235e38", 0, true, std::numeric_limits<float>::max()},
      {"1e-45", 0, true, std::numeric_limits<float>::denorm_min()},
      {"1e99999999999", 0, true, infinity},
      {"1e-99999999999", 0, true, 0.0f},
      // Correct rounding of the decimal value: 1 + 2^-24 is the exact tie
      // between 1 and the next real (ties to even give 1); a little more
      // rounds up.
      {"1.000000059604644775390625", 0, true, 1.0f},
      {"1.000000059604644775390626", 0, true, 1.00000012f},
      {"  Inf", 0, true, infinity},
      {"-infinity", 0, true, -infinity},
      {"+INFINITY", 0, true, infinity},
      {"infinite", 0, false, 0.0f},
  };
  for (const Case& c : cases) {
    float value = -99.0f;
    const ReadStatus status = read_real_field(c.field, c.d, value);
    EXPECT_EQ(status.ok(), c.ok) << '"' << c.field << '"';
    if (!c.ok) {
      EXPECT_EQ(status.error, ReadError::bad_real_field) << '"' << c.field << '"';
      EXPECT_EQ(value, -99.0f) << '"' << c.field << '"';
    } else {
      // The comparison is exact, as the reader has to deliver the nearest float. It can't tell
      // -0.0 from 0.0, so the sign of a zero result is not checked here.
      EXPECT_EQ(value, c.value) << '"' << c.field << '"';
    }
  }
}

// A NaN is not equal to itself, so it can't go in the table above with its equality check.
TEST(RealInput, NotANumberInAnyCase) {
  for (const char* field : {"NaN", " nan ", "-NAN", "+nan"}) {
    float value = 0.0f;
    ASSERT_TRUE(read_real_field(field, 7, value).ok()) << field;
    EXPECT_TRUE(std::isnan(value)) << field;
  }
}

// ---- Record input -----------------------------------------------------------

struct FractionRecord {
  std::int32_t node = -1, row = -1, column = -1, year = -1;
  float fraction = -1.0f;
  ReadStatus read(std::string_view line) {
    // The format is parsed once, on the first call, and shared by all records. The targets point
    // at this object's members and must stand in the order of the codes, since they are matched by
    // position.
    static const Format format = Format::parse("(i6,3i5,f10.7)");
    const Target targets[] = {&node, &row, &column, &year, &fraction};
    return parse_record(format, line, targets);
  }
};

TEST(ParseRecord, FractionRecordWithAndWithoutDecimalPoint) {
  FractionRecord with_point;
  ASSERT_TRUE(with_point.read("     1    3    4 1950 0.2500000").ok());
  EXPECT_EQ(with_point.node, 1);
  EXPECT_EQ(with_point.row, 3);
  EXPECT_EQ(with_point.column, 4);
  EXPECT_EQ(with_point.year, 1950);
  EXPECT_EQ(with_point.fraction, 0.25f);

  FractionRecord implied;
  // The five fields end at column 31, and the text after that is ignored.
  ASSERT_TRUE(implied.read("     1    3    4 1950   2500000 and a comment").ok());
  EXPECT_EQ(implied.fraction, 0.25f);
}

// A line shorter than the format counts as if it were filled up with blanks, so the missing fields
// read as zero and overwrite the -1 start values.
TEST(ParseRecord, ShortAndEmptyLinesGiveZeros) {
  FractionRecord empty;
  ASSERT_TRUE(empty.read("").ok());
  EXPECT_EQ(empty.node, 0);
  EXPECT_EQ(empty.row, 0);
  EXPECT_EQ(empty.column, 0);
  EXPECT_EQ(empty.year, 0);
  EXPECT_EQ(empty.fraction, 0.0f);

  FractionRecord blanks_then_five;
  ASSERT_TRUE(blanks_then_five.read("     7    1    2 1947         5").ok());
  // The 5 stands in the last column of the f10.7 field without a point, so it means 5 x 10^-7.
  EXPECT_EQ(blanks_then_five.fraction, 0.0000005f);

  // The line ends inside the row field: padded with blanks it is "  -  ",
  // a sign followed only by blanks, which reads as 0.
  FractionRecord cut;
  ASSERT_TRUE(cut.read("     7  -").ok());
  EXPECT_EQ(cut.row, 0);
  EXPECT_EQ(cut.column, 0);
}

TEST(ParseRecord, FailureNamesTheItemAndKeepsTheLaterTargets) {
  FractionRecord record;
  const ReadStatus bad_column = record.read("     1    3   x4 1950 0.2500000");
  EXPECT_EQ(bad_column.error, ReadError::bad_integer_field);
  // Items are numbered from 1, so 3 is the column. Fields are stored one by one from left to
  // right: node and row already hold their new values, while the failed target and those after it
  // keep -1. A caller must not treat the record as unchanged after an error.
  EXPECT_EQ(bad_column.item, 3);
  EXPECT_EQ(record.node, 1);
  EXPECT_EQ(record.row, 3);
  EXPECT_EQ(record.column, -1);
  EXPECT_EQ(record.year, -1);
  EXPECT_EQ(record.fraction, -1.0f);

  std::int32_t first = -1, second = -1;
  const Target wide[] = {&first, &second};
  const ReadStatus too_big =
      parse_record(Format::parse("(2i12)"), "           1 99999999999", wide);
  EXPECT_EQ(too_big.error, ReadError::integer_field_overflow);
  EXPECT_EQ(too_big.item, 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, -1);

  FractionRecord bad_real;
  const ReadStatus real_status = bad_real.read("     1    3    4 1950 0.25.0000");
  EXPECT_EQ(real_status.error, ReadError::bad_real_field);
  EXPECT_EQ(real_status.item, 5);
  EXPECT_EQ(bad_real.year, 1950);
}

// The number in a TextTarget is the length the string has after the read, whatever it held before.
// An A code without a width reads that many characters, here 40, so the nine characters of
// "zones.txt" are followed by 31 blanks and the "TAIL" of the longer line is cut off.
TEST(ParseRecord, TextTargetsArePaddedOrCut) {
  std::string name = "old";
  const Target target[] = {TextTarget{&name, 40}};
  const Format whole_line = Format::parse("(a)");
  ASSERT_TRUE(parse_record(whole_line, "zones.txt", target).ok());
  EXPECT_EQ(name, "zones.txt" + std::string(31, ' '));

  const std::string long_line = std::string(40, 'n') + "TAIL";
  ASSERT_TRUE(parse_record(whole_line, long_line, target).ok());
  EXPECT_EQ(name, std::string(40, 'n'));

  std::string short_target;
  const Target three[] = {TextTarget{&short_target, 3}};
  ASSERT_TRUE(parse_record(Format::parse("(a5)"), "abcdefg", three).ok());
  EXPECT_EQ(short_target, "cde");  // A5 into 3 characters: the rightmost 3 of "abcde"
  ASSERT_TRUE(parse_record(Format::parse("(a2)"), "abcdefg", three).ok());
  // A field narrower than the target is left-justified and filled with blanks on the right, the
  // opposite of text output, which puts the blanks on the left.
  EXPECT_EQ(short_target, "ab ");
  ASSERT_TRUE(parse_record(Format::parse("(2x,a1)"), "abcdefg", three).ok());
  // The 2x moves past "ab", so a1 reads the third character.
  EXPECT_EQ(short_target, "c  ");
}

}  // namespace
}  // namespace zelkrchtest1::textio
