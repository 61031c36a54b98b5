// A program that integrates with every rule of qag, and so scales its error
// estimates with the library's power 1.5: check_imports.cmake checks that it
// imports no exponential or power from the C library.
#include <cstdio>

#include "quadrature/qag.hpp"

int main(int argc, char**) {
  // The integrand depends on argc, so that the compiler folds nothing.
  const float c = static_cast<float>(argc);
  float total = 0.0f;
  for (int key = 1; key <= 6; ++key) {
    float result = 0.0f;
    float abserr = 0.0f;
    int neval = 0;
    int ier = 0;
    quadrature::qag([c](float x) { return c / (1.0f + x * x); }, 0.0f, 1.0f, 0.0f, 1.0e-4f, key,
                    result, abserr, neval, ier);
    total += result;
  }
  std::printf("%g\n", static_cast<double>(total));
  return 0;
}
