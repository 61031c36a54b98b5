// Field writers of fixed-column records and free-format lines.
//
// Every digit comes from std::to_chars on the exact binary value (correctly
// rounded, ties to even), directly or through the exact scaling of
// number_text.hpp; the code here only places signs, points, blanks and
// exponents around those digits, the way Fortran's I, F, G and A edit
// descriptors lay out a field.
#include "zelkrchtest1/textio/field_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "zelkrchtest1/textio/number_text.hpp"

namespace zelkrchtest1::textio {

using detail::max_exact_scale;
using detail::scaled_integer;

namespace {

// Largest d accepted by the real field writers. A 4-byte real has at most
// 39 integer digits and its exact value at most 149 fraction digits, so the
// digit buffers below hold every field these limits allow.
constexpr int max_decimals = 200;
constexpr int max_significant_digits = 120;
constexpr std::size_t fixed_buffer_size = 40 + 1 + max_decimals + 8;
constexpr std::size_t scientific_buffer_size = max_significant_digits + 16;

// The blanks that follow the fixed form of a G field.
constexpr int general_trailing_blanks = 4;

char* copy_text(char* out, std::string_view text) noexcept {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_stars(char* out, int w) noexcept {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return out + w;
}

char* put_right_justified(char* out, int w, std::string_view text) noexcept {
  if (text.size() > static_cast<std::size_t>(w)) return put_stars(out, w);
  const std::size_t pad = static_cast<std::size_t>(w) - text.size();
  std::memset(out, ' ', pad);
  copy_text(out + pad, text);
  return out + w;
}

// Not-a-number and infinities, in every real field.
char* put_nonfinite(char* out, int w, float value) noexcept {
  std::string_view text;
  if (std::isnan(value)) {
    text = "NaN";
  } else if (value > 0) {
    text = w >= 8 ? "Infinity" : "Inf";
  } else {
    text = w >= 9 ? "-Infinity" : "-Inf";
  }
  return put_right_justified(out, w, text);
}

// A sign is written for every value whose sign bit is set: negative values,
// also those whose rounded digits are all zero, and negative zero (as
// gfortran does, whose output files this layer reproduces).
bool shows_minus(float value) noexcept { return std::signbit(value); }

// The start of a number of `length` characters (at most w) right-justified
// in a field of w: the blanks before it, its sign and the 0 before its point
// when it has one; returns where the digits go.
char* put_number_start(char* out, int w, std::size_t length, bool negative,
                       bool leading_zero) noexcept {
  const std::size_t pad = static_cast<std::size_t>(w) - length;
  std::memset(out, ' ', pad);
  char* p = out + pad;
  if (negative) *p++ = '-';
  if (leading_zero) *p++ = '0';
  return p;
}

// Right-justifies [-][integer digits].[fraction digits] in w characters.
// An empty integer part gets the single 0 before the point only when a
// position of the field is still free; a result wider than w is asterisks.
char* put_fixed_digits(char* out, int w, bool negative, std::string_view integer_digits,
                       std::string_view fraction_digits) noexcept {
  std::size_t length = (negative ? 1 : 0) + integer_digits.size() + 1 + fraction_digits.size();
  const bool leading_zero = integer_digits.empty() && length < static_cast<std::size_t>(w);
  if (leading_zero) ++length;
  if (length > static_cast<std::size_t>(w)) return put_stars(out, w);
  char* p = put_number_start(out, w, length, negative, leading_zero);
  p = copy_text(p, integer_digits);
  *p++ = '.';
  copy_text(p, fraction_digits);
  return out + w;
}

// The digits of a positive value rounded to `count` significant digits, and
// the decimal exponent e of the rounded value (d.ddd x 10^e). A value that
// rounds up to the next power of ten comes back as 1000... with e raised.
struct Significand {
  std::array<char, scientific_buffer_size> digits;
  int count;
  int exponent;
  [[nodiscard]] std::string_view view() const noexcept {
    return {digits.data(), static_cast<std::size_t>(count)};
  }
};

bool round_significant_exactly(double magnitude, int count, Significand& s) noexcept {
  std::uint64_t n = 0;
  int exponent = 0;
  if (!detail::round_to_significant(magnitude, count, n, exponent)) return false;
  s.count = count;
  s.exponent = exponent;
  std::to_chars(s.digits.data(), s.digits.data() + s.digits.size(), n);
  return true;
}

void round_significant(double magnitude, int count, Significand& s) noexcept {
  if (round_significant_exactly(magnitude, count, s)) return;
  std::array<char, scientific_buffer_size> text;
  const auto converted = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                       std::chars_format::scientific, count - 1);
  // Layout: d[.ddd]e(+|-)xx
  s.count = count;
  s.digits[0] = text[0];
  const char* p = text.data() + 1;
  if (count > 1) {
    std::memcpy(s.digits.data() + 1, p + 1, static_cast<std::size_t>(count - 1));
    p += count;
  }
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  ++p;
  std::from_chars(p, converted.ptr, s.exponent);
  if (negative_exponent) s.exponent = -s.exponent;
}

// Two exponent digits; three (without the letter) only past 99, which no
// 4-byte real reaches.
char* put_exponent(char* p, int exponent, bool with_letter) noexcept {
  if (with_letter) *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *p++ = '0';
  return std::to_chars(p, p + 4, magnitude).ptr;
}

// Exponent form of Gw.d (the Ew.d layout): [-][0].dddd E+xx, where the
// mantissa's first digit is not zero.
char* put_exponent_form(char* out, int w, bool negative, const Significand& s) noexcept {
  const int exponent = s.exponent + 1;
  const bool with_letter = exponent >= -99 && exponent <= 99;
  constexpr std::size_t exponent_length = 4;  // E+xx, or +xxx past 99
  std::size_t length = (negative ? 1 : 0) + 1 + static_cast<std::size_t>(s.count) + exponent_length;
  const bool leading_zero = length < static_cast<std::size_t>(w);
  if (leading_zero) ++length;
  if (length > static_cast<std::size_t>(w)) return put_stars(out, w);
  char* p = put_number_start(out, w, length, negative, leading_zero);
  *p++ = '.';
  std::memcpy(p, s.digits.data(), static_cast<std::size_t>(s.count));
  p += s.count;
  put_exponent(p, exponent, with_letter);
  return out + w;
}

[[noreturn]] void item_mismatch(const char* what) { throw std::invalid_argument(what); }

}  // namespace

char* put_integer(char* out, int w, int m, std::int32_t value) noexcept {
  if (w <= 0) return out;
  std::array<char, 16> digits;
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::size_t count = static_cast<std::size_t>(converted.ptr - digits.data());
  const std::size_t zeros =
      m > 0 && static_cast<std::size_t>(m) > count ? static_cast<std::size_t>(m) - count : 0;
  const std::size_t length = (value < 0 ? 1u : 0u) + zeros + count;
  if (length > static_cast<std::size_t>(w)) return put_stars(out, w);
  char* p = out;
  const std::size_t pad = static_cast<std::size_t>(w) - length;
  std::memset(p, ' ', pad);
  p += pad;
  if (value < 0) *p++ = '-';
  std::memset(p, '0', zeros);
  p += zeros;
  std::memcpy(p, digits.data(), count);
  return out + w;
}

char* put_fixed(char* out, int w, int d, float value) noexcept {
  if (w <= 0) return out;
  if (!std::isfinite(value)) return put_nonfinite(out, w, value);
  if (d < 0) d = 0;
  if (d > max_decimals) return put_stars(out, w);
  const double magnitude = std::fabs(static_cast<double>(value));
  std::uint64_t scaled = 0;
  if (scaled_integer(magnitude, d, scaled)) {
    // Digits of round(x * 10^d): the last d are the fraction, with leading
    // zeros when there are fewer.
    std::array<char, 2 * max_exact_scale + 24> text;
    char* digits = text.data() + max_exact_scale;
    const std::size_t count = static_cast<std::size_t>(
        std::to_chars(digits, text.data() + text.size(), scaled).ptr - digits);
    const auto decimals = static_cast<std::size_t>(d);
    if (count > decimals) {
      return put_fixed_digits(out, w, shows_minus(value), {digits, count - decimals},
                              {digits + count - decimals, decimals});
    }
    char* fraction = digits - (decimals - count);
    std::memset(fraction, '0', decimals - count);
    return put_fixed_digits(out, w, shows_minus(value), {}, {fraction, decimals});
  }
  std::array<char, fixed_buffer_size> text;
  const auto converted =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, d);
  const std::string_view digits(text.data(), static_cast<std::size_t>(converted.ptr - text.data()));
  const std::size_t point = d > 0 ? digits.size() - static_cast<std::size_t>(d) - 1 : digits.size();
  std::string_view integer_digits = digits.substr(0, point);
  if (integer_digits == "0") integer_digits = {};
  const std::string_view fraction_digits = d > 0 ? digits.substr(point + 1) : std::string_view{};
  return put_fixed_digits(out, w, shows_minus(value), integer_digits, fraction_digits);
}

char* put_general(char* out, int w, int d, float value) noexcept {
  if (w <= 0) return out;
  if (!std::isfinite(value)) return put_nonfinite(out, w, value);
  if (d < 1) d = 1;
  if (d > max_significant_digits) return put_stars(out, w);
  const int fixed_width = w - general_trailing_blanks;
  if (value == 0.0f) {
    if (fixed_width <= 0) return put_stars(out, w);
    put_fixed(out, fixed_width, d - 1, value);
    // A fixed form too wide for w - 4 stars the whole field, blanks included.
    if (out[0] == '*') return put_stars(out, w);
    std::memset(out + fixed_width, ' ', general_trailing_blanks);
    return out + w;
  }
  const bool negative = shows_minus(value);
  Significand s;
  round_significant(std::fabs(static_cast<double>(value)), d, s);
  // The rounded value decides the form: below 0.1 (x < 0.1 - 0.5*10^-(d+1))
  // or at 10^d and above (x + 0.5 >= 10^d) the exponent form is used. The
  // two formulations agree at the exact ties, which round up to 0.1 and 10^d
  // because the digit before the tie is an odd 9.
  if (s.exponent < -1 || s.exponent >= d) return put_exponent_form(out, w, negative, s);
  if (fixed_width <= 0) return put_stars(out, w);
  // Fixed form F(w-4).(d-k), k the number of integer digits of the rounded
  // value: rounding to d-k decimals is rounding to the same d digits.
  const std::string_view digits = s.view();
  const std::size_t k = s.exponent >= 0 ? static_cast<std::size_t>(s.exponent) + 1 : 0;
  put_fixed_digits(out, fixed_width, negative, digits.substr(0, k), digits.substr(k));
  if (out[0] == '*') return put_stars(out, w);
  std::memset(out + fixed_width, ' ', general_trailing_blanks);
  return out + w;
}

void format_record(const Format& format, std::span<const Item> items, std::string& line) {
  std::size_t next = 0;
  std::size_t pending_blanks = 0;  // nX positions, written before the next item
  for (const FieldCode& code : format.codes()) {
    if (code.kind == FieldCode::Kind::skip) {
      pending_blanks += static_cast<std::size_t>(code.width);
      continue;
    }
    if (next == items.size()) return;
    const Item& item = items[next++];
    line.append(pending_blanks, ' ');
    pending_blanks = 0;
    const std::size_t start = line.size();
    switch (code.kind) {
      case FieldCode::Kind::integer: {
        const auto* value = std::get_if<std::int32_t>(&item);
        if (value == nullptr) item_mismatch("format_record: I field needs an integer item");
        line.resize(start + static_cast<std::size_t>(code.width));
        put_integer(line.data() + start, code.width, code.digits, *value);
        break;
      }
      case FieldCode::Kind::fixed:
      case FieldCode::Kind::general: {
        const auto* value = std::get_if<float>(&item);
        if (value == nullptr) item_mismatch("format_record: F and G fields need a real item");
        line.resize(start + static_cast<std::size_t>(code.width));
        if (code.kind == FieldCode::Kind::fixed) {
          put_fixed(line.data() + start, code.width, code.digits, *value);
        } else {
          put_general(line.data() + start, code.width, code.digits, *value);
        }
        break;
      }
      case FieldCode::Kind::text: {
        const auto* text = std::get_if<std::string_view>(&item);
        if (text == nullptr) item_mismatch("format_record: A field needs a text item");
        if (code.width == 0) {
          line.append(*text);
        } else {
          const std::size_t w = static_cast<std::size_t>(code.width);
          if (text->size() >= w) {
            line.append(text->substr(0, w));
          } else {
            line.append(w - text->size(), ' ');
            line.append(*text);
          }
        }
        break;
      }
      case FieldCode::Kind::skip:
        break;
    }
  }
  if (next != items.size()) item_mismatch("format_record: more items than field codes");
}

char* put_list_real(char* out, float value) noexcept {
  constexpr int w = list_real_width;
  constexpr int digits = 9;        // significant digits of a free-format real
  constexpr int fixed_width = 12;  // F12.(9-k), then 4 blanks
  if (!std::isfinite(value)) return put_nonfinite(out, w, value);
  const bool negative = shows_minus(value);
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) {
    put_fixed_digits(out, fixed_width, negative, {}, "00000000");
    std::memset(out + fixed_width, ' ', w - fixed_width);
    return out + w;
  }
  Significand s;
  round_significant(magnitude, digits, s);
  // Fixed form for 0.1 <= x < 10^9 - 0.5. No 4-byte real lies between 0.1
  // and the double nearest to it, so the double comparison is exact here.
  if (magnitude >= 0.1 && s.exponent < digits) {
    const std::string_view all = s.view();
    const std::size_t k = s.exponent >= 0 ? static_cast<std::size_t>(s.exponent) + 1 : 0;
    put_fixed_digits(out, fixed_width, negative, all.substr(0, k), all.substr(k));
    std::memset(out + fixed_width, ' ', w - fixed_width);
    return out + w;
  }
  // Exponent form d.dddddddd E+xx.
  std::array<char, 24> text;
  char* p = text.data();
  if (negative) *p++ = '-';
  *p++ = s.digits[0];
  *p++ = '.';
  std::memcpy(p, s.digits.data() + 1, digits - 1);
  p += digits - 1;
  p = put_exponent(p, s.exponent, true);
  return put_right_justified(
      out, w, std::string_view(text.data(), static_cast<std::size_t>(p - text.data())));
}

}  // namespace zelkrchtest1::textio
