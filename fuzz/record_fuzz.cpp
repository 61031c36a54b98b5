// Fixed-column records over arbitrary lines, and field writers read back.
//
// Input: byte 0 picks a format from the table below, bytes 1-4 an integer,
// 5-8 a real and 9-10 a width and a digit count for the write-and-read-back
// checks; the rest is the line.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_support.hpp"
#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"

namespace {

using zelk_fuzz::require;
namespace textio = zelkrchtest1::textio;
using textio::FieldCode;
using textio::Format;

// The record formats of the program's files, and a few more code mixes.
constexpr std::array<std::string_view, 8> formats = {
    "(i6,3i5,f10.7)",                               // irrigation fraction records
    "(a)",                                          // names and headers
    "(i6,2i5,3f15.10,i10,2f15.10)",                 // summary table
    "(5i6,6g15.8,g15.8,i7,i5,g15.8,i7,i5,5g15.8)",  // diagnostics table
    "(f10.8)",                                      // recharge package values
    "(g15.8)",                                      // delayed-years values
    "(2x,a5,i3.2,f8.0,1x,g10.3)",
    "(A3,I12,F40.30,a)",
};

constexpr std::int32_t integer_sentinel = -123456789;
constexpr float real_sentinel = -9.87654e-21f;

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

/// Value of a field holding only blanks and at most 9 significant digits:
/// the digits in order, blanks ignored. False for any other field.
bool plain_digits_value(std::string_view field, std::int64_t& value) {
  value = 0;
  int significant = 0;
  for (const char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    if (value != 0 || c != '0') ++significant;
    value = value * 10 + (c - '0');
  }
  return significant <= 9;
}

/// The characters of the field a code takes at `position`, blank-padded.
std::string field_at(std::string_view line, std::size_t position, std::size_t width) {
  std::string field(width, ' ');
  for (std::size_t n = 0; n < width && position + n < line.size(); ++n)
    field[n] = line[position + n];
  return field;
}

void parse_line(const Format& format, std::string_view line, std::uint8_t text_length) {
  std::vector<std::int32_t> integers;
  std::vector<float> reals;
  std::vector<std::string> texts;
  for (const FieldCode& code : format.codes()) {
    if (code.kind == FieldCode::Kind::integer) integers.push_back(integer_sentinel);
    if (code.kind == FieldCode::Kind::fixed || code.kind == FieldCode::Kind::general)
      reals.push_back(real_sentinel);
    if (code.kind == FieldCode::Kind::text) texts.push_back("unchanged");
  }
  std::vector<textio::Target> targets;
  std::size_t ni = 0, nr = 0, nt = 0;
  for (const FieldCode& code : format.codes()) {
    switch (code.kind) {
      case FieldCode::Kind::integer:
        targets.emplace_back(&integers[ni++]);
        break;
      case FieldCode::Kind::fixed:
      case FieldCode::Kind::general:
        targets.emplace_back(&reals[nr++]);
        break;
      case FieldCode::Kind::text:
        targets.emplace_back(textio::TextTarget{&texts[nt++], 1 + text_length % 100});
        break;
      case FieldCode::Kind::skip:
        break;
    }
  }
  const textio::ReadStatus status = textio::parse_record(format, line, targets);
  const int failed = status.ok() ? static_cast<int>(targets.size()) + 1 : status.item;
  require(failed >= 1 && failed <= static_cast<int>(targets.size()) + 1,
          "a failed record read names an item it does not have");
  if (!status.ok()) require(!status.message().empty(), "a failed record read has no message");

  // Walk the fields again: targets before the failing one are filled, the
  // failing one and those after it keep their values.
  std::size_t position = 0;
  int item = 0;
  ni = nr = nt = 0;
  for (const FieldCode& code : format.codes()) {
    if (code.kind == FieldCode::Kind::skip) {
      position += static_cast<std::size_t>(code.width);
      continue;
    }
    ++item;
    const bool filled = item < failed;
    switch (code.kind) {
      case FieldCode::Kind::integer: {
        const std::int32_t value = integers[ni++];
        const std::string field = field_at(line, position, static_cast<std::size_t>(code.width));
        std::int64_t expected = 0;
        if (!filled) {
          require(value == integer_sentinel, "a failed record read changed an integer target");
        } else if (plain_digits_value(field, expected)) {
          require(value == expected, "an integer field of digits reads as another value");
        }
        position += static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::fixed:
      case FieldCode::Kind::general: {
        const float value = reals[nr++];
        if (!filled)
          require(same_bits(value, real_sentinel), "a failed record read changed a real target");
        position += static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::text: {
        const std::string& text = texts[nt++];
        const std::size_t length = 1 + text_length % 100;
        if (filled) {
          require(text.size() == length, "a text target does not get its length");
        } else {
          require(text == "unchanged", "a failed record read changed a text target");
        }
        position += code.width == 0 ? length : static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::skip:
        break;
    }
  }
}

/// Iw.m of an integer reads back as the integer, unless the field is full
/// of asterisks.
void integer_round_trip(std::int32_t value, int w, int m) {
  std::string field(static_cast<std::size_t>(w), '?');
  textio::put_integer(field.data(), w, m, value);
  require(field.find('?') == std::string::npos, "an integer field is not filled");
  if (field.find('*') != std::string::npos) {
    require(field == std::string(static_cast<std::size_t>(w), '*'), "a partly starred field");
    return;
  }
  std::int32_t back = 0;
  require(textio::read_integer_field(field, back).ok(), "a written integer field does not read");
  require(back == value, "an integer field reads back as another value");
}

/// Fw.d and Gw.d of a real read back within half a unit of their last digit
/// (plus the rounding of the read to a 4-byte real).
void real_round_trip(float value, int w, int d) {
  for (const bool general : {false, true}) {
    const int digits = general ? std::max(d, 1) : d;
    std::string field(static_cast<std::size_t>(w), '?');
    if (general) {
      textio::put_general(field.data(), w, digits, value);
    } else {
      textio::put_fixed(field.data(), w, digits, value);
    }
    require(field.find('?') == std::string::npos, "a real field is not filled");
    if (field.find('*') != std::string::npos) {
      require(field == std::string(static_cast<std::size_t>(w), '*'), "a partly starred field");
      continue;
    }
    float back = 0.0f;
    require(textio::read_real_field(field, d, back).ok(), "a written real field does not read");
    if (std::isnan(value)) {
      require(std::isnan(back), "NaN reads back as a number");
      continue;
    }
    if (std::isinf(value)) {
      require(back == value, "an infinity reads back as another value");
      continue;
    }
    const double x = value;
    const double error = std::fabs(static_cast<double>(back) - x);
    // Half a unit in the last written digit.
    double half_unit = 0.5 * std::pow(10.0, -digits);
    if (general && x != 0.0)
      half_unit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(x))) + 1 - digits);
    // Rounded up past the largest 4-byte real, the text reads as infinity.
    if (std::isinf(back) && std::fabs(x) + half_unit > std::numeric_limits<float>::max()) continue;
    const double float_rounding = std::ldexp(std::fabs(x) + half_unit, -23) + 1.5e-45;
    require(error <= half_unit * (1 + 1e-6) + float_rounding,
            "a real field reads back further off than its digits allow");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<Format> parsed = [] {
    std::vector<Format> v;
    for (const std::string_view f : formats) v.push_back(Format::parse(f));
    return v;
  }();
  zelk_fuzz::ByteSource in(data, size);
  const std::uint8_t choice = in.byte();
  const auto integer = static_cast<std::int32_t>(in.word());
  const float real = std::bit_cast<float>(in.word());
  const std::uint8_t width = in.byte();
  const std::uint8_t digits = in.byte();
  integer_round_trip(integer, 1 + width % 14, digits % 14 - 1);
  real_round_trip(real, 1 + width % 60, digits % 16);
  parse_line(parsed[choice % parsed.size()], in.rest(), choice);
  return 0;
}
