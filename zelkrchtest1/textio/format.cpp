// Field editing of fixed-column records.
//
// Every digit comes from std::to_chars on the exact binary value (correctly
// rounded, ties to even) and every number read goes through std::from_chars;
// the code here only places signs, points, blanks and exponents around those
// digits, the way Fortran's I, F, G and A edit descriptors lay out a field.
#include "zelkrchtest1/textio/format.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "zelkrchtest1/textio/number_text.hpp"

namespace zelkrchtest1::textio {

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

// memcpy of a text that may be empty (an empty view may hold no pointer).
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

// Right-justifies [-][integer digits].[fraction digits] in w characters.
// An empty integer part gets the single 0 before the point only when a
// position of the field is still free; a result wider than w is asterisks.
char* put_fixed_digits(char* out, int w, bool negative, std::string_view integer_digits,
                       std::string_view fraction_digits) noexcept {
  std::size_t length = (negative ? 1 : 0) + integer_digits.size() + 1 + fraction_digits.size();
  const bool leading_zero = integer_digits.empty() && length < static_cast<std::size_t>(w);
  if (leading_zero) ++length;
  if (length > static_cast<std::size_t>(w)) return put_stars(out, w);
  char* p = out;
  const std::size_t pad = static_cast<std::size_t>(w) - length;
  std::memset(p, ' ', pad);
  p += pad;
  if (negative) *p++ = '-';
  if (leading_zero) *p++ = '0';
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

// ---- Exact rounding by scaling ---------------------------------------------
//
// A 4-byte real has a 24-bit significand and 10^k = 2^k * 5^k with 5^12 below
// 2^28, so for k <= 12 the double product x * 10^k carries at most 52
// significant bits: it is exact. Below 2^52, adding and subtracting 2^52
// (in the default round-to-nearest-even mode) rounds it to an integer
// exactly, ties to even, and std::to_chars of that integer gives the same
// digits as std::to_chars(x, fixed/scientific, precision) at a fraction of
// the cost. Values outside this range take the general std::to_chars path.

constexpr int max_exact_scale = 12;
constexpr std::array<double, max_exact_scale + 1> exact_powers_of_ten = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr double two_to_the_52 = 4503599627370496.0;

// round(magnitude * 10^scale), when that can be done exactly.
bool scaled_integer(double magnitude, int scale, std::uint64_t& n) noexcept {
  if (scale < 0 || scale > max_exact_scale) return false;
  const double product = magnitude * exact_powers_of_ten[static_cast<std::size_t>(scale)];
  if (!(product < two_to_the_52)) return false;
  // Volatile-free and contraction-free (-ffp-contract=off): the sum is
  // rounded to an integer, the difference is exact.
  const double rounded = (product + two_to_the_52) - two_to_the_52;
  n = static_cast<std::uint64_t>(rounded);
  return true;
}

// Small values need scales beyond 12, where the double product is no longer
// exact. A value taken from a 4-byte real is m * 2^q with m below 2^24, and
// m * 5^k stays below 2^128 for k <= 44, so in 128-bit integers
// x * 10^k = m * 5^k * 2^(q + k) is exact up to the one rounding, ties to
// even, of the bits shifted out. For G15.8 this covers every magnitude from
// about 10^-37 up.
__extension__ typedef unsigned __int128 uint128;
constexpr int max_wide_scale = 44;
constexpr auto powers_of_five = [] {
  std::array<uint128, max_wide_scale + 1> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}();

// round(magnitude * 10^scale) for scale in (max_exact_scale, max_wide_scale],
// when magnitude holds a 4-byte real and the result fits 64 bits.
bool scaled_integer_wide(double magnitude, int scale, std::uint64_t& n) noexcept {
  if (scale <= max_exact_scale || scale > max_wide_scale) return false;
  constexpr int fraction_bits = 52;
  constexpr int float_fraction_bits = 23;
  constexpr int unused_bits = fraction_bits - float_fraction_bits;  // zero in a widened float
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased_exponent = static_cast<int>((bits >> fraction_bits) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
  if (biased_exponent == 0 || biased_exponent == 0x7ff) return false;
  if ((fraction & ((std::uint64_t{1} << unused_bits) - 1)) != 0) return false;
  const std::uint64_t m = (fraction | (std::uint64_t{1} << fraction_bits)) >> unused_bits;
  // magnitude = m * 2^q; the product m * 5^scale is then scaled by 2^shift.
  const int q = biased_exponent - 1023 - float_fraction_bits;
  const int shift = q + scale;
  if (shift >= 0 || shift <= -128) return false;  // no small value comes here
  const uint128 product = uint128{m} * powers_of_five[static_cast<std::size_t>(scale)];
  const int dropped = -shift;
  uint128 rounded = product >> dropped;
  const uint128 remainder = product - (rounded << dropped);
  const uint128 half = uint128{1} << (dropped - 1);
  if (remainder > half || (remainder == half && (rounded & 1) != 0)) ++rounded;
  if (rounded > std::numeric_limits<std::uint64_t>::max()) return false;
  n = static_cast<std::uint64_t>(rounded);
  return true;
}

// round(magnitude * 10^scale) by the double product or in 128-bit integers.
bool scaled_significand(double magnitude, int scale, std::uint64_t& n) noexcept {
  return scaled_integer(magnitude, scale, n) || scaled_integer_wide(magnitude, scale, n);
}

// The fast path of round_significant: digits of n = round(x * 10^s), s =
// count - 1 - e. The estimate e = floor(e2 * log10 2), x in [2^e2, 2^(e2+1)),
// is the decimal exponent of x or one below it; n = 10^count means either
// (rounding up to the next power of ten, or x itself at 10^(e+1)) that the
// result is 1000... with the exponent e + 1, and n > 10^count that e was one
// low.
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
  char* p = out;
  const std::size_t pad = static_cast<std::size_t>(w) - length;
  std::memset(p, ' ', pad);
  p += pad;
  if (negative) *p++ = '-';
  if (leading_zero) *p++ = '0';
  *p++ = '.';
  std::memcpy(p, s.digits.data(), static_cast<std::size_t>(s.count));
  p += s.count;
  put_exponent(p, exponent, with_letter);
  return out + w;
}

// A field of a fixed-column line: the w characters from `position`, or a
// blank-padded copy when the line ends earlier.
class FieldText {
 public:
  FieldText(std::string_view line, std::size_t position, std::size_t width) {
    if (position + width <= line.size()) {
      view_ = line.substr(position, width);
      return;
    }
    const std::string_view present =
        position < line.size() ? line.substr(position) : std::string_view{};
    char* buffer = local_.data();
    if (width > local_.size()) {
      heap_.assign(width, ' ');
      buffer = heap_.data();
    } else {
      std::memset(buffer, ' ', width);
    }
    copy_text(buffer, present);
    view_ = std::string_view(buffer, width);
  }
  FieldText(const FieldText&) = delete;
  FieldText& operator=(const FieldText&) = delete;
  [[nodiscard]] std::string_view view() const noexcept { return view_; }

 private:
  std::array<char, 64> local_;
  std::string heap_;
  std::string_view view_;
};

// ---- Format string parsing -------------------------------------------------

// Repeat counts are expanded into the list of codes and a field's width is
// allocated when it is written or read, so both are bounded: the program's
// own formats stay far below (22 codes, fields of at most 80 characters),
// while "(2000000000i9)" or "(i2000000000)" would ask for gigabytes.
constexpr int largest_format_number = 1 << 16;
constexpr std::size_t most_field_codes = std::size_t{1} << 16;
// Groups are parsed recursively; the depth bounds the stack.
constexpr int deepest_group = 64;

class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  std::vector<FieldCode> parse() {
    std::vector<FieldCode> codes;
    skip_blanks();
    const bool parenthesised = peek() == '(';
    if (parenthesised) ++pos_;
    parse_list(codes, parenthesised);
    skip_blanks();
    if (pos_ != text_.size()) fail("unexpected text after the format");
    return codes;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument(std::string("format \"") + std::string(text_) + "\": " + what);
  }
  char peek() const noexcept { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip_blanks() noexcept {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  static bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
  // An unsigned number, or -1 when none stands here.
  int number() {
    skip_blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    if (pos_ == start) return -1;
    int value = 0;
    const auto converted = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (converted.ec != std::errc{} || value > largest_format_number) fail("number too large");
    return value;
  }

  static std::size_t room(const std::vector<FieldCode>& codes) noexcept {
    return codes.size() < most_field_codes ? most_field_codes - codes.size() : 0;
  }

  // Items up to the closing parenthesis (or the end of an unparenthesised list).
  void parse_list(std::vector<FieldCode>& codes, bool closed) {
    skip_blanks();
    if (closed && peek() == ')') {
      ++pos_;
      return;
    }
    for (;;) {
      parse_item(codes);
      skip_blanks();
      const char c = peek();
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (closed && c == ')') {
        ++pos_;
        return;
      }
      if (!closed && c == '\0') return;
      fail(closed ? "expected ',' or ')'" : "expected ','");
    }
  }

  void parse_item(std::vector<FieldCode>& codes) {
    const int count = number();
    if (count == 0) fail("zero repeat count");
    skip_blanks();
    const char letter = static_cast<char>(peek() | 0x20);
    if (peek() == '(') {
      ++pos_;
      if (++depth_ > deepest_group) fail("groups nested too deeply");
      std::vector<FieldCode> group;
      parse_list(group, true);
      --depth_;
      const int copies = std::max(count, 1);
      if (group.size() * static_cast<std::size_t>(copies) > room(codes))
        fail("too many field codes");
      for (int r = 0; r < copies; ++r) codes.insert(codes.end(), group.begin(), group.end());
      return;
    }
    if (letter == 'x') {
      ++pos_;
      if (room(codes) == 0) fail("too many field codes");
      codes.push_back({FieldCode::Kind::skip, count < 0 ? 1 : count, -1});
      return;
    }
    FieldCode code{};
    ++pos_;
    switch (letter) {
      case 'i': {
        code.kind = FieldCode::Kind::integer;
        code.width = number();
        if (code.width <= 0) fail("I needs a width");
        code.digits = -1;
        skip_blanks();
        if (peek() == '.') {
          ++pos_;
          code.digits = number();
          if (code.digits < 0) fail("I w.m needs m");
        }
        break;
      }
      case 'f':
      case 'g': {
        code.kind = letter == 'f' ? FieldCode::Kind::fixed : FieldCode::Kind::general;
        code.width = number();
        if (code.width <= 0) fail("F and G need a width");
        skip_blanks();
        if (peek() != '.') fail("F and G need .d");
        ++pos_;
        code.digits = number();
        if (code.digits < 0 || (letter == 'g' && code.digits == 0)) fail("bad d");
        break;
      }
      case 'a': {
        code.kind = FieldCode::Kind::text;
        code.width = number();
        if (code.width == 0) fail("A needs a positive width");
        if (code.width < 0) code.width = 0;
        code.digits = -1;
        break;
      }
      default:
        fail("unknown field code");
    }
    const int copies = std::max(count, 1);
    if (static_cast<std::size_t>(copies) > room(codes)) fail("too many field codes");
    for (int r = 0; r < copies; ++r) codes.push_back(code);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

[[noreturn]] void item_mismatch(const char* what) { throw std::invalid_argument(what); }

}  // namespace

Format Format::parse(std::string_view spec) {
  Format format;
  format.codes_ = FormatParser(spec).parse();
  return format;
}

// ---- Field writers ----------------------------------------------------------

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

// ---- Field readers ----------------------------------------------------------

ReadStatus read_integer_field(std::string_view field, std::int32_t& value) noexcept {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) {
    value = 0;
    return {};
  }
  bool negative = false;
  if (field[i] == '+' || field[i] == '-') {
    // A sign in the last column is a bad value; a sign followed by blanks is 0.
    if (i + 1 == field.size()) return {ReadError::bad_integer_field, 0};
    negative = field[i] == '-';
    ++i;
  }
  // Blanks are ignored wherever they stand: gather the digits, leading
  // zeros dropped; more than 10 significant digits cannot fit 32 bits.
  std::array<char, 11> digits;
  std::size_t count = 0;
  bool too_long = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return {ReadError::bad_integer_field, 0};
    if (count == 0 && c == '0') continue;
    if (count == digits.size()) {
      too_long = true;
      continue;
    }
    digits[count++] = c;
  }
  if (too_long) return {ReadError::integer_field_overflow, 0};
  std::int64_t magnitude = 0;
  if (count > 0) std::from_chars(digits.data(), digits.data() + count, magnitude);
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<std::int32_t>::max() ||
      signed_value < std::numeric_limits<std::int32_t>::min()) {
    return {ReadError::integer_field_overflow, 0};
  }
  value = static_cast<std::int32_t>(signed_value);
  return {};
}

ReadStatus read_real_field(std::string_view field, int d, float& value) noexcept {
  // Blanks are ignored wherever they stand; the rest is the number's text.
  std::array<char, 128> local;
  std::string heap;
  char* text = local.data();
  if (field.size() > local.size()) {
    try {
      heap.resize(field.size());
    } catch (...) {
      return {ReadError::bad_real_field, 0};
    }
    text = heap.data();
  }
  std::size_t length = 0;
  for (const char c : field) {
    if (c != ' ') text[length++] = c;
  }
  float result = 0.0f;
  if (length > 0 && detail::parse_real(std::string_view(text, length), d, true, result) !=
                        detail::NumberParse::ok) {
    return {ReadError::bad_real_field, 0};
  }
  value = result;
  return {};
}

ReadStatus parse_record(const Format& format, std::string_view line,
                        std::span<const Target> targets) {
  std::size_t position = 0;
  std::size_t next = 0;
  for (const FieldCode& code : format.codes()) {
    if (code.kind == FieldCode::Kind::skip) {
      position += static_cast<std::size_t>(code.width);
      continue;
    }
    if (next == targets.size()) return {};
    const Target& target = targets[next++];
    const int item = static_cast<int>(next);
    switch (code.kind) {
      case FieldCode::Kind::integer: {
        auto* const* destination = std::get_if<std::int32_t*>(&target);
        if (destination == nullptr) item_mismatch("parse_record: I field needs an integer target");
        const FieldText field(line, position, static_cast<std::size_t>(code.width));
        ReadStatus status = read_integer_field(field.view(), **destination);
        if (!status) {
          status.item = item;
          return status;
        }
        position += static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::fixed:
      case FieldCode::Kind::general: {
        auto* const* destination = std::get_if<float*>(&target);
        if (destination == nullptr)
          item_mismatch("parse_record: F and G fields need a real target");
        const FieldText field(line, position, static_cast<std::size_t>(code.width));
        ReadStatus status = read_real_field(field.view(), code.digits, **destination);
        if (!status) {
          status.item = item;
          return status;
        }
        position += static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::text: {
        const auto* destination = std::get_if<TextTarget>(&target);
        if (destination == nullptr) item_mismatch("parse_record: A field needs a text target");
        const std::size_t length = static_cast<std::size_t>(std::max(destination->length, 0));
        const std::size_t width = code.width == 0 ? length : static_cast<std::size_t>(code.width);
        const FieldText field(line, position, width);
        // Aw wider than the target keeps the rightmost characters; a
        // narrower one is padded with blanks on the right.
        const std::string_view taken =
            width > length ? field.view().substr(width - length) : field.view();
        destination->text->assign(taken);
        destination->text->append(length - taken.size(), ' ');
        position += width;
        break;
      }
      case FieldCode::Kind::skip:
        break;
    }
  }
  if (next != targets.size()) item_mismatch("parse_record: more targets than field codes");
  return {};
}

// ---- Shared conversions -----------------------------------------------------

namespace detail {

bool round_to_significant(double magnitude, int count, std::uint64_t& digits,
                          int& exponent) noexcept {
  // 10^count must be in the table (and below 2^52).
  if (count < 1 || count > max_exact_scale || !(magnitude > 0.0)) return false;
  // floor(e2 * log10 2) as (e2 * 78913) >> 18, exact for |e2| < 1650; e2 is
  // the binary exponent of the (normal) double.
  const int binary_exponent =
      static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  int e = (binary_exponent * 78913) >> 18;
  const auto limit =
      static_cast<std::uint64_t>(exact_powers_of_ten[static_cast<std::size_t>(count)]);
  std::uint64_t n = 0;
  if (!scaled_significand(magnitude, count - 1 - e, n)) return false;
  if (n > limit) {
    ++e;
    if (!scaled_significand(magnitude, count - 1 - e, n)) return false;
  }
  if (n == limit) {
    ++e;
    n = limit / 10;
  }
  if (n < limit / 10 || n > limit) return false;  // cannot happen; the general path decides
  digits = n;
  exponent = e;
  return true;
}

namespace {

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) noexcept {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<char>(text[i] | 0x20) != lower_word[i]) return false;
  }
  return true;
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

NumberParse parse_real(std::string_view text, int implied_decimals, bool no_digits_is_zero,
                       float& value) noexcept {
  // Nearly every number in the data files is a plain decimal such as
  // -12.5 or 1.5e-3, which std::from_chars reads as it stands. Only those
  // that begin with a digit or a point (after an optional minus sign), that
  // it reads completely and within range, and that need no implied
  // decimals, are taken here; everything else (signs +, Fortran exponents,
  // the words, ranges beyond the floats) goes the long way below.
  if (implied_decimals == 0 && !text.empty()) {
    const std::size_t lead = text[0] == '-' ? 1 : 0;
    if (lead < text.size() && (is_digit(text[lead]) || text[lead] == '.')) {
      float result = 0.0f;
      const char* const last = text.data() + text.size();
      const auto [end, error] =
          std::from_chars(text.data(), last, result, std::chars_format::general);
      if (end == last && error == std::errc{}) {
        value = result;
        return NumberParse::ok;
      }
    }
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) {
    if (!no_digits_is_zero) return NumberParse::bad;
    value = 0.0f;
    return NumberParse::ok;
  }
  const std::string_view rest = text.substr(i);
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) {
    value =
        negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return NumberParse::ok;
  }
  if (equals_ignoring_case(rest, "nan")) {
    value = std::numeric_limits<float>::quiet_NaN();
    return NumberParse::ok;
  }

  // Mantissa: digits with at most one point, at least one digit.
  const std::size_t mantissa_begin = i;
  std::size_t digit_count = 0;
  std::size_t integer_digits = 0;  // digits before the point
  std::size_t first_nonzero = std::string_view::npos;
  bool has_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      if (first_nonzero == std::string_view::npos && c != '0') first_nonzero = digit_count;
      ++digit_count;
      if (!has_point) ++integer_digits;
    } else if (c == '.' && !has_point) {
      has_point = true;
    } else {
      break;
    }
  }
  if (digit_count == 0 && !no_digits_is_zero) return NumberParse::bad;
  const std::string_view mantissa = text.substr(mantissa_begin, i - mantissa_begin);

  // Exponent: a letter E, D or Q with an optional sign, or a sign alone.
  std::int64_t exponent = 0;
  bool plain_exponent = true;  // none, or E with from_chars' own syntax
  if (i < text.size()) {
    const char letter = static_cast<char>(text[i] | 0x20);
    if (letter == 'e' || letter == 'd' || letter == 'q') {
      plain_exponent = letter == 'e';
      ++i;
    } else if (text[i] == '+' || text[i] == '-') {
      plain_exponent = false;
    } else {
      return NumberParse::bad;
    }
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative_exponent = text[i] == '-';
      ++i;
    }
    const std::size_t exponent_begin = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == exponent_begin || i != text.size()) return NumberParse::bad;
    // An exponent beyond any 4-byte real's range is clamped; it only decides
    // between zero and infinity then. The clamp grows with the mantissa,
    // whose digits may make up for an exponent of the same size
    // ("1000...0D-200000" with 200000 zeros is 1).
    constexpr std::int64_t exponent_clamp = 100000;
    const std::int64_t clamp = exponent_clamp + static_cast<std::int64_t>(mantissa.size());
    std::int64_t parsed = 0;
    const auto converted = std::from_chars(text.data() + exponent_begin, text.data() + i, parsed);
    exponent = converted.ec == std::errc{} ? std::min<std::int64_t>(parsed, clamp) : clamp;
    if (negative_exponent) exponent = -exponent;
  }
  if (digit_count == 0) {
    // A field without digits ("-.", ".E5") reads as zero, as in gfortran.
    value = negative ? -0.0f : 0.0f;
    return NumberParse::ok;
  }
  const bool scaled = !has_point && implied_decimals != 0;
  if (scaled) exponent -= implied_decimals;

  // The text after the sign goes to from_chars as it stands when its
  // exponent (if any) is in from_chars' own E form; otherwise a normalised
  // copy is made: mantissa, 'e', exponent.
  std::array<char, 160> local;
  std::string heap;
  const char* begin = text.data() + mantissa_begin;
  const char* end = text.data() + text.size();
  if (scaled || !plain_exponent) {
    char* buffer = local.data();
    const std::size_t needed = mantissa.size() + 24;
    if (needed > local.size()) {
      try {
        heap.resize(needed);
      } catch (...) {
        return NumberParse::bad;
      }
      buffer = heap.data();
    }
    std::memcpy(buffer, mantissa.data(), mantissa.size());
    char* p = buffer + mantissa.size();
    *p++ = 'e';
    begin = buffer;
    end = std::to_chars(p, buffer + needed, exponent).ptr;
  }

  float result = 0.0f;
  const auto converted = std::from_chars(begin, end, result, std::chars_format::general);
  if (converted.ec == std::errc::result_out_of_range) {
    // Beyond the largest finite value or below the smallest subnormal: the
    // decimal magnitude (position of the first non-zero digit) tells which.
    const std::int64_t magnitude = exponent + static_cast<std::int64_t>(integer_digits) -
                                   static_cast<std::int64_t>(first_nonzero);
    result = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (converted.ec != std::errc{} || converted.ptr != end) {
    return NumberParse::bad;
  }
  value = negative ? -result : result;
  return NumberParse::ok;
}

NumberParse parse_integer(std::string_view text, std::int32_t& value) noexcept {
  // std::from_chars takes a minus sign but not a plus sign; a plus sign must
  // be followed by a digit. Any character that is not part of the number
  // makes the text bad, also when the digits before it overflow.
  const char* first = text.data();
  const char* const last = first + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first == last || !is_digit(*first)) return NumberParse::bad;
  }
  std::int32_t result = 0;
  const auto [end, error] = std::from_chars(first, last, result);
  if (end != last || error == std::errc::invalid_argument) return NumberParse::bad;
  if (error == std::errc::result_out_of_range) return NumberParse::overflow;
  value = result;
  return NumberParse::ok;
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

}  // namespace detail

}  // namespace zelkrchtest1::textio
