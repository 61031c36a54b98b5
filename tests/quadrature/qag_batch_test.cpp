// qag_batch against separate qag calls: for every problem the same result,
// abserr, neval and ier, bit for bit, on every path of this processor, for
// every key, every result code, integrands that return NaN, reversed ranges,
// the combinations of tolerances, batches of every length around the lane
// group (partial groups included) and every form of integrand.
#include "quadrature/qag_batch.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "quadrature/qag.hpp"
#include "quadrature/simd_path_fixture.hpp"

namespace {

using quadrature::QagOutcome;
using quadrature::SimdPath;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

bool same(float a, float b) {
  return (a != a && b != b) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

using Scalar = std::function<float(float)>;

struct Interval {
  float a, b;
};

/// One table row: an integrand, its ranges and the request.
struct Case {
  std::string name;
  Scalar f;
  std::vector<Interval> ranges;
  float epsabs, epsrel;
};

std::vector<Case> cases() {
  const Scalar smooth = [](float x) { return std::exp(-x) * (1.0f + x * x); };
  const Scalar peak = [](float x) {
    const double d = x - 0.3;
    return static_cast<float>(std::cos(5.0 * x) / (d * d + 1.0e-3));
  };
  const Scalar root = [](float x) { return std::sqrt(std::abs(x)); };
  const Scalar pole = [](float x) { return static_cast<float>(1.0 / std::abs(x - 1.3)); };
  const Scalar half_nan = [](float x) { return x < 0.5f ? x : nan; };
  const Scalar all_nan = [](float) { return nan; };
  const Scalar constant = [](float) { return 1.0f; };
  const Scalar zero = [](float) { return 0.0f; };
  // A mix of ranges: most need one rule application, some bisection;
  // reversed and empty ones included.
  const std::vector<Interval> mixed = {
      {0, 1},   {1, 2},    {2, 0},       {-0.5f, 2},      {0.25f, 0.35f}, {3, 3},
      {-4, -1}, {0, 10},   {1.0e-3f, 2}, {2, -0.5f},      {0.29f, 0.31f}, {5, 6},
      {-1, 1},  {0, 0.1f}, {7, 3},       {0.3f, 0.3001f}, {-2, 2}};
  return {
      {"smooth", smooth, mixed, 0.0f, 1.0e-3f},
      {"smooth_tight", smooth, mixed, 0.0f, 1.0e-7f},
      {"smooth_absolute", smooth, mixed, 1.0e-4f, 0.0f},
      {"smooth_absolute_only", smooth, mixed, 1.0e-4f, -1.0f},
      {"smooth_relative_only", smooth, mixed, -1.0f, 1.0e-4f},
      {"smooth_invalid", smooth, mixed, -1.0f, -1.0f},
      {"peak", peak, mixed, 0.0f, 1.0e-6f},
      {"root_zero_tolerance", root, mixed, 0.0f, 0.0f},
      {"root", root, mixed, 0.0f, 1.0e-5f},
      {"pole", pole, {{1, 2}, {0, 1}, {1.2f, 1.4f}, {2, 1}, {1.3f, 3}}, 0.0f, 1.0e-3f},
      {"half_nan", half_nan, mixed, 0.0f, 1.0e-3f},
      {"all_nan", all_nan, mixed, 0.0f, 1.0e-3f},
      {"constant_roundoff", constant, mixed, 0.0f, 0.0f},
      {"zero", zero, mixed, 0.0f, 1.0e-3f},
  };
}

std::vector<QagOutcome> separate(const Scalar& f, const std::vector<Interval>& ranges, float epsabs,
                                 float epsrel, int key) {
  std::vector<QagOutcome> out;
  for (const Interval& r : ranges) {
    QagOutcome o;
    quadrature::qag(f, r.a, r.b, epsabs, epsrel, key, o.result, o.abserr, o.neval, o.ier);
    out.push_back(o);
  }
  return out;
}

/// Mismatches between a batch and separate calls, each reported.
int compare(const std::vector<QagOutcome>& batch, const std::vector<QagOutcome>& want,
            const std::string& what) {
  int mismatches = 0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    const QagOutcome& b = batch[k];
    const QagOutcome& w = want[k];
    if (same(b.result, w.result) && same(b.abserr, w.abserr) && b.neval == w.neval &&
        b.ier == w.ier)
      continue;
    if (++mismatches <= 5) {
      ADD_FAILURE() << what << ", problem " << k << ": batch " << b.result << " " << b.abserr << " "
                    << b.neval << " " << b.ier << ", qag " << w.result << " " << w.abserr << " "
                    << w.neval << " " << w.ier;
    }
  }
  return mismatches;
}

struct Ranges {
  std::vector<float> a, b;
  explicit Ranges(const std::vector<Interval>& r) {
    for (const Interval& i : r) {
      a.push_back(i.a);
      b.push_back(i.b);
    }
  }
};

/// The shared integrand offering only its span form.
struct SpanOnly {
  const Scalar* f;
  void operator()(std::span<const float> x, std::span<float> y) const {
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = (*f)(x[i]);
  }
};

using QagBatchPath = simd_path_fixture::PathTest;

// Every case, every key (0 and 7 are clamped), the shared integrand in its
// scalar and its span form: the outcome of each problem is qag's.
TEST_P(QagBatchPath, EveryProblemGivesTheBitsOfItsOwnQagCall) {
  std::set<int> codes;
  for (const Case& c : cases()) {
    const Ranges r(c.ranges);
    for (int key = 0; key <= 7; ++key) {
      const std::vector<QagOutcome> want = separate(c.f, c.ranges, c.epsabs, c.epsrel, key);
      for (const QagOutcome& w : want) codes.insert(w.ier);
      std::vector<QagOutcome> scalar(want.size()), span(want.size());
      quadrature::qag_batch(c.f, r.a, r.b, c.epsabs, c.epsrel, key, scalar, GetParam());
      quadrature::qag_batch(SpanOnly{&c.f}, r.a, r.b, c.epsabs, c.epsrel, key, span, GetParam());
      compare(scalar, want, c.name + " key " + std::to_string(key) + " scalar form");
      compare(span, want, c.name + " key " + std::to_string(key) + " span form");
    }
  }
  // The table reaches every result code qag has.
  EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 3, 6}));
}

// Batches of every length from 0 to 17: whole and partial groups of eight,
// each problem at every position of a group.
TEST_P(QagBatchPath, BatchesOfEveryLength) {
  const Case c = cases()[6];  // the peak: problems with and without bisection
  std::vector<Interval> all = c.ranges;
  for (std::size_t length = 0; length <= all.size(); ++length) {
    for (std::size_t start = 0; start + length <= all.size(); start += 3) {
      const std::vector<Interval> part(all.begin() + static_cast<std::ptrdiff_t>(start),
                                       all.begin() + static_cast<std::ptrdiff_t>(start + length));
      const Ranges r(part);
      const std::vector<QagOutcome> want = separate(c.f, part, c.epsabs, c.epsrel, 6);
      // Outputs past the batch keep their values.
      std::vector<QagOutcome> got(length + 1, QagOutcome{-1.0f, -1.0f, -1, -1});
      quadrature::qag_batch(c.f, r.a, r.b, c.epsabs, c.epsrel, 6, std::span(got).first(length),
                            GetParam());
      compare(got, want, "length " + std::to_string(length) + " from " + std::to_string(start));
      EXPECT_EQ(got[length].neval, -1) << "written past the batch";
    }
  }
}

// Per-problem parameters: the integrand is told the problem of each
// abscissa, in its scalar and its span form. Problem k integrates
// exp(-rate[k] x) cos(freq[k] x) over its own range; qag gets the same
// function of x with problem k's parameters bound.
TEST_P(QagBatchPath, IntegrandToldTheProblemOfEachAbscissa) {
  std::vector<float> rate, freq, a, b;
  for (int k = 0; k < 21; ++k) {
    rate.push_back(0.1f * static_cast<float>(k % 7));
    freq.push_back(static_cast<float>(k % 5) * 3.0f);
    a.push_back(-0.5f * static_cast<float>(k % 3));
    b.push_back(1.0f + static_cast<float>(k % 4));
  }
  const auto value = [&](float x, int k) { return std::exp(-rate[k] * x) * std::cos(freq[k] * x); };
  int span_calls = 0;
  const auto span_form = [&](std::span<const float> x, std::span<const int> problem,
                             std::span<float> y) {
    ++span_calls;
    ASSERT_EQ(problem.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_GE(problem[i], 0);
      ASSERT_LT(problem[i], 21);
      y[i] = value(x[i], problem[i]);
    }
  };
  for (const int key : {1, 4, 6}) {
    std::vector<QagOutcome> want;
    for (std::size_t k = 0; k < a.size(); ++k) {
      QagOutcome o;
      const int problem = static_cast<int>(k);
      quadrature::qag([&](float x) { return value(x, problem); }, a[k], b[k], 0.0f, 1.0e-5f, key,
                      o.result, o.abserr, o.neval, o.ier);
      want.push_back(o);
    }
    std::vector<QagOutcome> scalar(a.size()), span(a.size());
    quadrature::qag_batch(value, a, b, 0.0f, 1.0e-5f, key, scalar, GetParam());
    span_calls = 0;
    quadrature::qag_batch(span_form, a, b, 0.0f, 1.0e-5f, key, span, GetParam());
    compare(scalar, want, "scalar form, key " + std::to_string(key));
    compare(span, want, "span form, key " + std::to_string(key));
    // One call per group of eight (three groups), plus one per rule
    // application of a bisected problem.
    int bisected_applications = 0;
    for (const QagOutcome& w : want) {
      const int points = key == 1 ? 15 : 10 * key + 1;
      if (w.neval > points) bisected_applications += w.neval / points;
    }
    EXPECT_EQ(span_calls, 3 + bisected_applications);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, QagBatchPath, testing::ValuesIn(quadrature::all_simd_paths),
                         simd_path_fixture::path_name);

}  // namespace
