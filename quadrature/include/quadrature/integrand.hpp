// What the integrators accept as an integrand: any callable taking one float
// abscissa and returning a value convertible to float (a function, a lambda
// with captures, a function object with state of its own), or a callable
// that fills a whole span of values in one call,
//
//     f(std::span<const float> x, std::span<float> y)   // y[i] = f(x[i])
//
// Every rule first gathers all the abscissae of one application, has the
// integrand evaluated at them, then forms its sums from the stored values.
// A callable that offers the span form gets one call per rule application
// (so it can evaluate many abscissae at once); one that offers only the
// scalar form is called once per abscissa, in the same order as the span
// would list them. Either way the rule's outputs are the same bits, as long
// as the span form returns for each x[i] the value the scalar form would.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <span>

namespace quadrature {

/// A callable evaluated at one float abscissa.
template <class F>
concept ScalarIntegrand =
    std::invocable<F&, float> && std::convertible_to < std::invoke_result_t<F&, float>,
float > ;

/// A callable that stores f(x[i]) into y[i] for every abscissa of a span
/// (both spans have the same length).
template <class F>
concept BatchIntegrand = std::invocable<F&, std::span<const float>, std::span<float>>;

template <class F>
concept Integrand = ScalarIntegrand<F> || BatchIntegrand<F>;

namespace detail {

/// Values of the integrand at the abscissae x, rounded to float, into y
/// (x.size() entries): one call of the span form when there is one,
/// otherwise one scalar call per abscissa in the order of x.
template <Integrand F>
inline void evaluate_all(F& f, std::span<const float> x, std::span<float> y) {
  if constexpr (BatchIntegrand<F>) {
    std::invoke(f, x, y.first(x.size()));
  } else {
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = static_cast<float>(std::invoke(f, x[i]));
  }
}

}  // namespace detail
}  // namespace quadrature
