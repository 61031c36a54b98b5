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

// --- batch example begins ---
#include <cmath>
#include <cstddef>
#include <quadrature/qag_batch.hpp>
#include <span>

// The fraction of each of several normally distributed quantities (mean
// mu[k], spread sigma[k]) that lies in its own interval [lo[k], hi[k]]: all
// the integrals in one call, each with the result qag would give it.
void fractions_between(std::span<const float> mu, std::span<const float> sigma,
                       std::span<const float> lo, std::span<const float> hi,
                       std::span<quadrature::QagOutcome> out) {
  // Told the problem of every abscissa: problem k integrates its own density.
  auto density = [&](std::span<const float> x, std::span<const int> problem, std::span<float> y) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      const int k = problem[i];
      const float z = (x[i] - mu[k]) / sigma[k];
      y[i] = std::exp(-0.5f * z * z) / (sigma[k] * 2.5066283f);  // sqrt(2 pi)
    }
  };
  // f, a, b, epsabs, epsrel, key, and per problem: result, abserr, neval, ier
  quadrature::qag_batch(density, lo, hi, 0.0f, 1.0e-3f, 6, out);
}
// --- batch example ends ---

namespace {

TEST(ReadmeExample, FractionWithinOneSigmaOfTheMean) {
  int ier = -1;
  const float fraction = fraction_between(10.0f, 2.0f, 8.0f, 12.0f, ier);
  EXPECT_EQ(ier, 0);
  // erf(1 / sqrt(2)) = 0.682689...
  EXPECT_NEAR(fraction, std::erf(1.0 / std::sqrt(2.0)), 1.0e-3 * 0.6827);
}

// Five distributions, each over its own interval: the batch gives every
// problem the bits of its own qag call, and the fractions of the normal
// distribution within 1, 2 and 3 spreads of the mean and on one side of it.
TEST(ReadmeExampleTest, BatchOfFractionsIsQagOfEachAndTheNormalFractions) {
  const float mu[] = {10.0f, 0.0f, -3.0f, 5.0f, 1.0f};
  const float sigma[] = {2.0f, 1.0f, 0.5f, 4.0f, 0.25f};
  const float lo[] = {8.0f, -2.0f, -4.5f, 5.0f, 0.75f};
  const float hi[] = {12.0f, 2.0f, -1.5f, 25.0f, 1.25f};
  quadrature::QagOutcome out[5];
  fractions_between(mu, sigma, lo, hi, out);
  const double r = 1.0 / std::sqrt(2.0);
  const double expected[] = {std::erf(r), std::erf(2 * r), std::erf(3 * r), 0.5 * std::erf(5 * r),
                             std::erf(r)};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(out[k].ier, 0);
    EXPECT_NEAR(out[k].result, expected[k], 1.0e-3 * expected[k]);
    float result = 0.0f, abserr = 0.0f;
    int neval = 0, ier = 0;
    quadrature::qag(
        [&](float x) {
          const float z = (x - mu[k]) / sigma[k];
          return std::exp(-0.5f * z * z) / (sigma[k] * 2.5066283f);
        },
        lo[k], hi[k], 0.0f, 1.0e-3f, 6, result, abserr, neval, ier);
    EXPECT_EQ(out[k].result, result);
    EXPECT_EQ(out[k].abserr, abserr);
    EXPECT_EQ(out[k].neval, neval);
    EXPECT_EQ(out[k].ier, ier);
  }
}

}  // namespace
