// Field writers: fixed-column records from a Format, the single fields
// they are made of, and the free-format real field of console lines.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "zelkrchtest1/textio/format_spec.hpp"
#include "zelkrchtest1/textio/number_text.hpp"

namespace zelkrchtest1::textio {

/// One data item of a written record.
using Item = std::variant<std::int32_t, float, std::string_view>;

/// Appends the characters of one record (no line end) to `line`.
void format_record(const Format& format, std::span<const Item> items, std::string& line);

// Field writers: each writes exactly w characters at `out` and returns out + w.
// They are the building blocks of format_record and of the hot output loops.
char* put_integer(char* out, int w, int m, std::int32_t value) noexcept;  // Iw, Iw.m (m < 0: none)
char* put_fixed(char* out, int w, int d, float value) noexcept;           // Fw.d
char* put_general(char* out, int w, int d, float value) noexcept;         // Gw.d

// Field writers with the width known at compile time, for the hot output
// loops: exactly the characters of put_integer(out, W, -1, value) and
// put_general(out, W, D, value), without the general writers' variable-size
// copies. Values the exact path does not reach go to put_general.

template <int W>
char* put_integer_field(char* out, std::int32_t value) noexcept {
  static_assert(W >= 1);
  constexpr int most_characters = 11;  // -2147483648
  char text[most_characters];
  const int length =
      static_cast<int>(std::to_chars(text, text + most_characters, value).ptr - text);
  if (length > W) {
    std::memset(out, '*', W);
    return out + W;
  }
  std::memset(out, ' ', W);
  char* p = out + (W - length);
  for (int i = 0; i < length; ++i) p[i] = text[i];
  return out + W;
}

template <int W, int D>
char* put_general_field(char* out, float value) noexcept {
  // Room for [-]0.<D digits>E+xx, so that neither form ever needs asterisks
  // or drops its leading zero for lack of room.
  static_assert(D >= 1 && D <= 12 && W >= D + 7);
  // D digits fit 32 bits up to D = 9.
  using Digits = std::conditional_t<(D <= 9), std::uint32_t, std::uint64_t>;
  std::uint64_t n = 0;
  int e = 0;
  if (!std::isfinite(value) || value == 0.0f ||
      !detail::round_to_significant(std::fabs(static_cast<double>(value)), D, n, e)) {
    return put_general(out, W, D, value);
  }
  const int sign = std::signbit(value) ? 1 : 0;
  const auto digits = static_cast<Digits>(n);
  std::memset(out, ' ', W);
  // The digits are written straight into the field by std::to_chars.
  if (e < -1 || e >= D) {
    // Exponent form [-]0.ddd...E+xx, right-justified; a 4-byte real's
    // decimal exponent has at most two digits.
    char* p = out + (W - (D + 6 + sign));
    if (sign != 0) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    p = std::to_chars(p, p + D, digits).ptr;  // exactly D digits
    const int shown = e + 1;
    *p++ = 'E';
    *p++ = shown < 0 ? '-' : '+';
    const int magnitude = shown < 0 ? -shown : shown;
    if (magnitude < 10) *p++ = '0';
    std::to_chars(p, p + 2, magnitude);
    return out + W;
  }
  // Fixed form F(W-4).(D-k) and four blanks, k the integer digits; with no
  // integer digit a 0 stands before the point. The fraction's digits are
  // those of 10^(D-k) + fraction after its leading 1, whose place the point
  // takes.
  constexpr auto powers = [] {
    std::array<Digits, D + 1> table{};
    table[0] = 1;
    for (int i = 1; i <= D; ++i) table[i] = table[i - 1] * 10;
    return table;
  }();
  const int k = e >= 0 ? e + 1 : 0;
  const Digits scale = powers[static_cast<std::size_t>(D - k)];
  const Digits integer = digits / scale;
  const Digits fraction = digits - integer * scale;
  const int length = sign + (k == 0 ? 1 : k) + 1 + (D - k);
  char* p = out + (W - 4 - length);
  if (sign != 0) *p++ = '-';
  p = std::to_chars(p, p + k + 1, integer).ptr;  // k digits, or the 0 when k = 0
  std::to_chars(p, p + (D - k) + 1, scale + fraction);
  *p = '.';
  return out + W;
}

/// Width of a real in a free-format line.
inline constexpr int list_real_width = 16;
/// Writes the free-format form of a real: list_real_width characters.
char* put_list_real(char* out, float value) noexcept;

}  // namespace zelkrchtest1::textio
