#!/usr/bin/env python3
"""Expected values of the log, sin and cos tables in elementary_trig_log_test.cpp.

The hardest arguments come from the exhaustive search of
elementary_hard_case_search.cpp (MPFR), whose output this script reads:

    g++ -std=c++20 -O2 -ffp-contract=off elementary_hard_case_search.cpp -lmpfr -lgmp -pthread
    ./a.out > cases.txt
    python3 elementary_hard_cases_trig_log.py cases.txt

Every case is computed again here, independently of MPFR, with mpmath at 400
bits (pi and the functions of mpmath's own), rounded once to binary32 (ties to
even, subnormals). The distance to the rounding midpoint is checked against
the search's (so both computations agree on why the case is hard), and a value
within 2^-300 of its midpoint is refused, so every printed rounding is
decided. To the searched cases the script adds exact, tiny, subnormal and
huge arguments and the edges of rounding to x (sin) and to 1 (cos). Prints the
C++ rows of the tables: the argument, the correctly rounded value and the
distance of the exact value to the nearest rounding midpoint in ulps.
"""
import struct
import sys
from fractions import Fraction

import mpmath

mpmath.mp.prec = 400
INF = float("inf")


def bits_to_float(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def float_to_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def mpf_fraction(v):
    """An mpf exactly as a Fraction."""
    sign, man, exp, _ = mpmath.mpf(v)._mpf_
    q = Fraction(int(man)) * (Fraction(2) ** int(exp))
    return -q if sign else q


def round_f32(v):
    """An mpf value rounded to binary32; also returns the distance of v to the
    nearest midpoint in ulps (on the grid of the result's binade)."""
    q = mpf_fraction(v)
    if q == 0:
        return 0.0, Fraction(1, 2)
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    quantum = Fraction(2) ** max(e - 23, -149)
    n = a / quantum
    floor = n.numerator // n.denominator
    frac = n - floor
    distance = abs(frac - Fraction(1, 2))
    assert distance * quantum > Fraction(1, 2 ** 300) * a, f"undecided: {float(q)}"
    if frac > Fraction(1, 2):
        floor += 1
    value = floor * quantum
    assert value < Fraction(2) ** 128
    return sign * float(value), distance


FUNCTIONS = {"log": mpmath.log, "sin": mpmath.sin, "cos": mpmath.cos}


def value(name, x):
    return round_f32(FUNCTIONS[name](mpmath.mpf(x)))


def c(v):
    if v == 0:
        return "-0.0f" if str(v).startswith("-") else "0.0f"
    mantissa, exponent = float.hex(v).split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    return f"{mantissa}p{exponent}f"


def nearest_float(target):
    """The binary32 number nearest to a positive mpf (normal range)."""
    return round_f32(target)[0]


def neighbours(x, count=1):
    b = float_to_bits(x)
    return [bits_to_float(b + k) for k in range(-count, count + 1)]


def main():
    rows = {"log": [], "sin": [], "cos": []}
    hard = {"log": [], "sin": [], "cos": []}
    reduced = []
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if parts[0] == "mid":
                name, x = parts[1], bits_to_float(int(parts[2], 16))
                want, distance = value(name, x)
                reported = float(parts[3])
                assert abs(float(distance) - reported) <= 1e-3 * reported + 1e-12, (name, x)
                hard[name].append((x, float(distance)))
            elif parts[0] == "reduced":
                x = bits_to_float(int(parts[1], 16))
                half_pi = mpmath.pi / 2
                n = mpmath.nint(mpmath.mpf(x) / half_pi)
                r = abs(mpmath.mpf(x) - n * half_pi)
                assert abs(float(r) - float(parts[2])) <= 1e-3 * float(r), x
                reduced.append((x, float(r)))

    # The searched cases, the hardest first, each with its distance.
    for name in rows:
        for x, distance in hard[name][:8]:
            rows[name].append((x, f"{distance:.2e} ulp from a midpoint"))
    for x, r in reduced:
        for name in ("sin", "cos"):
            rows[name].append((x, f"|x - n pi/2| = {r:.2e}"))

    # log: exact, next to 1, the ends of the range, subnormals.
    for x in [1.0, 2.0, 0.5, bits_to_float(0x3F800001), bits_to_float(0x3F7FFFFF), 10.0,
              bits_to_float(0x7F7FFFFF), bits_to_float(0x00800000), bits_to_float(0x007FFFFF),
              bits_to_float(1), bits_to_float(3), 2.0 ** -140]:
        rows["log"].append((x, "exact, next to 1, range ends or subnormal"))
    # sin: +-0 handled in C++; tiny and subnormal arguments, where sin x rounds
    # to x; the edge where x^3/6 reaches half an ulp below x; pi and others.
    for x in [bits_to_float(1), 2.0 ** -140, 2.0 ** -60, 2.0 ** -12, 1.0, 3.0, 1.0e4]:
        rows["sin"].append((x, "tiny, subnormal or ordinary"))
    # x - x^3/6 = x - ulp(x)/2 for x in [2^-12, 2^-11): x^2 = 6 2^-24 x / x...
    # solved numerically: the first float whose sine does not round to itself.
    lo, hi = 2 ** -13, 2 ** -9
    x = bits_to_float(float_to_bits(lo))
    b = float_to_bits(lo)
    b_hi = float_to_bits(hi)
    while b < b_hi:  # bisection on bit patterns for the first sin(x) != x
        mid_b = (b + b_hi) // 2
        # sin x rounds to x exactly up to some point, not beyond
        if value("sin", bits_to_float(mid_b))[0] == bits_to_float(mid_b):
            b = mid_b + 1
        else:
            b_hi = mid_b
    for x in neighbours(bits_to_float(b)):
        rows["sin"].append((x, "edge of sin x rounding to x"))
    # cos: 1 for tiny x; the edge of rounding to 1 (x near 2^-12).
    for x in [bits_to_float(1), 2.0 ** -140, 2.0 ** -30, 1.0, 3.0, 1.0e4]:
        rows["cos"].append((x, "tiny, subnormal or ordinary"))
    for x in neighbours(2.0 ** -12, 2):
        rows["cos"].append((x, "edge of cos x rounding to 1"))

    for name, items in rows.items():
        print(f"// {name}")
        seen = set()
        for x, why in items:
            if x in seen:
                continue
            seen.add(x)
            want, distance = value(name, x)
            print(f"    {{{c(x)}, {c(want)}, {float(distance):.3e}f}},  // {why}")


if __name__ == "__main__":
    main()
