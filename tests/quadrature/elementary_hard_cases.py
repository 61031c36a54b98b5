#!/usr/bin/env python3
"""Expected values of the hard-case tables in elementary_functions_test.cpp.

Each exact value is computed with rational arithmetic (fractions) when it is
rational, otherwise with 100-digit decimal arithmetic, and rounded once to
binary32 (ties to even, subnormals, overflow to inf). A decimal value that lies
within 10^-80 of a rounding boundary is refused, so every printed rounding is
decided. Prints the C++ rows of the tables.
"""
import decimal
import struct
from fractions import Fraction

decimal.getcontext().prec = 100
D = decimal.Decimal
INF = float("inf")


def f32(v):
    """A Python float rounded to binary32, as a C++ float literal would be."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def bits(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def round_f32(q, tolerance=Fraction(0)):
    """q (Fraction) rounded to binary32; refuses when a rounding boundary lies
    within tolerance * |q| of q."""
    if q == 0:
        return 0.0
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
    if tolerance:
        assert abs(frac - Fraction(1, 2)) * quantum > tolerance * a, f"too close to a boundary: {float(q)}"
    if frac > Fraction(1, 2) or (frac == Fraction(1, 2) and floor % 2 == 1):
        floor += 1
    value = floor * quantum
    if value >= Fraction(2) ** 128:
        return sign * INF
    return sign * float(value)


TOL = Fraction(1, 10**80)


def integer_root(n, q):
    r = round(n ** (1.0 / q)) if n < 2**1000 else None
    if r is None:
        return None
    for c in (r - 1, r, r + 1):
        if c >= 0 and c**q == n:
            return c
    return None


def exact_root(fx, q):
    """fx^(1/q) when it is rational, else None."""
    if q == 1:
        return fx
    num, den = integer_root(fx.numerator, q), integer_root(fx.denominator, q)
    if num is None or den is None:
        return None
    return Fraction(num, den)


def exp_f32(x):
    return round_f32(Fraction(D(x).exp()), TOL)


def pow_f32(x, y):
    """x > 0."""
    fx, fy = Fraction(x), Fraction(y)
    root = exact_root(fx, fy.denominator) if abs(fy.numerator) <= 1000 else None
    if root is not None:  # a rational value, computed exactly
        return round_f32(root ** fy.numerator)
    return round_f32(Fraction((D(fy.numerator) / D(fy.denominator) * D(x).ln()).exp()), TOL)


def c(v):
    if v == INF:
        return "inf"
    if v == -INF:
        return "-inf"
    if v == 0:
        return "-0.0f" if str(v).startswith("-") else "0.0f"
    mantissa, exponent = float.hex(v).split("p")
    mantissa = mantissa.rstrip("0").rstrip(".")
    return f"{mantissa}p{exponent}"


def lit(v):
    s = c(v)
    return s if s in ("inf", "-inf", "0.0f", "-0.0f") else s + "f"


def neighbours(x, count=1):
    b = struct.unpack("<I", struct.pack("<f", x))[0]
    return [bits(b + k) for k in range(-count, count + 1)]


def floats_near(target):
    """The binary32 number nearest to a positive Decimal (within range)."""
    return round_f32(Fraction(target))


print("// exp")
exp_cases = [0.0, 1.0, -1.0, 2.0**-25, 2.0**-24, -(2.0**-25), -(2.0**-24), 0.5, 10.0, -10.0, -104.0]
# Around the overflow edge ln(2^128 - 2^103) and around ln(2^-150),
# ln(1.5 2^-149) (the first two subnormal rounding edges) and ln(2^-126)
# (the edge between subnormal and normal results).
edges = [
    (D(2) ** 128 - D(2) ** 103).ln(),
    (D(2) ** -150).ln(),
    (D(3) * D(2) ** -150).ln(),
    (D(2) ** -126).ln(),
]
for edge in edges:
    exp_cases += neighbours(floats_near(edge))
for x in exp_cases:
    print(f"    {{{lit(x)}, {lit(exp_f32(x))}}},")

print("// pow, positive x")
pow_cases = [
    (4.0, 0.5), (9.0, 1.5), (2.0, -149.0), (2.0, -150.0), (0.5, 149.0), (2.0, 127.0), (2.0, 128.0),
    (2.0, -149.5), (10.0, 38.0), (10.0, -45.0),
    # exactly halfway between two floats
    (1.0 + 2.0**-12, 2.0), (66049.0, 1.5), (67081.0, 1.5), (3 * 2.0**-75, 2.0), (3 * 2.0**-50, 3.0),
    ((1 + 2.0**-12) * 2.0**-64, 2.0),
    # results near the largest float
    (bits(0x7F7FFFFF), 1.0), (bits(0x5F7FFFFF), 2.0), (2.0**64, 2.0), (bits(0x7F7FFFFF), bits(0x3F7FFFFF)),
    (bits(0x7F7FFFFF), bits(0x3F800001)),
    # huge y with x near 1
    (1 + 2.0**-23, 2.0**29), (1 + 2.0**-23, 2.0**30), (1 - 2.0**-24, 2.0**30), (1 - 2.0**-24, 2.0**31),
    (1 + 2.0**-23, -(2.0**29)), (bits(0x3F800001), 1.0e9), (bits(0x3F7FFFFF), -1.0e9),
    (1.0001, 887000.0), (1 + 2.0**-23, 2.0**24 - 1),
]
# x^1.5 and x^1.2 around the overflow edge and the first subnormal edges.
for y, targets in ((1.5, [D(2) ** 128 - D(2) ** 103, D(2) ** -150, D(3) * D(2) ** -150]),
                   (1.2, [D(2) ** 128 - D(2) ** 103, D(2) ** -150])):
    fy = D(Fraction(f32(y)).numerator) / D(Fraction(f32(y)).denominator)
    for t in targets:
        x0 = floats_near((t.ln() / fy).exp())
        for x in neighbours(x0):
            if x != INF:
                pow_cases.append((x, f32(y)))
for x, y in pow_cases:
    print(f"    {{{lit(f32(x))}, {lit(f32(y))}, {lit(pow_f32(f32(x), f32(y)))}}},")
