// The library's own correctly rounded exp and pow against the C library's
// expf and powf, over the arguments the program gives them: kernel exponents
// (mostly large and negative), power-law bases up to 2000 with exponents 0.5
// to 1.5, and the rules' error scaling t^1.5. Reports calls per second; the
// ratio own / C library of the CPU times is what bench/RESULTS.md records.
// The error scaling itself uses t sqrt(t), the same bits as pow(t, 1.5f).
//
// The same for log, sin and cos against logf, sinf and cosf: log over the
// distances and lengths the weighted rules take it of (0 ... 1) and over the
// whole positive range; sin and cos over one period (no reduction or one
// Cody-Waite step), over the products omega x of the oscillatory rules (up to
// 10^4) and over huge arguments (up to 10^38, the reduction by the bits of
// 2/pi).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/elementary_functions.hpp"

namespace {

constexpr std::size_t count = 4096;

/// Kernel exponents -w / (4 D t): spread over -200 ... 0, most of them far
/// below -10 (the kernel far from its peak).
const std::vector<float>& kernel_exponents() {
  static const std::vector<float> values = [] {
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> v(count);
    for (float& x : v) x = -200.0f * u(gen) * u(gen) * 0.5f - 100.0f * u(gen);
    return v;
  }();
  return values;
}

struct PowerArgument {
  float x;
  float y;
};

/// (P - P0, b) of the surface power law.
const std::vector<PowerArgument>& power_law_arguments() {
  static const std::vector<PowerArgument> values = [] {
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> base(0.0f, 2000.0f);
    std::uniform_real_distribution<float> exponent(0.5f, 1.5f);
    std::vector<PowerArgument> v(count);
    for (auto& a : v) a = {base(gen), exponent(gen)};
    return v;
  }();
  return values;
}

/// 200 abserr / resasc of the error scaling: 1e-8 ... 1e2, log-uniform.
const std::vector<float>& scaling_arguments() {
  static const std::vector<float> values = [] {
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> decade(-8.0f, 2.0f);
    std::vector<float> v(count);
    for (float& t : v) t = static_cast<float>(std::pow(10.0, static_cast<double>(decade(gen))));
    return v;
  }();
  return values;
}

/// count values spread uniformly over [lo, hi] (seeded by seed).
std::vector<float> uniform(float lo, float hi, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(lo, hi);
  std::vector<float> v(count);
  for (float& x : v) x = u(gen);
  return v;
}

/// count values 10^d with d uniform over [lo, hi] (positive, log-uniform).
std::vector<float> log_uniform(float lo, float hi, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> decade(lo, hi);
  std::vector<float> v(count);
  for (float& x : v) x = static_cast<float>(std::pow(10.0, static_cast<double>(decade(gen))));
  return v;
}

const std::vector<float>& unit_interval() {
  static const std::vector<float> values = uniform(0.0f, 1.0f, 4);
  return values;
}
const std::vector<float>& positive_range() {
  static const std::vector<float> values = log_uniform(-37.0f, 38.0f, 5);
  return values;
}
const std::vector<float>& one_period() {
  static const std::vector<float> values = uniform(-3.1415927f, 3.1415927f, 6);
  return values;
}
const std::vector<float>& oscillatory_products() {
  static const std::vector<float> values = uniform(-1.0e4f, 1.0e4f, 7);
  return values;
}
const std::vector<float>& huge_arguments() {
  static const std::vector<float> values = log_uniform(6.0f, 38.0f, 8);
  return values;
}

/// Calls f on every element of args, the results summed so that none is dropped.
template <class Args, class F>
void over(benchmark::State& state, const Args& args, F f) {
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& a : args) sum += f(a);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * args.size()));
}

void BM_exp_own(benchmark::State& s) {
  over(s, kernel_exponents(), [](float x) { return quadrature::exp(x); });
}
void BM_exp_c_library(benchmark::State& s) {
  over(s, kernel_exponents(), [](float x) { return std::exp(x); });
}
void BM_pow_power_law_own(benchmark::State& s) {
  over(s, power_law_arguments(), [](PowerArgument a) { return quadrature::pow(a.x, a.y); });
}
void BM_pow_power_law_c_library(benchmark::State& s) {
  over(s, power_law_arguments(), [](PowerArgument a) { return std::pow(a.x, a.y); });
}
void BM_pow_error_scaling_own(benchmark::State& s) {
  over(s, scaling_arguments(), [](float t) { return quadrature::pow(t, 1.5f); });
}
void BM_pow_error_scaling_c_library(benchmark::State& s) {
  over(s, scaling_arguments(), [](float t) { return std::pow(t, 1.5f); });
}
void BM_pow_error_scaling_sqrt_form(benchmark::State& s) {
  over(s, scaling_arguments(), [](float t) { return quadrature::detail::power_one_and_a_half(t); });
}

#define ZELK_ELEMENTARY_PAIR(name, args, own, c_library)                         \
  void BM_##name##_own(benchmark::State& s) {                                     \
    over(s, args(), [](float x) { return own(x); });                              \
  }                                                                               \
  void BM_##name##_c_library(benchmark::State& s) {                               \
    over(s, args(), [](float x) { return c_library(x); });                        \
  }                                                                               \
  BENCHMARK(BM_##name##_own);                                                     \
  BENCHMARK(BM_##name##_c_library);

ZELK_ELEMENTARY_PAIR(log_unit_interval, unit_interval, quadrature::log, std::log)
ZELK_ELEMENTARY_PAIR(log_positive_range, positive_range, quadrature::log, std::log)
ZELK_ELEMENTARY_PAIR(sin_one_period, one_period, quadrature::sin, std::sin)
ZELK_ELEMENTARY_PAIR(cos_one_period, one_period, quadrature::cos, std::cos)
ZELK_ELEMENTARY_PAIR(sin_oscillatory, oscillatory_products, quadrature::sin, std::sin)
ZELK_ELEMENTARY_PAIR(cos_oscillatory, oscillatory_products, quadrature::cos, std::cos)
ZELK_ELEMENTARY_PAIR(sin_huge, huge_arguments, quadrature::sin, std::sin)
ZELK_ELEMENTARY_PAIR(cos_huge, huge_arguments, quadrature::cos, std::cos)

BENCHMARK(BM_exp_own);
BENCHMARK(BM_exp_c_library);
BENCHMARK(BM_pow_power_law_own);
BENCHMARK(BM_pow_power_law_c_library);
BENCHMARK(BM_pow_error_scaling_own);
BENCHMARK(BM_pow_error_scaling_c_library);
BENCHMARK(BM_pow_error_scaling_sqrt_form);

}  // namespace
