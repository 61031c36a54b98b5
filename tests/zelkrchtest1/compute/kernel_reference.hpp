// An independent double-precision computation of the travel-time kernel and
// of its integrals, for the tests of the kernel and of a cell's series. (A
// test header; not part of the program.)
#pragma once

#include <cmath>
#include <numbers>

#include "zelkrchtest1/compute/travel_time_kernel.hpp"

namespace zelk_test {

// The kernel in closed form, in double.
inline double reference_kernel(double z, double v, double d, double t) {
  if (t <= 1.0e-15) return 0.0;
  const double lag = z - v * t / 365.0;
  return v / 365.0 / (2.0 * std::sqrt(std::numbers::pi * d * t)) *
         std::exp(-lag * lag / (4.0 * d * t));
}

// Composite Simpson rule in double; `panels` even.
template <class F>
double simpson(F f, double a, double b, int panels) {
  const double h = (b - a) / panels;
  double sum = f(a) + f(b);
  for (int n = 1; n < panels; ++n) sum += f(a + n * h) * (n % 2 == 1 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

inline double reference_fraction(double z, double v, double d, double a, double b) {
  return simpson([&](double t) { return reference_kernel(z, v, d, t); }, a, b, 2000);
}

inline zelkrchtest1::KernelContext context(float depth, float vlct, float dfst) {
  zelkrchtest1::KernelContext c;
  c.depth = depth;
  c.vlct = vlct;
  c.dfst = dfst;
  return c;
}

}  // namespace zelk_test
