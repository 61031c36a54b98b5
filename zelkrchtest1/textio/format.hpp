// Format strings of field codes and fixed-column records.
//
// A format string such as "(i6,2i5,3f15.10,i10,2f15.10)" is parsed once into
// a Format; records are then written or read field by field. Codes: Iw, Iw.m,
// Fw.d, Gw.d, A, Aw, nX, with repeat counts and letters in either case.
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
#include <vector>

#include "zelkrchtest1/textio/read_status.hpp"

namespace zelkrchtest1::textio {

struct FieldCode {
  enum class Kind : std::uint8_t { integer, fixed, general, text, skip };
  Kind kind;
  int width;   // w (0 for A without width); n for nX
  int digits;  // m of Iw.m (-1 if absent), d of Fw.d / Gw.d
};

class Format {
 public:
  /// Parses a format string; repeat counts are expanded. Throws
  /// std::invalid_argument for a malformed string (a programming error),
  /// also for a repeat count, width or digit count above 65536, an
  /// expansion to more than 65536 codes or groups nested over 64 deep.
  static Format parse(std::string_view spec);
  [[nodiscard]] std::span<const FieldCode> codes() const noexcept { return codes_; }

 private:
  std::vector<FieldCode> codes_;
};

/// One data item of a written record.
using Item = std::variant<std::int32_t, float, std::string_view>;

/// Appends the characters of one record (no line end) to `line`.
void format_record(const Format& format, std::span<const Item> items, std::string& line);

// Field writers: each writes exactly w characters at `out` and returns out + w.
// They are the building blocks of format_record and of the hot output loops.
char* put_integer(char* out, int w, int m, std::int32_t value) noexcept;  // Iw, Iw.m (m < 0: none)
char* put_fixed(char* out, int w, int d, float value) noexcept;           // Fw.d
char* put_general(char* out, int w, int d, float value) noexcept;         // Gw.d

namespace detail {
/// The `count` significant digits of a positive value held by a 4-byte real,
/// correctly rounded (ties to even), as the integer `digits` in
/// [10^(count-1), 10^count), and the decimal exponent of the rounded value
/// (d.ddd x 10^exponent), by exact integer arithmetic. False, and nothing
/// set, for counts above 12 and magnitudes the exact arithmetic does not
/// reach (below about 10^-37, or large ones); the field writers then take
/// the general std::to_chars path.
bool round_to_significant(double magnitude, int count, std::uint64_t& digits,
                          int& exponent) noexcept;
}  // namespace detail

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

/// One target of a fixed-column read.
struct TextTarget {
  std::string* text;
  int length;  // the target's length in characters
};
using Target = std::variant<std::int32_t*, float*, TextTarget>;

/// Reads one line into the targets. On failure the failing target and the
/// ones after it are left unchanged.
ReadStatus parse_record(const Format& format, std::string_view line,
                        std::span<const Target> targets);

// Field readers for the fixed-column codes (the field text is exactly the w
// characters taken from the line, blank-padded when the line ended earlier).
ReadStatus read_integer_field(std::string_view field, std::int32_t& value) noexcept;
ReadStatus read_real_field(std::string_view field, int d, float& value) noexcept;

}  // namespace zelkrchtest1::textio
