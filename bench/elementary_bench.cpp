// The library's own correctly rounded exp and pow against the C library's
// expf and powf, over the arguments the program gives them: kernel exponents
// (mostly large and negative), power-law bases up to 2000 with exponents 0.5
// to 1.5, and the rules' error scaling t^1.5. Reports calls per second; the
// ratio own / C library of the CPU times is what bench/RESULTS.md records.
// The error scaling itself uses t sqrt(t), the same bits as pow(t, 1.5f).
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

template <class Exp>
void exp_over_kernel_exponents(benchmark::State& state, Exp f) {
  const auto& args = kernel_exponents();
  for (auto _ : state) {
    float sum = 0.0f;
    for (float x : args) sum += f(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * args.size()));
}

template <class Pow>
void pow_over_power_law(benchmark::State& state, Pow f) {
  const auto& args = power_law_arguments();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& a : args) sum += f(a.x, a.y);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * args.size()));
}

template <class Pow>
void pow_over_error_scaling(benchmark::State& state, Pow f) {
  const auto& args = scaling_arguments();
  for (auto _ : state) {
    float sum = 0.0f;
    for (float t : args) sum += f(t, 1.5f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * args.size()));
}

void BM_exp_own(benchmark::State& s) {
  exp_over_kernel_exponents(s, [](float x) { return quadrature::exp(x); });
}
void BM_exp_c_library(benchmark::State& s) {
  exp_over_kernel_exponents(s, [](float x) { return std::exp(x); });
}
void BM_pow_power_law_own(benchmark::State& s) {
  pow_over_power_law(s, [](float x, float y) { return quadrature::pow(x, y); });
}
void BM_pow_power_law_c_library(benchmark::State& s) {
  pow_over_power_law(s, [](float x, float y) { return std::pow(x, y); });
}
void BM_pow_error_scaling_own(benchmark::State& s) {
  pow_over_error_scaling(s, [](float x, float y) { return quadrature::pow(x, y); });
}
void BM_pow_error_scaling_c_library(benchmark::State& s) {
  pow_over_error_scaling(s, [](float x, float y) { return std::pow(x, y); });
}
void BM_pow_error_scaling_sqrt_form(benchmark::State& s) {
  pow_over_error_scaling(s, [](float x, float) { return quadrature::detail::power_one_and_a_half(x); });
}

BENCHMARK(BM_exp_own);
BENCHMARK(BM_exp_c_library);
BENCHMARK(BM_pow_power_law_own);
BENCHMARK(BM_pow_power_law_c_library);
BENCHMARK(BM_pow_error_scaling_own);
BENCHMARK(BM_pow_error_scaling_c_library);
BENCHMARK(BM_pow_error_scaling_sqrt_form);

}  // namespace
