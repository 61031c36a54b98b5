// Double-precision reference integrals for the tests of the weighted
// integrators, computed independently of the library: composite
// Gauss-Legendre rules whose nodes come from Newton's method on the Legendre
// polynomial, with substitutions that remove end-point singularities.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

namespace reference {

inline constexpr int gauss_points = 20;

struct GaussRule {
  std::array<double, gauss_points> x{};
  std::array<double, gauss_points> w{};
};

/// The gauss_points-point Gauss-Legendre rule on [-1, 1].
inline const GaussRule& gauss_rule() {
  static const GaussRule rule = [] {
    GaussRule r;
    const int n = gauss_points;
    for (int i = 0; i < n; ++i) {
      double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
      double dp = 0.0;
      for (int iter = 0; iter < 100; ++iter) {
        double p0 = 1.0;
        double p1 = x;
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = n * (x * p1 - p0) / (x * x - 1.0);
        const double dx = p1 / dp;
        x -= dx;
        if (std::abs(dx) < 1e-16) break;
      }
      r.x[i] = x;
      r.w[i] = 2.0 / ((1.0 - x * x) * dp * dp);
    }
    return r;
  }();
  return rule;
}

/// Integral of g over [a, b] by the Gauss-Legendre rule on `panels` equal
/// panels.
template <class G>
double composite(G&& g, double a, double b, int panels) {
  const GaussRule& r = gauss_rule();
  const double width = (b - a) / panels;
  double sum = 0.0;
  for (int p = 0; p < panels; ++p) {
    const double lo = a + p * width;
    const double c = lo + 0.5 * width;
    const double h = 0.5 * width;
    for (int i = 0; i < gauss_points; ++i) sum += r.w[i] * g(c + h * r.x[i]);
  }
  return sum * 0.5 * width;
}

/// Integral of g over [a, b] for g smooth inside but possibly singular
/// (integrably, like a logarithm) at both ends: panels shrinking
/// geometrically towards each end, 8 equal panels in the middle.
template <class G>
double graded(G&& g, double a, double b) {
  constexpr int levels = 80;
  double sum = composite(g, a + 0.25 * (b - a), b - 0.25 * (b - a), 8);
  double lo = a + 0.25 * (b - a);
  double hi = b - 0.25 * (b - a);
  for (int k = 0; k < levels; ++k) {
    const double nlo = a + 0.5 * (lo - a);
    const double nhi = b - 0.5 * (b - hi);
    sum += composite(g, nlo, lo, 1) + composite(g, hi, nhi, 1);
    lo = nlo;
    hi = nhi;
  }
  return sum;
}

/// Integral of f(x) cos(omega x) (`integr` 1) or f(x) sin(omega x) (2)
/// over [a, b]: equal panels short enough for the oscillation, the first one
/// graded towards a for an f with a weak singularity there.
template <class F>
double oscillatory(F&& f, double a, double b, double omega, int integr, bool graded_at_a = false) {
  const auto g = [&](double x) {
    return f(x) * (integr == 1 ? std::cos(omega * x) : std::sin(omega * x));
  };
  const int panels = 64 + static_cast<int>(std::abs(omega) * (b - a));
  const double width = (b - a) / panels;
  if (!graded_at_a) return composite(g, a, b, panels);
  return graded(g, a, a + width) + composite(g, a + width, b, panels - 1);
}

/// Chebyshev polynomial T_k(t) on [-1, 1].
inline double chebyshev_t(int k, double t) {
  double t0 = 1.0;
  if (k == 0) return t0;
  double t1 = t;
  for (int j = 2; j <= k; ++j) {
    const double t2 = 2.0 * t * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  return t1;
}

/// Integral over [a, b] of f(x) (x - a)^alfa (b - x)^beta times log(x - a)
/// (`integr` 2 or 4) and log(b - x) (`integr` 3 or 4). Each half is mapped
/// so that the singular power disappears: on the left half
/// x - a = (m - a) v^(1/(alfa+1)), so (x - a)^alfa dx = (m - a)^(alfa+1) /
/// (alfa + 1) dv, and likewise on the right half.
template <class F>
double endpoint_weighted(F&& f, double a, double b, double alfa, double beta, int integr) {
  const bool log_left = integr == 2 || integr == 4;
  const bool log_right = integr == 3 || integr == 4;
  const double m = 0.5 * (a + b);
  const double hl = m - a;
  const double al1 = alfa + 1.0;
  const double be1 = beta + 1.0;
  const auto left = [&](double v) {
    const double u = hl * std::pow(v, 1.0 / al1);  // x - a
    const double x = a + u;
    double g = f(x) * std::pow(b - x, beta);
    if (log_left) g *= std::log(hl) + std::log(v) / al1;
    if (log_right) g *= std::log(b - x);
    return g;
  };
  const auto right = [&](double v) {
    const double u = hl * std::pow(v, 1.0 / be1);  // b - x
    const double x = b - u;
    double g = f(x) * std::pow(x - a, alfa);
    if (log_left) g *= std::log(x - a);
    if (log_right) g *= std::log(hl) + std::log(v) / be1;
    return g;
  };
  return std::pow(hl, al1) / al1 * graded(left, 0.0, 1.0) +
         std::pow(hl, be1) / be1 * graded(right, 0.0, 1.0);
}

/// Cauchy principal value of the integral of f(x) / (x - c) over [a, b]
/// (a < b): the pole is subtracted, PV = integral of (f(x) - f(c)) / (x - c)
/// + f(c) log|(b - c) / (c - a)|, and the smooth remainder is integrated on
/// panels that end at c. For c outside [a, b] the plain integral.
template <class F>
double principal_value(F&& f, double a, double b, double c, int panels = 64) {
  if (c <= a || c >= b) {
    return composite([&](double x) { return f(x) / (x - c); }, a, b, panels);
  }
  const double fc = f(c);
  const auto g = [&](double x) { return (f(x) - fc) / (x - c); };
  return composite(g, a, c, panels) + composite(g, c, b, panels) + fc * std::log((b - c) / (c - a));
}

}  // namespace reference
