// Number <-> text conversions shared by the fixed-column fields and the
// free-format reads and writes. Internal to the text layer.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelkrchtest1::textio::detail {

/// Outcome of converting one token.
enum class NumberParse : std::uint8_t { ok, bad, overflow };

/// Reads a real number written without blanks: an optional sign, digits with
/// at most one decimal point, and an optional exponent (E, D or Q in either
/// case followed by an optional sign and digits, or a sign alone followed by
/// digits), or one of the words Inf, Infinity, NaN with an optional sign.
/// Without a decimal point the digits are scaled by 10^-implied_decimals.
/// With `no_digits_is_zero` (fixed-column fields) a mantissa without digits,
/// a lone sign or point for instance, reads as zero. The result
/// is the 4-byte real nearest to the decimal value (infinity beyond the
/// largest finite value, zero below the smallest subnormal).
NumberParse parse_real(std::string_view text, int implied_decimals, bool no_digits_is_zero,
                       float& value) noexcept;

/// Reads an optionally signed string of decimal digits (no blanks) into a
/// 4-byte integer.
NumberParse parse_integer(std::string_view text, std::int32_t& value) noexcept;

/// Width of a real in a free-format line.
inline constexpr int list_real_width = 16;
/// Writes the free-format form of a real: list_real_width characters.
char* put_list_real(char* out, float value) noexcept;

}  // namespace zelkrchtest1::textio::detail
