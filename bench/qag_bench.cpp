// qag with key 6, epsabs 0, epsrel 0.001 on the travel-time kernel of the
// delayed-recharge pass, near the arrival peak: the integrator called as a
// template over the integrand's type, and through a non-owning function
// reference (one indirect call per evaluation). Reports integrand
// evaluations per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

#include "quadrature/qag.hpp"
#include "quadrature/single.hpp"

namespace {

using quadrature::single;
using quadrature::wide;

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

// One cell: depth 120 ft, velocity 2 ft/yr, dispersion 0.05 ft^2/day; the
// mean travel time is 60 years.
struct KernelContext {
  float pi = 3.14159274f;
  float dfst = 0.05f;
  float vlct = 2.0f;
  float depth = 120.0f;
};

// The arrival rate (fraction per day) at time t (days) of water that
// entered at the surface at time 0.
float travel_time_kernel(const KernelContext& c, float t) {
  if (t <= 1.0e-15f || std::isnan(t)) return 0.0f;
  const double front = wide(c.depth) - wide(t) * wide(c.vlct) / 365.0;
  const float w = single(front * front);
  const float spread = single(wide(c.dfst) * wide(c.pi) * wide(t));
  const float q = single(0.5 / wide(std::sqrt(spread)));
  const float exponent = single(-wide(w) / (wide(c.dfst) * 4.0 * wide(t)));
  const float e = std::exp(exponent);
  return single(wide(e) * wide(q) * wide(c.vlct) / 365.0);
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
  KernelContext context;
  context.dfst = dfst;
  auto kernel = [&context](float t) { return travel_time_kernel(context, t); };
  run(state, kernel, cumulative ? 0.0f : year_begin, year_end);
}
void BM_QagFunctionRef(benchmark::State& state, float dfst, bool cumulative) {
  KernelContext context;
  context.dfst = dfst;
  auto kernel = [&context](float t) { return travel_time_kernel(context, t); };
  FunctionRef ref(kernel);
  run(state, ref, cumulative ? 0.0f : year_begin, year_end);
}

BENCHMARK_CAPTURE(BM_QagTemplate, year, 0.05f, false);
BENCHMARK_CAPTURE(BM_QagFunctionRef, year, 0.05f, false);
BENCHMARK_CAPTURE(BM_QagTemplate, cumulative, 0.05f, true);
BENCHMARK_CAPTURE(BM_QagFunctionRef, cumulative, 0.05f, true);
BENCHMARK_CAPTURE(BM_QagTemplate, sharp_year, 0.00002f, false);
BENCHMARK_CAPTURE(BM_QagFunctionRef, sharp_year, 0.00002f, false);
BENCHMARK_CAPTURE(BM_QagTemplate, sharp_cumulative, 0.00002f, true);
BENCHMARK_CAPTURE(BM_QagFunctionRef, sharp_cumulative, 0.00002f, true);

}  // namespace
