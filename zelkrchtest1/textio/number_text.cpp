// Number <-> text conversions shared by the field writers, the field readers
// and the free-format reads: exact decimal rounding of a 4-byte real, and
// the parsing of integers and reals.
#include "zelkrchtest1/textio/number_text.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace zelkrchtest1::textio::detail {

namespace {

// ---- Exact rounding by scaling ---------------------------------------------
//
// A 4-byte real has a 24-bit significand and 10^k = 2^k * 5^k with 5^12 below
// 2^28, so for k <= 12 the double product x * 10^k carries at most 52
// significant bits: it is exact. Below 2^52, adding and subtracting 2^52
// (in the default round-to-nearest-even mode) rounds it to an integer
// exactly, ties to even, and std::to_chars of that integer gives the same
// digits as std::to_chars(x, fixed/scientific, precision) at a fraction of
// the cost. Values outside this range take the general std::to_chars path.

constexpr double two_to_the_52 = 4503599627370496.0;

}  // namespace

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

namespace {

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

}  // namespace

// Digits of n = round(x * 10^s), s = count - 1 - e. The estimate e =
// floor(e2 * log10 2), x in [2^e2, 2^(e2+1)), is the decimal exponent of x or
// one below it; n = 10^count means either (rounding up to the next power of
// ten, or x itself at 10^(e+1)) that the result is 1000... with the exponent
// e + 1, and n > 10^count that e was one low.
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

}  // namespace zelkrchtest1::textio::detail
