// The number rule of the whole system, in one place.
//
// Every named quantity (argument, table entry, working variable, array
// element) is a 4-byte float. A formula is evaluated from its float operands
// in double precision and rounded to float exactly once, where its value is
// stored. In code this reads
//
//     const float c = single(0.5 * (wide(a) + wide(b)));
//
// `wide` lifts a float operand into the evaluation precision (it is exact);
// `single` is the one rounding at the store. A formula with a single
// operation may be written in float arithmetic directly (the double result
// rounded once is the same value), but longer formulas always use the idiom.
// Math functions are single-precision ones on float arguments, and every one
// is correctly rounded, so their values are the same on every platform: the
// square root (std::sqrt(float), IEEE) and the library's own quadrature::exp,
// quadrature::pow, quadrature::log, quadrature::sin and quadrature::cos
// (elementary_functions.hpp). No other C library function is called.
#pragma once

namespace quadrature {

/// Promotes a float operand to the evaluation precision (exact).
constexpr double wide(float x) noexcept { return x; }

/// Rounds the value of a formula to float: the single rounding at a store.
constexpr float single(double x) noexcept { return static_cast<float>(x); }

}  // namespace quadrature
