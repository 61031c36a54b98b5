#!/usr/bin/env python3
"""Generates the node and weight tables of the quadrature library.

The tables are computed here from their mathematical definition and written,
rounded to float, as C++ headers:

* detail/kronrod_tables.hpp: the Gauss-Kronrod pairs of 15, 21, 31, 41, 51
  and 61 points (Gauss rules of 7 ... 30 points and their Kronrod
  extensions);
* detail/qng_tables.hpp: the nested 10/21/43/87-point rules of qng (the
  10-point Gauss rule, its 21-point Kronrod extension and the 43- and 87-point
  Patterson extensions of that).

Method. Every rule here is an extension of a rule with node polynomial p:
the n + 1 added nodes are the roots of the monic polynomial q of degree n + 1
that is orthogonal, on [-1, 1], to every polynomial of lower degree with
respect to the (sign-changing) weight p(x). For p = P_n (Legendre) q is the
Stieltjes polynomial and the combined nodes form the Kronrod rule; applied
again to the Kronrod node polynomial it gives Patterson's extension. q is
found exactly, with rational coefficients, from the moments of x^k p(x);
its roots interlace with the nodes of p, which brackets each of them. The
weights of the combined rule are those of interpolatory quadrature, the
integrals of the Lagrange basis polynomials, evaluated with a high-order
Gauss-Legendre rule. Everything is carried to 60 significant digits and
rounded to float (nearest, ties to even) only when written.

Developers rerun this script after changing it:
    python3 quadrature/tools/generate_tables.py
It needs mpmath.
"""

import shutil
import subprocess
from fractions import Fraction
from pathlib import Path

import mpmath
from mpmath import mp, mpf

mp.dps = 60

# ---------------------------------------------------------------------------
# Exact polynomials: lists of Fractions, index = power of x.


def poly_mul(p, q):
    r = [Fraction(0)] * (len(p) + len(q) - 1)
    for i, a in enumerate(p):
        if a:
            for j, b in enumerate(q):
                r[i + j] += a * b
    return r


def legendre(n):
    """P_n with the usual normalisation P_n(1) = 1."""
    prev, cur = [Fraction(1)], [Fraction(0), Fraction(1)]
    if n == 0:
        return prev
    for k in range(1, n):
        nxt = [Fraction(0)] * (k + 2)
        for i, c in enumerate(cur):
            nxt[i + 1] += Fraction(2 * k + 1, k + 1) * c
        for i, c in enumerate(prev):
            nxt[i] -= Fraction(k, k + 1) * c
        prev, cur = cur, nxt
    return cur


def moment(power):
    """Integral of x^power over [-1, 1]."""
    return Fraction(0) if power % 2 else Fraction(2, power + 1)


def integral_of_product(p, power):
    """Integral of p(x) x^power over [-1, 1]."""
    return sum((c * moment(i + power) for i, c in enumerate(p) if c), Fraction(0))


def solve_exact(matrix, rhs):
    """Gauss-Jordan elimination in rationals."""
    n = len(rhs)
    m = [row[:] + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = next(r for r in range(col, n) if m[r][col] != 0)
        m[col], m[pivot] = m[pivot], m[col]
        inv = 1 / m[col][col]
        m[col] = [v * inv for v in m[col]]
        for r in range(n):
            if r != col and m[r][col] != 0:
                factor = m[r][col]
                m[r] = [a - factor * b for a, b in zip(m[r], m[col])]
    return [m[i][n] for i in range(n)]


def extension_polynomial(p):
    """Monic q of degree deg(p) + 1 with integral p q x^k = 0 for k <= deg(p).

    p and q have definite parities, so only the coefficients of q with the
    parity of its degree are unknown, and only the conditions whose
    integrand is even are not satisfied automatically.
    """
    degree = len(p) - 1 + 1
    unknown_powers = [j for j in range(degree) if (j - degree) % 2 == 0]
    p_parity = (len(p) - 1) % 2
    conditions = [k for k in range(degree) if (k + degree + p_parity) % 2 == 0]
    assert len(conditions) == len(unknown_powers)
    matrix = [[integral_of_product(p, j + k) for j in unknown_powers] for k in conditions]
    rhs = [-integral_of_product(p, degree + k) for k in conditions]
    coefficients = solve_exact(matrix, rhs)
    q = [Fraction(0)] * (degree + 1)
    q[degree] = Fraction(1)
    for power, c in zip(unknown_powers, coefficients):
        q[power] = c
    # Check the orthogonality exactly.
    for k in range(degree):
        assert integral_of_product(poly_mul(p, q), k) == 0
    return q


def node_polynomial(nodes_poly_factors):
    result = [Fraction(1)]
    for f in nodes_poly_factors:
        result = poly_mul(result, f)
    return result


# ---------------------------------------------------------------------------
# Numbers.


def evaluate(p, x):
    coefficients = [mpf(c.numerator) / c.denominator for c in p]
    value = mpf(0)
    for c in reversed(coefficients):
        value = value * x + c
    return value


def roots_between(p, brackets):
    """One root of p in each open interval (lo, hi), by a bracketing solver."""
    roots = []
    for lo, hi in brackets:
        flo, fhi = evaluate(p, lo), evaluate(p, hi)
        assert flo * fhi < 0, "no sign change: the roots do not interlace"
        roots.append(mpmath.findroot(lambda x: evaluate(p, x), (lo, hi), solver="anderson"))
    for r in roots:
        assert abs(evaluate(p, r)) < mpf(10) ** (-45)
    return roots


def gauss_legendre(n):
    """Nodes (increasing) and weights of the n-point Gauss-Legendre rule."""
    nodes, weights = [], []
    for i in range(1, n + 1):
        x = mpmath.cos(mp.pi * (i - mpf(1) / 4) / (n + mpf(1) / 2))
        for _ in range(100):
            p0, p1 = mpf(1), x
            for k in range(1, n):
                p0, p1 = p1, ((2 * k + 1) * x * p1 - k * p0) / (k + 1)
            derivative = n * (x * p1 - p0) / (x * x - 1)
            step = p1 / derivative
            x -= step
            if abs(step) < mpf(10) ** (-mp.dps + 5):
                break
        p0, p1 = mpf(1), x
        for k in range(1, n):
            p0, p1 = p1, ((2 * k + 1) * x * p1 - k * p0) / (k + 1)
        derivative = n * (x * p1 - p0) / (x * x - 1)
        nodes.append(x)
        weights.append(2 / ((1 - x * x) * derivative**2))
    order = sorted(range(n), key=lambda i: nodes[i])
    return [nodes[i] for i in order], [weights[i] for i in order]


# Rule used to integrate the Lagrange basis polynomials (degree <= 86): exact
# up to degree 119.
LAGRANGE_GL_NODES, LAGRANGE_GL_WEIGHTS = gauss_legendre(60)


def interpolatory_weights(nodes):
    weights = []
    for i, xi in enumerate(nodes):
        total = mpf(0)
        for t, wt in zip(LAGRANGE_GL_NODES, LAGRANGE_GL_WEIGHTS):
            value = mpf(1)
            for j, xj in enumerate(nodes):
                if j != i:
                    value *= (t - xj) / (xi - xj)
            total += wt * value
        weights.append(total)
    return weights


def check_exactness(nodes, weights, degree):
    for k in range(degree + 1):
        approx = mpmath.fsum(w * x**k for x, w in zip(nodes, weights))
        exact = mpf(0) if k % 2 else mpf(2) / (k + 1)
        assert abs(approx - exact) < mpf(10) ** (-40), (len(nodes), k)


def extend(old_nodes_sorted, p):
    """Nodes added to a rule with node polynomial p (all nodes increasing)."""
    q = extension_polynomial(p)
    edges = [mpf(-1)] + old_nodes_sorted + [mpf(1)]
    added = roots_between(q, list(zip(edges[:-1], edges[1:])))
    return q, added


def linear_factors(degree_one_polys):
    return node_polynomial(degree_one_polys)


# ---------------------------------------------------------------------------
# Rounding and output.


def to_float(x):
    """x rounded to the nearest float (24-bit significand, ties to even)."""
    with mpmath.workprec(24):
        y = +x
    return float(y)


def float_literal(x):
    """Shortest decimal literal that reads back as the float nearest to x."""
    v = to_float(x)
    if v == 0.0:
        return "0.0f"
    for digits in range(6, 10):
        text = "%.*g" % (digits, v)
        if to_float(mpf(text)) == v:
            break
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


def exact_text(x):
    return mpmath.nstr(x, 36, min_fixed=-5, max_fixed=1)


def array_text(name, values, comment):
    lines = ["/// %s" % comment, "inline constexpr std::array<float, %d> %s{" % (len(values), name)]
    for v in values:
        lines.append("    %s,  // %s" % (float_literal(v), exact_text(v)))
    lines.append("};")
    return "\n".join(lines)


def nonnegative_decreasing(nodes, weights):
    pairs = [(x, w) for x, w in zip(nodes, weights) if x >= -mpf(10) ** (-50)]
    pairs.sort(key=lambda pair: -pair[0])
    return [mpf(0) if abs(x) < mpf(10) ** (-50) else x for x, _ in pairs], [w for _, w in pairs]


HEADER = """// Generated by quadrature/tools/generate_tables.py. Do not edit.
//
// %s
// Each value is the exact one (shown to 36 digits in the comment) rounded to
// the nearest float.
#pragma once

#include <array>
#include <cstddef>
"""


def kronrod_pair(gauss_points):
    """Tables X, WK, WG of the Gauss-Kronrod pair with the given Gauss rule."""
    p = legendre(gauss_points)
    gauss_nodes, gauss_weights = gauss_legendre(gauss_points)
    _, added = extend(gauss_nodes, p)
    all_nodes = sorted(gauss_nodes + added)
    kronrod_weights = interpolatory_weights(all_nodes)
    # A Kronrod rule of 2n + 1 points is exact for degree 3n + 1 (n even)
    # or 3n + 2 (n odd).
    check_exactness(all_nodes, kronrod_weights, 3 * gauss_points + 1)
    check_exactness(gauss_nodes, gauss_weights, 2 * gauss_points - 1)
    x, wk = nonnegative_decreasing(all_nodes, kronrod_weights)
    gx, wg = nonnegative_decreasing(gauss_nodes, gauss_weights)
    # The Gauss nodes sit at the even (1-based) positions of X.
    for i, node in enumerate(gx):
        assert abs(x[2 * i + 1] - node) < mpf(10) ** (-45)
    return x, wk, wg


def write_kronrod_tables(path):
    out = [HEADER % "Gauss-Kronrod pairs on [-1, 1]: non-negative nodes only."]
    out.append("""namespace quadrature::detail {

/// Nodes and weights of one Gauss-Kronrod pair on [-1, 1]. The rules are
/// symmetric, so only the non-negative nodes are kept.
///  x:  Kronrod nodes in decreasing order, ending with the centre 0. The
///      entries at odd 0-based indices are the nodes of the embedded Gauss
///      rule; for a Gauss rule of odd order the centre is one too.
///  wk: Kronrod weights in the order of x.
///  wg: Gauss weights in the order of the Gauss nodes x[1], x[3], ...; for a
///      Gauss rule of odd order the last one is the weight of the centre.
template <std::size_t KronrodNodes, std::size_t GaussWeights>
struct KronrodTable {
  std::array<float, KronrodNodes> x;
  std::array<float, KronrodNodes> wk;
  std::array<float, GaussWeights> wg;
};
""")
    for gauss_points in (7, 10, 15, 20, 25, 30):
        points = 2 * gauss_points + 1
        x, wk, wg = kronrod_pair(gauss_points)
        name = "qk%d_table" % points
        out.append("/// %d-point Kronrod rule with its embedded %d-point Gauss rule." % (points, gauss_points))
        out.append("inline constexpr KronrodTable<%d, %d> %s{" % (len(x), len(wg), name))
        for label, values in (("x", x), ("wk", wk), ("wg", wg)):
            out.append("    // %s" % label)
            out.append("    {{")
            for v in values:
                out.append("        %s,  // %s" % (float_literal(v), exact_text(v)))
            out.append("    }},")
        out.append("};\n")
    out.append("}  // namespace quadrature::detail\n")
    Path(path).write_text("\n".join(out))


def write_qng_tables(path):
    # Level 1: 10-point Gauss rule and its 21-point Kronrod extension.
    p10 = legendre(10)
    g10_nodes, g10_weights = gauss_legendre(10)
    e11, added21 = extend(g10_nodes, p10)
    nodes21 = sorted(g10_nodes + added21)
    weights21 = interpolatory_weights(nodes21)
    check_exactness(nodes21, weights21, 31)
    # Level 2: Patterson's 43-point extension of the 21-point rule.
    p21 = poly_mul(p10, e11)
    e22, added43 = extend(nodes21, p21)
    nodes43 = sorted(nodes21 + added43)
    weights43 = interpolatory_weights(nodes43)
    check_exactness(nodes43, weights43, 64)
    # Level 3: Patterson's 87-point extension of the 43-point rule.
    p43 = poly_mul(p21, e22)
    _, added87 = extend(nodes43, p43)
    nodes87 = sorted(nodes43 + added87)
    weights87 = interpolatory_weights(nodes87)
    check_exactness(nodes87, weights87, 129)

    def positive_decreasing(values):
        return sorted((x for x in values if x > mpf(10) ** (-50)), key=lambda x: -x)

    def weight_at(nodes, weights, node):
        index = min(range(len(nodes)), key=lambda i: abs(nodes[i] - node))
        assert abs(nodes[index] - node) < mpf(10) ** (-45)
        return weights[index]

    x1 = positive_decreasing(g10_nodes)
    x2 = positive_decreasing(added21)
    x3 = positive_decreasing(added43)
    x4 = positive_decreasing(added87)
    zero = mpf(0)
    w10 = [weight_at(g10_nodes, g10_weights, x) for x in x1]
    w21a = [weight_at(nodes21, weights21, x) for x in x1]
    w21b = [weight_at(nodes21, weights21, x) for x in x2 + [zero]]
    w43a = [weight_at(nodes43, weights43, x) for x in x1 + x2]
    w43b = [weight_at(nodes43, weights43, x) for x in x3 + [zero]]
    w87a = [weight_at(nodes87, weights87, x) for x in x1 + x2 + x3]
    w87b = [weight_at(nodes87, weights87, x) for x in x4 + [zero]]

    out = [HEADER % "Nested 10/21/43/87-point rules of qng on [-1, 1]: positive nodes only."]
    out.append("namespace quadrature::detail::qng_tables {\n")
    for name, values, comment in (
        ("x1", x1, "Nodes of the 10-point Gauss rule, decreasing."),
        ("x2", x2, "Nodes added by the 21-point Kronrod rule, decreasing."),
        ("x3", x3, "Nodes added by the 43-point rule, decreasing."),
        ("x4", x4, "Nodes added by the 87-point rule, decreasing."),
        ("w10", w10, "10-point weights at x1."),
        ("w21a", w21a, "21-point weights at x1."),
        ("w21b", w21b, "21-point weights at x2, then at the centre."),
        ("w43a", w43a, "43-point weights at x1, then at x2."),
        ("w43b", w43b, "43-point weights at x3, then at the centre."),
        ("w87a", w87a, "87-point weights at x1, x2, then x3."),
        ("w87b", w87b, "87-point weights at x4, then at the centre."),
    ):
        out.append(array_text(name, values, comment) + "\n")
    out.append("}  // namespace quadrature::detail::qng_tables\n")
    Path(path).write_text("\n".join(out))


def main():
    detail = Path(__file__).resolve().parent.parent / "include" / "quadrature" / "detail"
    outputs = [detail / "kronrod_tables.hpp", detail / "qng_tables.hpp"]
    write_kronrod_tables(outputs[0])
    write_qng_tables(outputs[1])
    # Lay the headers out in the project's style, when the formatter is there.
    formatter = shutil.which("clang-format")
    if formatter:
        subprocess.run([formatter, "-i", "-style=file"] + [str(p) for p in outputs], check=True)


if __name__ == "__main__":
    main()
