// Many independent integrals at once, each with qag's meaning.
//
//     std::array<float, 3> a{0, 1, 2}, b{1, 2, 3};
//     std::array<quadrature::QagOutcome, 3> out;
//     quadrature::qag_batch(f, a, b, 0.0f, 1.0e-3f, 6, out);
//     // out[k]: result, abserr, neval, ier of qag(f, a[k], b[k], 0, 1e-3, 6, ...)
//
// Problem k is the integral of f over [a[k], b[k]] with the shared epsabs,
// epsrel and key; out[k] holds exactly the bits a separate qag call would
// return (result, abserr, neval, ier, every key and every result code).
//
// How: the first rule application of every problem runs in lockstep with
// those of seven others. The abscissae of eight problems are laid out point
// by point (the centre of all eight, then the first Gauss node of all eight,
// ...) and evaluated in one call of the integrand; the rule's sums of the
// eight run in double lanes, each term rounded to float in the order of the
// single rule (so the lanes hold the single rule's bits), and the error
// scaling is the library's own, per problem. Almost every integral of a
// smooth integrand ends after that first application; a problem that needs
// bisection is then handed to qag, which applies the first rule again (a
// twelfth of its cost or less, for the few problems that need it).
//
// The integrand is any integrand of the library (one shared by all
// problems, called with one abscissa or with a span), or one that is told
// the problem each abscissa belongs to, for per-problem parameters:
//
//     f(std::span<const float> x, std::span<const int> problem, std::span<float> y)
//         // y[i] = the integrand of problem problem[i] at x[i]
//     f(float x, int problem)          // returns the value
//
// Problem numbers are indices into a and b. The integrand must give the same
// value for the same abscissa and problem whenever it is asked: the calls do
// not come in the order of separate qag calls, the spans may hold several
// problems (and a problem may fill several lanes of a last, partial group),
// and the first rule application of a problem that is bisected is
// evaluated twice.
//
// Nothing is allocated: a group's abscissae and values (8 x 61 floats at
// most) live on the stack, and qag keeps its own workspace.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>

#include "quadrature/detail/error_scaling.hpp"
#include "quadrature/detail/kronrod_tables.hpp"
#include "quadrature/double_lanes.hpp"
#include "quadrature/integrand.hpp"
#include "quadrature/qag.hpp"
#include "quadrature/simd_path.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// What qag returns for one problem.
struct QagOutcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = 0;
  int ier = 0;
};

/// An integrand told the problem of every abscissa, in span form.
template <class F>
concept ProblemSpanIntegrand =
    std::invocable<F&, std::span<const float>, std::span<const int>, std::span<float>>;

/// An integrand told the problem of its abscissa, one call per abscissa.
template <class F>
concept ProblemScalarIntegrand =
    std::invocable<F&, float, int> && std::convertible_to < std::invoke_result_t<F&, float, int>,
float > ;

/// What qag_batch accepts: an integrand shared by all problems, or one told
/// the problem of each abscissa.
template <class F>
concept BatchIntegrandOfProblems =
    Integrand<F> || ProblemSpanIntegrand<F> || ProblemScalarIntegrand<F>;

namespace detail {

/// Problems whose rule applications share the lanes.
inline constexpr std::size_t lockstep_problems = 8;

template <class F>
inline constexpr bool told_the_problem = ProblemSpanIntegrand<F> || ProblemScalarIntegrand<F>;

/// y[i] = f at x[i] for the problem problem[i].
template <class F>
void evaluate_problems(F& f, std::span<const float> x, std::span<const int> problem,
                       std::span<float> y) {
  if constexpr (ProblemSpanIntegrand<F>) {
    std::invoke(f, x, problem, y.first(x.size()));
  } else if constexpr (ProblemScalarIntegrand<F>) {
    for (std::size_t i = 0; i < x.size(); ++i)
      y[i] = static_cast<float>(std::invoke(f, x[i], problem[i]));
  } else {
    evaluate_all(f, x, y);
  }
}

/// One problem of an integrand told the problem, as an ordinary span
/// integrand for qag.
template <class F>
class OneProblem {
 public:
  OneProblem(F& f, int problem) noexcept : f_(f), problem_(problem) {}
  void operator()(std::span<const float> x, std::span<float> y) {
    std::array<int, 2 * qk61_table.x.size() - 1> problems;
    assert(x.size() <= problems.size());
    std::fill_n(problems.begin(), x.size(), problem_);
    evaluate_problems(f_, x, std::span<const int>(problems.data(), x.size()), y);
  }

 private:
  F& f_;
  int problem_;
};

/// The four outputs of a rule for each problem of a group.
struct LockstepRuleOutputs {
  std::array<float, lockstep_problems> result, abserr, resabs, resasc;
};

/// The sums of the Gauss-Kronrod rule `table` for the eight problems of a
/// group, from the values y[point * 8 + problem] (points in the order of
/// apply_kronrod_rule) and the half-lengths hlgth[problem]: the sums of
/// apply_kronrod_rule, term by term, in lanes of D. abserr is the raw
/// difference (not yet scaled).
template <class D, std::size_t KronrodNodes, std::size_t GaussWeights>
inline void lockstep_sums(const KronrodTable<KronrodNodes, GaussWeights>& table, const float* y,
                          const float* hlgth, LockstepRuleOutputs& out) noexcept {
  constexpr int nk = static_cast<int>(KronrodNodes);
  constexpr int ng = static_cast<int>(GaussWeights);
  constexpr bool gauss_has_centre = (nk - 1) % 2 == 1;
  constexpr int gauss_pairs = (nk - 1) / 2;
  constexpr std::size_t g = lockstep_problems;
  // pair_of[i]: the pair (in the order of evaluation) at table node i.
  constexpr std::array<int, nk - 1> pair_of = [] {
    std::array<int, nk - 1> p{};
    for (int j = 0; j < gauss_pairs; ++j) p[2 * j + 1] = j;
    for (int j = 0; j < nk - 1 - gauss_pairs; ++j) p[2 * j] = gauss_pairs + j;
    return p;
  }();
  for (std::size_t o = 0; o < g; o += lane_width<D>) {
    const D fc = load_floats<D>(y + o);
    D resg = gauss_has_centre ? rounded(splat<D>(table.wg[ng - 1]) * fc) : splat<D>(0.0);
    D resk = rounded(splat<D>(table.wk[nk - 1]) * fc);
    D resabs = lane_abs(resk);
    for (int p = 0; p < nk - 1; ++p) {
      const int i = p < gauss_pairs ? 2 * p + 1 : 2 * (p - gauss_pairs);
      const D yl = load_floats<D>(y + (1 + 2 * p) * g + o);
      const D yr = load_floats<D>(y + (2 + 2 * p) * g + o);
      const D wk = splat<D>(table.wk[i]);
      const D fsum = rounded(yl + yr);
      if (p < gauss_pairs) resg = rounded(resg + splat<D>(table.wg[p]) * fsum);
      resk = rounded(resk + wk * fsum);
      resabs = rounded(resabs + wk * (lane_abs(yl) + lane_abs(yr)));
    }
    const D reskh = rounded(splat<D>(0.5) * resk);
    D resasc = rounded(splat<D>(table.wk[nk - 1]) * lane_abs(fc - reskh));
    for (int i = 0; i < nk - 1; ++i) {
      const int p = pair_of[i];
      const D yl = load_floats<D>(y + (1 + 2 * p) * g + o);
      const D yr = load_floats<D>(y + (2 + 2 * p) * g + o);
      resasc =
          rounded(resasc + splat<D>(table.wk[i]) * (lane_abs(yl - reskh) + lane_abs(yr - reskh)));
    }
    const D h = load_floats<D>(hlgth + o);
    const D dh = lane_abs(h);
    store_floats(out.result.data() + o, resk * h);
    store_floats(out.resabs.data() + o, resabs * dh);
    store_floats(out.resasc.data() + o, resasc * dh);
    store_floats(out.abserr.data() + o, lane_abs((resk - resg) * h));
  }
}

template <std::size_t K, std::size_t G>
void lockstep_sums_scalar(const KronrodTable<K, G>& table, const float* y, const float* hlgth,
                          LockstepRuleOutputs& out) noexcept {
  lockstep_sums<double>(table, y, hlgth, out);
}

#if QUADRATURE_SIMD_X86
template <std::size_t K, std::size_t G>
[[gnu::flatten]] void lockstep_sums_sse2(const KronrodTable<K, G>& table, const float* y,
                                         const float* hlgth, LockstepRuleOutputs& out) noexcept {
  lockstep_sums<DoubleLanesSse2>(table, y, hlgth, out);
}
template <std::size_t K, std::size_t G>
[[gnu::flatten]] QUADRATURE_TARGET_AVX2 void lockstep_sums_avx2(const KronrodTable<K, G>& table,
                                                                const float* y, const float* hlgth,
                                                                LockstepRuleOutputs& out) noexcept {
  lockstep_sums<DoubleLanesAvx2>(table, y, hlgth, out);
}
template <std::size_t K, std::size_t G>
[[gnu::flatten]] QUADRATURE_TARGET_AVX512 void lockstep_sums_avx512(
    const KronrodTable<K, G>& table, const float* y, const float* hlgth,
    LockstepRuleOutputs& out) noexcept {
  lockstep_sums<DoubleLanesAvx512>(table, y, hlgth, out);
}
#endif

/// qag_batch with the rule `table` (of number `rule`).
template <class F, std::size_t KronrodNodes, std::size_t GaussWeights>
void qag_batch_with_rule(const KronrodTable<KronrodNodes, GaussWeights>& table, int rule, F& f,
                         std::span<const float> a, std::span<const float> b, float epsabs,
                         float epsrel, std::span<QagOutcome> out, SimdPath path) {
  constexpr int nk = static_cast<int>(KronrodNodes);
  constexpr int gauss_pairs = (nk - 1) / 2;
  constexpr int points = 2 * nk - 1;
  constexpr std::size_t g = lockstep_problems;
  const std::size_t n = a.size();
  // Table index of each pair, in the order of evaluation (apply_kronrod_rule).
  std::array<int, nk - 1> node{};
  for (int j = 0; j < gauss_pairs; ++j) node[j] = 2 * j + 1;
  for (int j = 0; j < nk - 1 - gauss_pairs; ++j) node[gauss_pairs + j] = 2 * j;

  std::array<float, points * g> x;
  std::array<float, points * g> y;
  std::array<int, points * g> problem;
  std::array<float, g> hlgth;
  LockstepRuleOutputs rule_out;
  for (std::size_t first = 0; first < n; first += g) {
    const std::size_t count = std::min(g, n - first);
    // A partial group repeats its first problem in the lanes left over.
    for (std::size_t lane = 0; lane < g; ++lane) {
      const std::size_t k = first + (lane < count ? lane : 0);
      const float centr = single(0.5 * (wide(a[k]) + wide(b[k])));
      const float h = single(0.5 * (wide(b[k]) - wide(a[k])));
      hlgth[lane] = h;
      x[lane] = centr;
      for (int p = 0; p < nk - 1; ++p) {
        const float absc = single(wide(h) * wide(table.x[node[p]]));
        x[(1 + 2 * p) * g + lane] = single(wide(centr) - wide(absc));
        x[(2 + 2 * p) * g + lane] = single(wide(centr) + wide(absc));
      }
      if constexpr (told_the_problem<F>) {
        for (int p = 0; p < points; ++p) problem[p * g + lane] = static_cast<int>(k);
      }
    }
    evaluate_problems(f, x, problem, y);
    switch (path) {
#if QUADRATURE_SIMD_X86
      case SimdPath::sse2:
        lockstep_sums_sse2(table, y.data(), hlgth.data(), rule_out);
        break;
      case SimdPath::avx2:
        lockstep_sums_avx2(table, y.data(), hlgth.data(), rule_out);
        break;
      case SimdPath::avx512:
        lockstep_sums_avx512(table, y.data(), hlgth.data(), rule_out);
        break;
#endif
      default:
        lockstep_sums_scalar(table, y.data(), hlgth.data(), rule_out);
        break;
    }
    for (std::size_t lane = 0; lane < count; ++lane) {
      const std::size_t k = first + lane;
      const float abserr =
          scale_error(rule_out.abserr[lane], rule_out.resabs[lane], rule_out.resasc[lane]);
      const FirstApplication judged =
          judge_first_application(rule_out.result[lane], abserr, rule_out.resabs[lane],
                                  rule_out.resasc[lane], epsabs, epsrel, qag_limit);
      QagOutcome& o = out[k];
      if (!judged.bisect) {
        o = {rule_out.result[lane], abserr, rule_evaluations(rule, 0), judged.ier};
      } else if constexpr (told_the_problem<F>) {
        qag(OneProblem<F>(f, static_cast<int>(k)), a[k], b[k], epsabs, epsrel, rule, o.result,
            o.abserr, o.neval, o.ier);
      } else {
        qag(f, a[k], b[k], epsabs, epsrel, rule, o.result, o.abserr, o.neval, o.ier);
      }
    }
  }
}

}  // namespace detail

/// Integrates f over [a[k], b[k]] for every k < a.size() (b and out at
/// least as long) with qag's meaning: out[k] holds what
/// qag(f, a[k], b[k], epsabs, epsrel, key, ...) returns, bit for bit. The
/// rule's sums run on `path`, which must be available on this processor
/// (every path gives the same bits).
template <class F>
requires BatchIntegrandOfProblems<std::remove_reference_t<F>>
void qag_batch(F&& f, std::span<const float> a, std::span<const float> b, float epsabs,
               float epsrel, int key, std::span<QagOutcome> out, SimdPath path) {
  assert(b.size() >= a.size() && out.size() >= a.size());
  if (epsabs < 0.0f && epsrel < 0.0f) {
    // Invalid input: nothing computed, as qag.
    std::fill_n(out.begin(), a.size(), QagOutcome{0.0f, 0.0f, 0, 6});
    return;
  }
  const auto with_rule = [&](const auto& table, int rule) {
    detail::qag_batch_with_rule(table, rule, f, a, b, epsabs, epsrel, out, path);
  };
  switch (std::clamp(key, 1, 6)) {
    case 1:
      with_rule(detail::qk15_table, 1);
      break;
    case 2:
      with_rule(detail::qk21_table, 2);
      break;
    case 3:
      with_rule(detail::qk31_table, 3);
      break;
    case 4:
      with_rule(detail::qk41_table, 4);
      break;
    case 5:
      with_rule(detail::qk51_table, 5);
      break;
    default:
      with_rule(detail::qk61_table, 6);
      break;
  }
}

/// qag_batch with the rule's sums on the widest path of this processor.
template <class F>
requires BatchIntegrandOfProblems<std::remove_reference_t<F>>
void qag_batch(F&& f, std::span<const float> a, std::span<const float> b, float epsabs,
               float epsrel, int key, std::span<QagOutcome> out) {
  qag_batch(std::forward<F>(f), a, b, epsabs, epsrel, key, out, widest_simd_path());
}

}  // namespace quadrature
