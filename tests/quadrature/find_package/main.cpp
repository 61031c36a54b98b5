// Integrates x^2 over [0, 3] (exactly 9) through the installed library and
// writes a timestamp line; the exit status tells the packaging test whether
// both worked.
#include <cmath>
#include <quadrature/quadrature.hpp>
#include <sstream>

int main() {
  float result = 0.0f, abserr = 0.0f;
  int neval = 0, ier = -1;
  quadrature::qag([](float x) { return x * x; }, 0.0f, 3.0f, 0.0f, 1.0e-3f, 2, result, abserr,
                  neval, ier);
  if (ier != 0 || neval != 21 || std::abs(result - 9.0f) > 1.0e-4f) return 1;

  std::ostringstream line;
  quadrature::timestamp(line, quadrature::ClockValues{2024, 12, 14, 15, 7, 9, 42});
  return line.str() == "14 December 2024   3:07:09.042 PM\n" ? 0 : 2;
}
