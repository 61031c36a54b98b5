// The vectorised exp and the span form of the travel-time kernel against
// their scalar forms, on the arguments the delayed-recharge pass meets: the
// kernel of a regional cell (vlct 3 ft/yr, dfst 0.05 ft2/day) at the 61
// abscissae of one rule application, over years far before the arrival
// window (most exp arguments below -104), over the years of the arrival
// peak, and over a mix of years as a series covers them. Reports
// values per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <vector>

#include "quadrature/elementary_functions.hpp"
#include "quadrature/exp_batch.hpp"
#include "quadrature/exp_lanes.hpp"
#include "quadrature/simd_path.hpp"
#include "quadrature/single.hpp"
#include "zelkrchtest1/compute/travel_time_kernel.hpp"

namespace {

using quadrature::SimdPath;
using quadrature::single;
using quadrature::wide;

constexpr std::size_t rule_points = 61;

/// A cell 150 ft deep (mean travel time 50 years), or 400 ft deep for the
/// years far before the arrivals (mean travel time 133 years).
zelkrchtest1::KernelContext regional_cell(int which) {
  zelkrchtest1::KernelContext c;
  c.vlct = 3.0f;
  c.dfst = 0.05f;
  c.depth = which == 0 ? 400.0f : 150.0f;
  return c;
}

/// Times of rule applications over the given years: for each year, the 61
/// points spread over it as the rule's abscissae are (denser at the ends).
std::vector<float> times(const std::vector<int>& years) {
  std::vector<float> t;
  for (const int year : years) {
    const double a = 365.0 * year;
    for (std::size_t n = 0; n < rule_points; ++n) {
      const double u = std::cos(3.141592653589793 * (static_cast<double>(n) + 0.5) / rule_points);
      t.push_back(single(a + 182.5 * (1.0 + u)));
    }
  }
  return t;
}

std::vector<int> far_years() { return {0, 2, 5, 10, 20, 30, 40, 50}; }
std::vector<int> peak_years() { return {44, 46, 48, 50, 52, 54, 56, 58}; }
std::vector<int> mixed_years() {
  std::vector<int> y;
  for (int year = 0; year < 150; year += 3) y.push_back(year);
  return y;
}

std::vector<float> years_of(int which) {
  return times(which == 0 ? far_years() : which == 1 ? peak_years() : mixed_years());
}

/// The kernel's exp arguments at those times.
std::vector<float> exp_arguments(int which) {
  const zelkrchtest1::KernelContext c = regional_cell(which);
  const std::vector<float> t = years_of(which);
  std::vector<float> x;
  for (const float s : t) {
    const double lag = wide(c.depth) - wide(s) * wide(c.vlct) / 365.0;
    const float w = single(lag * lag);
    x.push_back(single(-wide(w) / (wide(c.dfst) * 4.0 * wide(s))));
  }
  return x;
}

void count(benchmark::State& state, std::size_t per_iteration) {
  state.counters["values"] = benchmark::Counter(
      static_cast<double>(state.iterations() * per_iteration), benchmark::Counter::kIsRate);
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(state.iterations() * per_iteration),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// --- exp --------------------------------------------------------------------

void BM_ExpCLibrary(benchmark::State& state) {
  const std::vector<float> x = exp_arguments(static_cast<int>(state.range(0)));
  std::vector<float> y(x.size());
  // The share of arguments whose exp is 0 outright.
  double below = 0.0;
  for (const float v : x) below += v < quadrature::exp4_zero_below ? 1.0 : 0.0;
  state.counters["share_below"] = below / static_cast<double>(x.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::exp(x[i]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  count(state, x.size());
}

void BM_ExpScalar(benchmark::State& state) {
  const std::vector<float> x = exp_arguments(static_cast<int>(state.range(0)));
  std::vector<float> y(x.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = quadrature::exp(x[i]);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  count(state, x.size());
}

void BM_ExpBatch(benchmark::State& state, SimdPath path) {
  if (!quadrature::simd_path_available(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  const std::vector<float> x = exp_arguments(static_cast<int>(state.range(0)));
  std::vector<float> y(x.size());
  for (auto _ : state) {
    // One call per rule application, as the kernel makes them.
    for (std::size_t i = 0; i < x.size(); i += rule_points) {
      quadrature::exp_batch(path, std::span<const float>(&x[i], rule_points),
                            std::span<float>(&y[i], rule_points));
    }
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  count(state, x.size());
}

// --- kernel -----------------------------------------------------------------

/// The kernel with the C library's expf, as the program had it before the
/// library's own exp: the yardstick of the pass's bare loop.
float kernel_with_c_library_exp(const zelkrchtest1::KernelContext& c, float t) {
  if (!(t > zelkrchtest1::kernel_time_cutoff)) return 0.0f;
  const double lag = wide(c.depth) - wide(t) * wide(c.vlct) / 365.0;
  const float w = single(lag * lag);
  const float q = single(0.5 / wide(std::sqrt(single(wide(c.dfst) * wide(c.pi) * wide(t)))));
  const float e = std::exp(single(-wide(w) / (wide(c.dfst) * 4.0 * wide(t))));
  return single(wide(e) * wide(q) * wide(c.vlct) / 365.0);
}

void BM_KernelCLibraryExp(benchmark::State& state) {
  const std::vector<float> t = years_of(static_cast<int>(state.range(0)));
  const zelkrchtest1::KernelContext c = regional_cell(static_cast<int>(state.range(0)));
  std::vector<float> f(t.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < t.size(); ++i) f[i] = kernel_with_c_library_exp(c, t[i]);
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
  count(state, t.size());
}

void BM_KernelScalar(benchmark::State& state) {
  const std::vector<float> t = years_of(static_cast<int>(state.range(0)));
  const zelkrchtest1::KernelContext c = regional_cell(static_cast<int>(state.range(0)));
  std::vector<float> f(t.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < t.size(); ++i) f[i] = zelkrchtest1::travel_time_kernel(c, t[i]);
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
  count(state, t.size());
}

// The kernel on spans of `span` values: one rule application's abscissae
// (61, as qag calls it) or eight of them at once (8 x 61, as qag_batch calls
// it, so that every lane group is full).
void kernel_spans(benchmark::State& state, SimdPath path, std::size_t span) {
  if (!quadrature::simd_path_available(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  const std::vector<float> t = years_of(static_cast<int>(state.range(0)));
  const zelkrchtest1::TravelTimeKernel kernel(regional_cell(static_cast<int>(state.range(0))),
                                              path);
  std::vector<float> f(t.size());
  const std::size_t whole = t.size() / span * span;
  for (auto _ : state) {
    for (std::size_t i = 0; i < whole; i += span)
      kernel(std::span<const float>(&t[i], span), std::span<float>(&f[i], span));
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
  count(state, whole);
}

void BM_KernelBatch(benchmark::State& state, SimdPath path) {
  kernel_spans(state, path, rule_points);
}
void BM_KernelLockstep(benchmark::State& state, SimdPath path) {
  kernel_spans(state, path, 8 * rule_points);
}

// Argument 0: far before the arrivals; 1: at the peak; 2: a series' mix.
void years(benchmark::internal::Benchmark* b) { b->ArgName("years")->Arg(0)->Arg(1)->Arg(2); }

BENCHMARK(BM_ExpCLibrary)->Apply(years);
BENCHMARK(BM_ExpScalar)->Apply(years);
BENCHMARK_CAPTURE(BM_ExpBatch, scalar, SimdPath::scalar)->Apply(years);
BENCHMARK_CAPTURE(BM_ExpBatch, sse2, SimdPath::sse2)->Apply(years);
BENCHMARK_CAPTURE(BM_ExpBatch, avx2, SimdPath::avx2)->Apply(years);
BENCHMARK_CAPTURE(BM_ExpBatch, avx512, SimdPath::avx512)->Apply(years);
BENCHMARK(BM_KernelCLibraryExp)->Apply(years);
BENCHMARK(BM_KernelScalar)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelBatch, scalar, SimdPath::scalar)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelBatch, sse2, SimdPath::sse2)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelBatch, avx2, SimdPath::avx2)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelBatch, avx512, SimdPath::avx512)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelLockstep, sse2, SimdPath::sse2)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelLockstep, avx2, SimdPath::avx2)->Apply(years);
BENCHMARK_CAPTURE(BM_KernelLockstep, avx512, SimdPath::avx512)->Apply(years);

}  // namespace
