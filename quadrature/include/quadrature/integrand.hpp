// What the integrators accept as an integrand: any callable taking one float
// abscissa and returning a value convertible to float (a function, a lambda
// with captures, a function object with state of its own).
#pragma once

#include <concepts>
#include <functional>

namespace quadrature {

template <class F>
concept Integrand =
    std::invocable<F&, float> && std::convertible_to < std::invoke_result_t<F&, float>,
float > ;

namespace detail {

/// One evaluation of the integrand, its value rounded to float.
template <Integrand F>
inline float evaluate(F& f, float x) {
  return static_cast<float>(std::invoke(f, x));
}

}  // namespace detail
}  // namespace quadrature
