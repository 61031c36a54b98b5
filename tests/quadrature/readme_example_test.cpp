// The usage example of quadrature/README.md, kept compiling and checked.
#include <gtest/gtest.h>

#include <cmath>

// --- example begins ---
#include <cmath>
#include <quadrature/quadrature.hpp>

// The fraction of a normally distributed quantity (mean mu, spread sigma)
// that lies in [lo, hi], by adaptive integration of its density.
float fraction_between(float mu, float sigma, float lo, float hi, int& ier) {
  auto density = [mu, sigma](float x) {
    const float z = (x - mu) / sigma;
    return std::exp(-0.5f * z * z) / (sigma * 2.5066283f);  // sqrt(2 pi)
  };
  float result = 0.0f, abserr = 0.0f;
  int neval = 0;
  // f, a, b, epsabs, epsrel, key (6: 61-point rule), result, abserr, neval, ier
  quadrature::qag(density, lo, hi, 0.0f, 1.0e-3f, 6, result, abserr, neval, ier);
  return result;
}
// --- example ends ---

namespace {

TEST(ReadmeExample, FractionWithinOneSigmaOfTheMean) {
  int ier = -1;
  const float fraction = fraction_between(10.0f, 2.0f, 8.0f, 12.0f, ier);
  EXPECT_EQ(ier, 0);
  // erf(1 / sqrt(2)) = 0.682689...
  EXPECT_NEAR(fraction, std::erf(1.0 / std::sqrt(2.0)), 1.0e-3 * 0.6827);
}

}  // namespace
