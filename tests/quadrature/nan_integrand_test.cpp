// Every integrator of the library, on an integrand that returns NaN, ends
// with a failure code: whether the integrand is NaN everywhere or only at one
// of the abscissae the routine samples.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "quadrature/quadrature.hpp"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

using Fn = std::function<float(float)>;

struct Outcome {
  float result = 0.0f;
  float abserr = 0.0f;
  int neval = -1;
  int ier = -1;
};

// How a routine can end once an integrand value was NaN.
//
// The NaN enters the estimate of the rule that sampled it and, through the
// running sums, the error sum and the summed result of every later pass; no
// bound accepts it and no comparison with it succeeds. So:
// - nested: every value enters every rule of qng, so no level is accepted
//   and the code is 1;
// - bisection: only the stops that do not look at the error sum can end the
//   run: the subdivision limit (1), roundoff (2) or a subinterval too small
//   to bisect (3); the extrapolation codes 4 and 5 need a finite error sum.
//   With NaN everywhere every error estimate is NaN, so the error order
//   degenerates to first in, first out: the subdivision stays uniform, no
//   roundoff counter moves, and the run ends at the limit, code 1;
// - cycles: qawf integrates each cycle with qfour, whose failure on a NaN
//   makes it report the code of a failed cycle, 7.
enum class Kind { nested, bisection, cycles };

struct Routine {
  std::string name;
  // An integrand the routine integrates to the request without failure, so
  // that the NaN is the only cause of the failure code.
  Fn base;
  std::function<Outcome(const Fn&)> run;
  Kind kind;
};

// The expert routines get workspaces of exactly their limit, on the heap, so
// that the sanitizer build sees any access beyond them.
constexpr int expert_limit = 100;

struct Lists {
  explicit Lists(int n) : alist(n), blist(n), rlist(n), elist(n), iord(n), level(n) {}
  std::vector<float> alist, blist, rlist, elist;
  std::vector<int> iord, level;
  int last = 0;
};

std::vector<Routine> routines() {
  using namespace quadrature;
  std::vector<Routine> r;
  // Runge's function needs qng's 87-point rule.
  r.push_back({"qng", [](float x) { return 1.0f / (1.0f + 25.0f * x * x); },
               [](const Fn& f) {
                 Outcome o;
                 qng(f, -1.0f, 1.0f, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::nested});
  r.push_back({"qag", [](float x) { return std::sqrt(x); },
               [](const Fn& f) {
                 Outcome o;
                 qag(f, 0.0f, 1.0f, 0.0f, 1.0e-5f, 6, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qage", [](float x) { return std::sqrt(x); },
               [](const Fn& f) {
                 Outcome o;
                 Lists w(expert_limit);
                 qage(f, 0.0f, 1.0f, 0.0f, 1.0e-4f, 1, expert_limit, o.result, o.abserr, o.neval,
                      o.ier, w.alist, w.blist, w.rlist, w.elist, w.iord, w.last);
                 return o;
               },
               Kind::bisection});
  // The extrapolating integrators on end-point and interior singularities,
  // where the extrapolation does the work.
  r.push_back({"qags", [](float x) { return 1.0f / std::sqrt(x); },
               [](const Fn& f) {
                 Outcome o;
                 qags(f, 0.0f, 1.0f, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qagp", [](float x) { return 1.0f / std::sqrt(std::abs(x - 0.3f)); },
               [](const Fn& f) {
                 Outcome o;
                 const std::array<float, 1> points{0.3f};
                 qagp(f, 0.0f, 1.0f, 3, points, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qagi, half line", [](float x) { return std::log(x) / (1.0f + 100.0f * x * x); },
               [](const Fn& f) {
                 Outcome o;
                 qagi(f, 0.0f, 1, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qagi, whole line", [](float x) { return std::exp(-x * x); },
               [](const Fn& f) {
                 Outcome o;
                 qagi(f, 0.0f, 2, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qawc", [](float x) { return 1.0f / (5.0f * x * x * x + 6.0f); },
               [](const Fn& f) {
                 Outcome o;
                 qawc(f, -1.0f, 5.0f, 0.0f, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qawce", [](float x) { return 1.0f / (5.0f * x * x * x + 6.0f); },
               [](const Fn& f) {
                 Outcome o;
                 Lists w(expert_limit);
                 qawce(f, -1.0f, 5.0f, 0.0f, 0.0f, 1.0e-3f, expert_limit, o.result, o.abserr,
                       o.neval, o.ier, w.alist, w.blist, w.rlist, w.elist, w.iord, w.last);
                 return o;
               },
               Kind::bisection});
  // The Clenshaw-Curtis rule samples the ends of the interval, where log x
  // would be infinite: the oscillatory integrators get log(x + 1e-3).
  r.push_back({"qawo", [](float x) { return std::log(x + 1.0e-3f); },
               [](const Fn& f) {
                 Outcome o;
                 qawo(f, 0.0f, 1.0f, 31.415927f, 2, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval,
                      o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qfour", [](float x) { return std::log(x + 1.0e-3f); },
               [](const Fn& f) {
                 Outcome o;
                 Lists w(expert_limit);
                 constexpr int maxp1 = 21;
                 std::vector<float> chebmo(maxp1 * qc25o_moments);
                 int momcom = 0;
                 qfour(f, 0.0f, 1.0f, 31.415927f, 1, 0.0f, 1.0e-3f, expert_limit, 1, maxp1,
                       o.result, o.abserr, o.neval, o.ier, w.alist, w.blist, w.rlist, w.elist,
                       w.iord, w.level, momcom, chebmo);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qawf", [](float x) { return std::exp(-x); },
               [](const Fn& f) {
                 Outcome o;
                 qawf(f, 0.0f, 1.0f, 1, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);
                 return o;
               },
               Kind::cycles});
  r.push_back({"qawfe", [](float x) { return 1.0f / (1.0f + x * x); },
               [](const Fn& f) {
                 Outcome o;
                 constexpr int limlst = 20;
                 constexpr int maxp1 = 21;
                 std::vector<float> rslst(limlst), erlst(limlst);
                 std::vector<int> ierlst(limlst);
                 int lst = 0;
                 Lists w(expert_limit);
                 std::vector<float> chebmo(maxp1 * qc25o_moments);
                 qawfe(f, 0.0f, 2.0f, 2, 1.0e-3f, limlst, expert_limit, maxp1, o.result, o.abserr,
                       o.neval, o.ier, rslst, erlst, ierlst, lst, w.alist, w.blist, w.rlist,
                       w.elist, w.iord, w.level, chebmo);
                 return o;
               },
               Kind::cycles});
  r.push_back({"qaws", [](float x) { return std::sin(100.0f * x); },
               [](const Fn& f) {
                 Outcome o;
                 qaws(f, 0.0f, 1.0f, -0.5f, -0.5f, 1, 0.0f, 1.0e-3f, o.result, o.abserr, o.neval,
                      o.ier);
                 return o;
               },
               Kind::bisection});
  r.push_back({"qawse", [](float x) { return std::sin(100.0f * x); },
               [](const Fn& f) {
                 Outcome o;
                 Lists w(expert_limit);
                 qawse(f, 0.0f, 1.0f, 0.5f, -0.5f, 2, 0.0f, 1.0e-3f, expert_limit, o.result,
                       o.abserr, o.neval, o.ier, w.alist, w.blist, w.rlist, w.elist, w.iord,
                       w.last);
                 return o;
               },
               Kind::bisection});
  return r;
}

bool expected_code(Kind kind, bool everywhere, int ier) {
  switch (kind) {
    case Kind::nested:
      return ier == 1;
    case Kind::cycles:
      return ier == 7;
    case Kind::bisection:
      return everywhere ? ier == 1 : (ier == 1 || ier == 2 || ier == 3);
  }
  return false;
}

TEST(NanIntegrand, EveryIntegratorEndsWithAFailureCode) {
  for (const Routine& routine : routines()) {
    SCOPED_TRACE(routine.name);
    int clean_calls = 0;
    const Outcome clean = routine.run([&](float x) {
      ++clean_calls;
      return routine.base(x);
    });
    ASSERT_EQ(clean.ier, 0) << "the base integrand must succeed";
    ASSERT_TRUE(std::isfinite(clean.result));

    // k = 0: NaN everywhere; otherwise NaN at the k-th call only, which the
    // routine reaches because it calls f exactly as on the clean run until
    // then: the first call, one half-way and the last call of the clean run.
    for (const int k : {0, 1, clean_calls / 2, clean_calls}) {
      SCOPED_TRACE(k == 0 ? std::string("NaN everywhere") : "NaN at call " + std::to_string(k));
      int calls = 0;
      const Outcome o = routine.run([&](float x) {
        ++calls;
        return k == 0 || calls == k ? nan : routine.base(x);
      });
      EXPECT_NE(o.ier, 0);
      EXPECT_TRUE(expected_code(routine.kind, k == 0, o.ier)) << "ier = " << o.ier;
      // A NaN result never comes with a finite error estimate.
      if (std::isnan(o.result)) {
        EXPECT_TRUE(std::isnan(o.abserr)) << "abserr = " << o.abserr;
      }
      EXPECT_EQ(o.neval, calls);
    }
  }
}

}  // namespace
