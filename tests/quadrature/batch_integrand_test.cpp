// An integrand that evaluates a whole span of abscissae in one call gives
// every routine of the library the same bits as the same function called one
// abscissa at a time: result, abserr, neval, ier (and resabs, resasc of the
// rules), the same abscissae in the same order, and one span call per rule
// application.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "quadrature/quadrature.hpp"

namespace {

using quadrature::BatchIntegrand;
using quadrature::ScalarIntegrand;

// One function wrapped both ways; each wrapper records the abscissae it is
// asked for, the batch one also its number of calls.
struct Log {
  std::vector<float> x;
  int batch_calls = 0;
};

struct Scalar {
  float (*g)(float);
  Log* log;
  float operator()(float x) const {
    log->x.push_back(x);
    return g(x);
  }
};

struct Batch {
  float (*g)(float);
  Log* log;
  void operator()(std::span<const float> x, std::span<float> y) const {
    ++log->batch_calls;
    EXPECT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      log->x.push_back(x[i]);
      y[i] = g(x[i]);
    }
  }
};

static_assert(ScalarIntegrand<Scalar> && !BatchIntegrand<Scalar>);
static_assert(BatchIntegrand<Batch> && !ScalarIntegrand<Batch>);

// A callable with both forms is called through the span form.
struct Both {
  Log* log;
  float operator()(float) const {
    ADD_FAILURE() << "scalar form called although a span form exists";
    return 0.0f;
  }
  void operator()(std::span<const float> x, std::span<float> y) const {
    ++log->batch_calls;
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i];
  }
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Function {
  std::string name;
  float (*g)(float);
};

// Abscissae on [-1, 1] and, through qagi, on the whole line.
const Function functions[] = {
    {"smooth", [](float x) { return std::exp(-(x * x)); }},
    {"peaked",
     [](float x) {
       const double d = static_cast<double>(x) - 0.3;
       return static_cast<float>(1.0e-4 / (d * d + 1.0e-8));
     }},
    {"singular", [](float x) { return 1.0f / std::sqrt(std::abs(x)); }},
    {"oscillatory", [](float x) { return std::cos(40.0f * x); }},
    // The centre of [0, 1] and of the qagi t-range (x = 1 for t = 1/2).
    {"nan at a point", [](float x) { return x == 0.5f || x == 1.0f ? nan : x; }},
};

struct Outcome {
  float result = -1.0f;
  float abserr = -1.0f;
  int neval = -1;
  int ier = -1;
  float resabs = -1.0f;
  float resasc = -1.0f;
};

// `points` is the number of abscissae of one rule application, 0 when the
// routine mixes rules (then only the order and the totals are compared).
struct Routine {
  std::string name;
  std::function<Outcome(const Scalar&)> scalar;
  std::function<Outcome(const Batch&)> batch;
  int points;
};

// The same code instantiated for both wrappers.
#define ROUTINE(NAME, POINTS, BODY) \
  Routine {                         \
    NAME,                           \
        [](const Scalar& f) {       \
          Outcome o;                \
          BODY return o;            \
        },                          \
        [](const Batch& f) {        \
          Outcome o;                \
          BODY return o;            \
        },                          \
        POINTS                      \
  }

// Rules: one application each.
#define RULE(NAME, CALL, N) \
  ROUTINE(NAME, N, CALL(f, 0.0f, 1.0f, o.result, o.abserr, o.resabs, o.resasc); o.neval = N;)

// qag with each key on [0, 1].
#define QAG(KEY, N)           \
  ROUTINE("qag key " #KEY, N, \
          qag(f, 0.0f, 1.0f, 0.0f, 1.0e-3f, KEY, o.result, o.abserr, o.neval, o.ier);)

float unit_weight(float, float, float, float, float, int) { return 1.0f; }

std::vector<Routine> routines() {
  using namespace quadrature;
  static const std::array<float, 2> breaks = {0.3f, 0.7f};
  return {
    RULE("qk15", qk15, 15), RULE("qk21", qk21, 21), RULE("qk31", qk31, 31), RULE("qk41", qk41, 41),
        RULE("qk51", qk51, 51), RULE("qk61", qk61, 61),
        ROUTINE("qk61 reversed", 61, qk61(f, 1.0f, -0.5f, o.result, o.abserr, o.resabs, o.resasc);
                o.neval = 61;),
        ROUTINE("qk15i to +inf", 15,
                qk15i(f, 0.0f, 1, 0.0f, 1.0f, o.result, o.abserr, o.resabs, o.resasc);
                o.neval = 15;),
        ROUTINE("qk15i to -inf", 15,
                qk15i(f, 0.25f, -1, 0.25f, 1.0f, o.result, o.abserr, o.resabs, o.resasc);
                o.neval = 15;),
        ROUTINE("qk15i whole line", 30,
                qk15i(f, 0.0f, 2, 0.0f, 1.0f, o.result, o.abserr, o.resabs, o.resasc);
                o.neval = 30;),
        ROUTINE("qk15w unit weight", 15,
                qk15w(f, unit_weight, 0, 0, 0, 0, 0, 0.0f, 1.0f, o.result, o.abserr, o.resabs,
                      o.resasc);
                o.neval = 15;),
        ROUTINE("qk15w algebraico-logarithmic weight", 15,
                qk15w(f, qwgts, 0.0f, 1.0f, -0.5f, 0.25f, 4, 0.0f, 1.0f, o.result, o.abserr,
                      o.resabs, o.resasc);
                o.neval = 15;),
        ROUTINE("qc25c pole inside", 25, int krul = 0;
                qc25c(f, 0.0f, 1.0f, 0.4f, o.result, o.abserr, krul, o.neval);),
        ROUTINE("qc25c pole outside", 15, int krul = 0;
                qc25c(f, 0.0f, 1.0f, 1.2f, o.result, o.abserr, krul, o.neval);),
        ROUTINE("qng loose", 0,
                qng(f, 0.0f, 1.0f, 0.0f, 1.0e-2f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qng tight", 0,
                qng(f, 0.0f, 1.0f, 0.0f, 1.0e-7f, o.result, o.abserr, o.neval, o.ier);),
        QAG(1, 15), QAG(2, 21), QAG(3, 31), QAG(4, 41), QAG(5, 51), QAG(6, 61),
        ROUTINE("qag key 6 on [-1, 1]", 61,
                qag(f, -1.0f, 1.0f, 0.0f, 1.0e-5f, 6, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qags", 21,
                qags(f, 0.0f, 1.0f, 0.0f, 1.0e-5f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qagp", 21,
                qagp(f, 0.0f, 1.0f, 4, breaks, 0.0f, 1.0e-5f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qagi to +inf", 15,
                qagi(f, 0.0f, 1, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qagi to -inf", 15,
                qagi(f, 0.5f, -1, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qagi whole line", 30,
                qagi(f, 0.0f, 2, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qawc", 0,
                qawc(f, 0.0f, 1.0f, 0.4f, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qaws integr 1", 0,
                qaws(f, 0.0f, 1.0f, -0.5f, 0.25f, 1, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval,
                     o.ier);),
        ROUTINE("qaws integr 4", 0,
                qaws(f, -1.0f, 1.0f, 0.5f, -0.25f, 4, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval,
                     o.ier);),
        ROUTINE("qawo cos", 0,
                qawo(f, 0.0f, 1.0f, 30.0f, 1, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qawo sin", 0,
                qawo(f, -1.0f, 1.0f, 8.0f, 2, 0.0f, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
        ROUTINE("qawf", 0, qawf(f, 0.0f, 5.0f, 1, 1.0e-4f, o.result, o.abserr, o.neval, o.ier);),
  };
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(BatchIntegrand, GivesTheSameBitsAsTheScalarFormInEveryRoutine) {
  for (const Routine& r : routines()) {
    for (const Function& fn : functions) {
      SCOPED_TRACE(r.name + ", " + fn.name);
      Log scalar_log;
      Log batch_log;
      const Outcome s = r.scalar(Scalar{fn.g, &scalar_log});
      const Outcome b = r.batch(Batch{fn.g, &batch_log});

      EXPECT_EQ(bits(b.result), bits(s.result)) << b.result << " vs " << s.result;
      EXPECT_EQ(bits(b.abserr), bits(s.abserr)) << b.abserr << " vs " << s.abserr;
      EXPECT_EQ(b.neval, s.neval);
      EXPECT_EQ(b.ier, s.ier);
      EXPECT_EQ(bits(b.resabs), bits(s.resabs));
      EXPECT_EQ(bits(b.resasc), bits(s.resasc));

      // Same abscissae in the same order; every one of them was needed.
      ASSERT_EQ(batch_log.x.size(), scalar_log.x.size());
      for (std::size_t i = 0; i < scalar_log.x.size(); ++i) {
        ASSERT_EQ(bits(batch_log.x[i]), bits(scalar_log.x[i])) << "abscissa " << i;
      }
      ASSERT_GT(batch_log.batch_calls, 0);
      if (r.points > 0) {
        EXPECT_EQ(scalar_log.x.size(), static_cast<std::size_t>(s.neval));
        EXPECT_EQ(batch_log.batch_calls * r.points, s.neval);
      } else {
        // Mixed rule sizes: every span call carries several abscissae.
        EXPECT_LT(batch_log.batch_calls, static_cast<int>(scalar_log.x.size()));
      }
    }
  }
}

TEST(BatchIntegrand, NestedLevelsOfQngAreOneCallEach) {
  // 21, 43 and 87 points: one span for each level that was reached.
  struct Case {
    float epsrel;
    int neval;
    int calls;
  };
  const Case cases[] = {{1.0e-2f, 21, 1}, {1.0e-7f, 87, 3}};
  for (const Case& c : cases) {
    Log log;
    float result = 0, abserr = 0;
    int neval = 0, ier = 0;
    quadrature::qng(Batch{functions[0].g, &log}, 0.0f, 1.0f, 0.0f, c.epsrel, result, abserr, neval,
                    ier);
    EXPECT_EQ(neval, c.neval);
    EXPECT_EQ(log.batch_calls, c.calls);
    EXPECT_EQ(log.x.size(), static_cast<std::size_t>(c.neval));
  }
}

TEST(BatchIntegrand, SpanFormIsPreferredWhenBothAreOffered) {
  // f(x) = x over [0, 2]: the 21-point rule gives 2 to rounding.
  Log log;
  float result = 0, abserr = 0, resabs = 0, resasc = 0;
  quadrature::qk21(Both{&log}, 0.0f, 2.0f, result, abserr, resabs, resasc);
  EXPECT_EQ(log.batch_calls, 1);
  EXPECT_NEAR(result, 2.0f, 1e-6f);

  // Through the product of qk15w too: f(x) * 1 = x.
  log.batch_calls = 0;
  quadrature::qk15w(Both{&log}, unit_weight, 0, 0, 0, 0, 0, 0.0f, 2.0f, result, abserr, resabs,
                    resasc);
  EXPECT_EQ(log.batch_calls, 1);
  EXPECT_NEAR(result, 2.0f, 1e-6f);
}

}  // namespace
