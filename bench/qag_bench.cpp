// qag with key 6, epsabs 0, epsrel 0.001 on the travel-time kernel of the
// delayed-recharge pass, near the arrival peak: the integrator called as a
// template over the integrand's type, and through a non-owning function
// reference (one indirect call per evaluation), and with the program's kernel
// object (scalar and span forms); and eight integrals at once with
// qag_batch on each vector path. Reports integrand evaluations per second.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "quadrature/qag.hpp"
#include "quadrature/qag_batch.hpp"
#include "zelkrchtest1/compute/travel_time_kernel.hpp"

namespace {

/// A non-owning reference to any callable float(float): an object pointer
/// and a trampoline.
class FunctionRef {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>) FunctionRef(F& f)
  noexcept
      : object_(std::addressof(f)),
        call_([](void* object, float x) -> float { return (*static_cast<F*>(object))(x); }) {}
  float operator()(float x) const { return call_(object_, x); }

 private:
  void* object_;
  float (*call_)(void*, float);
};

// One cell: depth 120 ft, velocity 2 ft/yr; the mean travel time is 60
// years. The kernel is the program's own.
zelkrchtest1::KernelContext cell_context(float dfst) {
  zelkrchtest1::KernelContext context;
  context.vlct = 2.0f;
  context.dfst = dfst;
  context.depth = 120.0f;
  return context;
}

constexpr int peak_year = 60;

template <class Integrand>
void run(benchmark::State& state, Integrand& f, float a, float b) {
  long long evaluations = 0;
  for (auto _ : state) {
    float result = 0.0f, abserr = 0.0f;
    int neval = 0, ier = 0;
    quadrature::qag(f, a, b, 0.0f, 0.001f, 6, result, abserr, neval, ier);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(abserr);
    evaluations += neval;
  }
  state.counters["evaluations"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
  state.counters["neval"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
}

// The yearly integral [365 kk, 365 (kk + 1)] and the cumulative one
// [0, 365 (kk + 1)] of the pass, at the year of the peak.
constexpr float year_begin = 365.0f * peak_year;
constexpr float year_end = 365.0f * (peak_year + 1);

// dfst 0.05 spreads the arrivals over decades (one rule application per
// integral); dfst 0.00002 gives a sharp front that needs bisection.
void BM_QagTemplate(benchmark::State& state, float dfst, bool cumulative) {
  const zelkrchtest1::KernelContext context = cell_context(dfst);
  auto kernel = [&context](float t) { return zelkrchtest1::travel_time_kernel(context, t); };
  run(state, kernel, cumulative ? 0.0f : year_begin, year_end);
}
void BM_QagFunctionRef(benchmark::State& state, float dfst, bool cumulative) {
  const zelkrchtest1::KernelContext context = cell_context(dfst);
  auto kernel = [&context](float t) { return zelkrchtest1::travel_time_kernel(context, t); };
  FunctionRef ref(kernel);
  run(state, ref, cumulative ? 0.0f : year_begin, year_end);
}

// The program's function object: with an integrator that evaluates a rule
// application's abscissae at once, one span call on the widest vector path.
void BM_QagKernelObject(benchmark::State& state, float dfst, bool cumulative) {
  zelkrchtest1::TravelTimeKernel kernel(cell_context(dfst));
  run(state, kernel, cumulative ? 0.0f : year_begin, year_end);
}

// Eight yearly integrals (the years before and after the peak), or eight
// cumulative ones, in one qag_batch call on `path`, against eight qag calls.
void run_eight(benchmark::State& state, float dfst, bool cumulative, bool batch,
               quadrature::SimdPath path) {
  if (!quadrature::simd_path_available(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  const zelkrchtest1::TravelTimeKernel kernel(cell_context(dfst), path);
  std::array<float, 8> a{}, b{};
  for (int k = 0; k < 8; ++k) {
    b[k] = 365.0f * static_cast<float>(peak_year - 3 + k + 1);
    a[k] = cumulative ? 0.0f : b[k] - 365.0f;
  }
  std::array<quadrature::QagOutcome, 8> out{};
  long long evaluations = 0;
  for (auto _ : state) {
    if (batch) {
      quadrature::qag_batch(kernel, a, b, 0.0f, 0.001f, 6, out, path);
    } else {
      for (int k = 0; k < 8; ++k)
        quadrature::qag(kernel, a[k], b[k], 0.0f, 0.001f, 6, out[k].result, out[k].abserr,
                        out[k].neval, out[k].ier);
    }
    benchmark::DoNotOptimize(out.data());
    for (const quadrature::QagOutcome& o : out) evaluations += o.neval;
  }
  state.counters["evaluations"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}
void BM_QagEight(benchmark::State& state, bool cumulative, quadrature::SimdPath path) {
  run_eight(state, 0.05f, cumulative, false, path);
}
void BM_QagBatchEight(benchmark::State& state, bool cumulative, quadrature::SimdPath path) {
  run_eight(state, 0.05f, cumulative, true, path);
}

BENCHMARK_CAPTURE(BM_QagEight, year_avx2, false, quadrature::SimdPath::avx2);
BENCHMARK_CAPTURE(BM_QagBatchEight, year_sse2, false, quadrature::SimdPath::sse2);
BENCHMARK_CAPTURE(BM_QagBatchEight, year_avx2, false, quadrature::SimdPath::avx2);
BENCHMARK_CAPTURE(BM_QagBatchEight, year_avx512, false, quadrature::SimdPath::avx512);
BENCHMARK_CAPTURE(BM_QagEight, cumulative_avx2, true, quadrature::SimdPath::avx2);
BENCHMARK_CAPTURE(BM_QagBatchEight, cumulative_avx2, true, quadrature::SimdPath::avx2);
BENCHMARK_CAPTURE(BM_QagBatchEight, cumulative_avx512, true, quadrature::SimdPath::avx512);
BENCHMARK_CAPTURE(BM_QagTemplate, year, 0.05f, false);
BENCHMARK_CAPTURE(BM_QagFunctionRef, year, 0.05f, false);
BENCHMARK_CAPTURE(BM_QagTemplate, cumulative, 0.05f, true);
BENCHMARK_CAPTURE(BM_QagFunctionRef, cumulative, 0.05f, true);
BENCHMARK_CAPTURE(BM_QagTemplate, sharp_year, 0.00002f, false);
BENCHMARK_CAPTURE(BM_QagFunctionRef, sharp_year, 0.00002f, false);
BENCHMARK_CAPTURE(BM_QagTemplate, sharp_cumulative, 0.00002f, true);
BENCHMARK_CAPTURE(BM_QagFunctionRef, sharp_cumulative, 0.00002f, true);
BENCHMARK_CAPTURE(BM_QagKernelObject, year, 0.05f, false);
BENCHMARK_CAPTURE(BM_QagKernelObject, cumulative, 0.05f, true);
BENCHMARK_CAPTURE(BM_QagKernelObject, sharp_year, 0.00002f, false);
BENCHMARK_CAPTURE(BM_QagKernelObject, sharp_cumulative, 0.00002f, true);

}  // namespace
