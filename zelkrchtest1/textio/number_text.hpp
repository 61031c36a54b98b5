// Number <-> text conversions inside the text layer: the exact decimal
// rounding of a 4-byte real and the parsing of numbers, shared by the field
// writers, the field readers and the free-format reads.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zelkrchtest1::textio {

namespace detail {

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

/// Largest power of ten whose scaling of a 4-byte real is exact in double.
inline constexpr int max_exact_scale = 12;
inline constexpr std::array<double, max_exact_scale + 1> exact_powers_of_ten = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

/// round(magnitude * 10^scale), ties to even, for a magnitude held by a
/// 4-byte real, when the double product is exact (scale 0 ... 12 and a
/// product below 2^52); false otherwise.
bool scaled_integer(double magnitude, int scale, std::uint64_t& n) noexcept;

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
}  // namespace zelkrchtest1::textio
