#!/usr/bin/env python3
"""Writes quadrature/include/quadrature/detail/elementary_tables.hpp.

Every constant of the correctly rounded exp, pow, log, sin and cos is
computed here in exact rational or integer arithmetic (fractions; pi by
Machin's formula in integers) or in decimal arithmetic with 80 significant
digits, and split into double-double pairs (hi = value rounded to double,
lo = remainder rounded to double), so |hi + lo - value| <= 2^-106 |value|.

Usage: python3 quadrature/tools/generate_elementary_tables.py [output]
"""
import decimal
import struct
import sys
from fractions import Fraction
from pathlib import Path

decimal.getcontext().prec = 80
D = decimal.Decimal
LN2 = D(2).ln()

EXP_TABLE_BITS = 6            # 2^(j/64), j = 0..63
LOG_TABLE_BITS = 7            # 128 intervals of the reduced mantissa
LOG_OFFSET = 0x3F330000       # bits of 0.69921875: reduced mantissa in [0.699, 1.398)
RECIPROCAL_BITS = 9           # significant bits of the table's reciprocals
TWO_OVER_PI_WORDS = 11        # 32-bit words of 2/pi's bits, after one zero word
PI_BITS = 512                 # binary digits of pi computed (far more than used)


def arctan_inverse(n, bits):
    """floor(arctan(1/n) 2^bits) within a few units, by its alternating series
    in integers (guard bits absorb the truncations)."""
    guard = 32
    one = 1 << (bits + guard)
    total = 0
    power = one // n  # 2^(bits+guard) / n^(2k+1)
    k = 0
    while power:
        term = power // (2 * k + 1)
        total += -term if k % 2 else term
        power //= n * n
        k += 1
    return total >> guard


def pi_fraction():
    """pi to within 2^-(PI_BITS-8), as a Fraction, by Machin's formula
    pi = 16 arctan(1/5) - 4 arctan(1/239)."""
    scaled = 16 * arctan_inverse(5, PI_BITS) - 4 * arctan_inverse(239, PI_BITS)
    return Fraction(scaled, 1 << PI_BITS)


def frac(d):
    return Fraction(d)


def to_double(q):
    """Nearest double of the rational q (ties to even)."""
    return float(q)  # Fraction -> float is correctly rounded


def dd(q):
    hi = to_double(q)
    lo = to_double(q - Fraction(hi))
    return hi, lo


def round_to_bits(q, bits):
    """q rounded to `bits` significant bits (nearest)."""
    if q == 0:
        return Fraction(0)
    e = 0
    a = abs(q)
    while a >= 2:
        a /= 2
        e += 1
    while a < 1:
        a *= 2
        e -= 1
    scaled = q * Fraction(2) ** (bits - 1 - e)
    n = round(scaled)  # round half to even
    return Fraction(n) * Fraction(2) ** (e - bits + 1)


def hexd(x):
    return float.hex(x)


def float_from_bits(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parent.parent / "include/quadrature/detail/elementary_tables.hpp")
    n = 1 << EXP_TABLE_BITS
    ln2 = frac(LN2)
    step = ln2 / n
    # ln2/64 in three parts: the first two with 32 significant bits each, so
    # that k * part is exact for |k| < 2^21.
    step_hi = round_to_bits(step, 32)
    step_mid = round_to_bits(step - step_hi, 32)
    step_lo = to_double(step - step_hi - step_mid)
    ln2_hi = round_to_bits(ln2, 32)
    ln2_mid = round_to_bits(ln2 - ln2_hi, 32)
    ln2_lo = to_double(ln2 - ln2_hi - ln2_mid)

    exp2 = []
    for j in range(n):
        v = frac((D(j) / D(n) * LN2).exp())
        exp2.append(dd(v))

    # log table: reduced mantissa intervals i = 0..127; each interval's
    # reciprocal c (9 bits) of its centre, 1 for the two intervals next to 1.
    recips = []
    logs = []
    max_z = Fraction(0)
    width = 1 << (23 - LOG_TABLE_BITS)
    for i in range(1 << LOG_TABLE_BITS):
        lo_bits = LOG_OFFSET + i * width
        hi_bits = lo_bits + width  # exclusive
        m_lo = Fraction(float_from_bits(lo_bits))
        m_hi = Fraction(float_from_bits(hi_bits - 1))
        one = float_from_bits(0x3F800000)
        if m_lo <= 1 <= Fraction(float_from_bits(hi_bits)) or m_hi == Fraction(one) - Fraction(1, 1 << 24):
            c = Fraction(1)
        else:
            c = round_to_bits(1 / ((m_lo + m_hi) / 2), RECIPROCAL_BITS)
        recips.append(c)
        for m in (m_lo, m_hi):
            max_z = max(max_z, abs(m * c - 1))
        if c == 1:
            logs.append((0.0, 0.0))
        else:
            logs.append(dd(frac((D(c.denominator) / D(c.numerator)).ln())))
    # sin and cos: pi/2 for Cody-Waite (two 32-bit parts and a double) and as
    # a double-double; the bits of 2/pi for the reduction of large arguments.
    pi = pi_fraction()
    pio2 = pi / 2
    pio2_hi = round_to_bits(pio2, 32)
    pio2_mid = round_to_bits(pio2 - pio2_hi, 32)
    pio2_lo = to_double(pio2 - pio2_hi - pio2_mid)
    two_over_pi = 2 / pi
    total_bits = 32 * TWO_OVER_PI_WORDS
    # The truncation of pi (below 2^-500) moves no bit of the 352 kept: check
    # that the truncated value is not within that of a multiple of 2^-352.
    scaled = two_over_pi * (1 << total_bits)
    floor_bits = scaled.numerator // scaled.denominator
    assert Fraction(1, 1 << 400) < scaled - floor_bits < 1 - Fraction(1, 1 << 400)
    words = [0] + [(floor_bits >> (32 * (TWO_OVER_PI_WORDS - 1 - i))) & 0xFFFFFFFF
                   for i in range(TWO_OVER_PI_WORDS)]
    # Taylor coefficients: exp: 1/n!, log1p: (-1)^(n+1)/n.
    fact = 1
    exp_coeffs = []
    for k in range(0, 16):
        if k > 0:
            fact *= k
        exp_coeffs.append(dd(Fraction(1, fact)))
    log_coeffs = [dd(Fraction((-1) ** (k + 1), k)) for k in range(1, 24)]
    # sin: (-1)^k/(2k+1)!, cos: (-1)^k/(2k)!, k = 0..14.
    factorials = [1]
    for k in range(1, 30):
        factorials.append(factorials[-1] * k)
    sin_coeffs = [dd(Fraction((-1) ** k, factorials[2 * k + 1])) for k in range(15)]
    cos_coeffs = [dd(Fraction((-1) ** k, factorials[2 * k])) for k in range(15)]

    lines = []
    w = lines.append
    w("// Generated by quadrature/tools/generate_elementary_tables.py. Do not edit.")
    w("//")
    w("// Constants of the correctly rounded exp, pow, log, sin and cos")
    w("// (elementary_functions.hpp).")
    w("// A pair {hi, lo} is a double-double: hi + lo equals the exact value to")
    w("// within 2^-106 of it.")
    w("#pragma once")
    w("")
    w("namespace quadrature::detail {")
    w("")
    w("struct DoubleDouble {")
    w("  double hi;")
    w("  double lo;")
    w("};")
    w("")
    w(f"inline constexpr int exp_table_bits = {EXP_TABLE_BITS};")
    w(f"inline constexpr int log_table_bits = {LOG_TABLE_BITS};")
    w(f"/// Bits of 0.69921875: the reduced mantissa of pow's logarithm lies in [0.699, 1.398).")
    w(f"inline constexpr unsigned log_offset_bits = 0x{LOG_OFFSET:08X}u;")
    w(f"/// Largest |m c - 1| over the log table's intervals: {float(max_z):.6g} (< 2^-7).")
    assert max_z < Fraction(1, 128)
    w("")
    w("/// 64/ln 2, rounded to double.")
    w(f"inline constexpr double inv_exp_step = {hexd(to_double(n / ln2))};")
    w("/// ln2/64 = step_hi + step_mid + step_lo; step_hi and step_mid have 32")
    w("/// significant bits each, so k * step_hi and k * step_mid are exact for |k| < 2^21.")
    w(f"inline constexpr double exp_step_hi = {hexd(float(step_hi))};")
    w(f"inline constexpr double exp_step_mid = {hexd(float(step_mid))};")
    w(f"inline constexpr double exp_step_lo = {hexd(step_lo)};")
    w("/// ln 2 = ln2_hi + ln2_mid + ln2_lo, split like the step.")
    w(f"inline constexpr double ln2_hi = {hexd(float(ln2_hi))};")
    w(f"inline constexpr double ln2_mid = {hexd(float(ln2_mid))};")
    w(f"inline constexpr double ln2_lo = {hexd(ln2_lo)};")
    w("")
    w("/// 2^(j/64) for j = 0..63.")
    w(f"inline constexpr DoubleDouble exp2_table[{n}] = {{")
    for hi, lo in exp2:
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    w("};")
    w("")
    w("/// Reciprocals c of the log table's intervals (9 significant bits, so m c")
    w("/// is exact in double for a 24-bit m; 1 for the two intervals next to 1).")
    w(f"inline constexpr double log_reciprocal[{1 << LOG_TABLE_BITS}] = {{")
    for c in recips:
        w(f"    {hexd(float(c))},")
    w("};")
    w("")
    w("/// -ln c for each reciprocal above.")
    w(f"inline constexpr DoubleDouble log_of_inverse[{1 << LOG_TABLE_BITS}] = {{")
    for hi, lo in logs:
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    w("};")
    w("")
    w("/// 1/k! for k = 0..15.")
    w(f"inline constexpr DoubleDouble exp_taylor[{len(exp_coeffs)}] = {{")
    for hi, lo in exp_coeffs:
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    w("};")
    w("")
    w("/// (-1)^(k+1)/k for k = 1..23: the Taylor coefficients of ln(1 + z).")
    w(f"inline constexpr DoubleDouble log1p_taylor[{len(log_coeffs)}] = {{")
    for hi, lo in log_coeffs:
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    w("};")
    w("")
    w("/// 2/pi rounded to double.")
    w(f"inline constexpr double two_over_pi = {hexd(to_double(two_over_pi))};")
    w("/// pi/2 = pio2_hi + pio2_mid + pio2_lo; pio2_hi and pio2_mid have 32")
    w("/// significant bits each, so k * pio2_hi and k * pio2_mid are exact for |k| < 2^21.")
    w(f"inline constexpr double pio2_hi = {hexd(float(pio2_hi))};")
    w(f"inline constexpr double pio2_mid = {hexd(float(pio2_mid))};")
    w(f"inline constexpr double pio2_lo = {hexd(pio2_lo)};")
    w("/// pi/2 as a double-double.")
    hi, lo = dd(pio2)
    w(f"inline constexpr DoubleDouble pio2_dd = {{{hexd(hi)}, {hexd(lo)}}};")
    w("/// The binary digits of 2/pi in 32-bit words, most significant first, after")
    w("/// one zero word: word i (i >= 1) holds the bits of weight 2^-(32(i-1)+1) to")
    w(f"/// 2^-32i, so 2/pi = sum of word i 2^-32i, to within 2^-{total_bits}.")
    w(f"inline constexpr unsigned two_over_pi_bits[{len(words)}] = {{")
    for i in range(0, len(words), 4):
        w("    " + " ".join(f"0x{v:08X}u," for v in words[i:i + 4]))
    w("};")
    w("")
    w("/// (-1)^k/(2k+1)! for k = 0..14: the Taylor coefficients of sin r in powers r^(2k+1).")
    w(f"inline constexpr DoubleDouble sin_taylor[{len(sin_coeffs)}] = {{")
    for hi, lo in sin_coeffs:
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    w("};")
    w("")
    w("/// (-1)^k/(2k)! for k = 0..14: the Taylor coefficients of cos r in powers r^2k.")
    w(f"inline constexpr DoubleDouble cos_taylor[{len(cos_coeffs)}] = {{")
    for hi, lo in cos_coeffs:
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},")
    w("};")
    w("")
    w("}  // namespace quadrature::detail")
    out.write_text("\n".join(lines) + "\n")
    print(f"max |z| = {float(max_z)!r}")


if __name__ == "__main__":
    main()
