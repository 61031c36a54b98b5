// Integration with user-supplied break points.
#include "quadrature/qagp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "quadrature/qags.hpp"

namespace {

using quadrature::qagp;

struct Outcome {
  float result = -1.0f;
  float abserr = -1.0f;
  int neval = -1;
  int ier = -1;
};

template <class F>
Outcome run_qagp(F&& f, float a, float b, const std::vector<float>& points, float epsabs,
                 float epsrel) {
  Outcome r;
  qagp(f, a, b, static_cast<int>(points.size()) + 2, points, epsabs, epsrel, r.result, r.abserr,
       r.neval, r.ier);
  return r;
}

// An integrand singular at 0.3 that also counts its calls there (it would
// return +inf at the break point itself).
struct SingularAtPoint3 {
  int* calls;
  int* calls_at_singularity;
  float operator()(float x) const {
    ++*calls;
    if (x == 0.3f) ++*calls_at_singularity;
    return 1.0f / std::sqrt(std::abs(x - 0.3f));
  }
};

// Integral of |x - c|^(-1/2) over [0, 1].
double inverse_root_integral(double c) { return 2.0 * (std::sqrt(c) + std::sqrt(1.0 - c)); }

TEST(Qagp, singularity_at_a_break_point) {
  int calls = 0, at_singularity = 0;
  const Outcome r =
      run_qagp(SingularAtPoint3{&calls, &at_singularity}, 0.0f, 1.0f, {0.3f}, 0.0f, 1.0e-3f);
  const double exact = inverse_root_integral(0.3f);  // 2.7687652 for the float 0.3
  EXPECT_EQ(r.ier, 0);
  EXPECT_NEAR(r.result, exact, 1.0e-3 * exact);
  EXPECT_EQ(at_singularity, 0);
  EXPECT_EQ(r.neval, calls);
  EXPECT_EQ(r.neval % 21, 0);
}

// x^3 log|(x^2 - 1)(x^2 - 2)| over [0, 3]: with u = x^2 it is
// (1/2) (integral over [0, 9] of u log|u - 1| + u log|u - 2|), and with
// v = u - c an antiderivative of (v + c) log|v| is
// v^2/2 log|v| - v^2/4 + c (v log|v| - v).
double log_product_integral() {
  auto antiderivative = [](double v, double c) {
    const double lv = v == 0.0 ? 0.0 : std::log(std::abs(v));
    return v * v / 2.0 * lv - v * v / 4.0 + c * (v * lv - v);
  };
  double sum = 0.0;
  for (double c : {1.0, 2.0}) sum += antiderivative(9.0 - c, c) - antiderivative(-c, c);
  return 0.5 * sum;
}

TEST(Qagp, logarithmic_singularities_at_two_break_points) {
  const double exact = log_product_integral();
  ASSERT_NEAR(exact, 52.7407, 1.0e-4);
  const Outcome r = run_qagp(
      [](float x) { return x * x * x * std::log(std::abs((x * x - 1.0f) * (x * x - 2.0f))); }, 0.0f,
      3.0f, {1.0f, std::sqrt(2.0f)}, 0.0f, 1.0e-3f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_NEAR(r.result, exact, 1.0e-3 * exact);
}

TEST(Qagp, break_points_in_any_order) {
  auto f = [](float x) { return std::log(std::abs(x - 0.25f)) + std::log(std::abs(x - 0.75f)); };
  // Integral of log|x - c| over [0, 1]: c log c + (1 - c) log(1 - c) - 1.
  auto log_integral = [](double c) { return c * std::log(c) + (1 - c) * std::log(1 - c) - 1.0; };
  const double exact = log_integral(0.25) + log_integral(0.75);
  const Outcome sorted = run_qagp(f, 0.0f, 1.0f, {0.25f, 0.75f}, 0.0f, 1.0e-4f);
  const Outcome unsorted = run_qagp(f, 0.0f, 1.0f, {0.75f, 0.25f}, 0.0f, 1.0e-4f);
  EXPECT_EQ(sorted.ier, 0);
  EXPECT_NEAR(sorted.result, exact, 1.0e-4 * std::abs(exact));
  EXPECT_EQ(unsorted.result, sorted.result);
  EXPECT_EQ(unsorted.neval, sorted.neval);
}

// A duplicate break point, or one at an end of the range, makes an empty
// piece. It contributes nothing and costs no call, so an integrand singular
// there is never evaluated there, and the run is that of the plain split.
TEST(Qagp, empty_pieces_cost_nothing) {
  struct EmptyCase {
    const char* name;
    std::vector<float> points;
    int nonempty_pieces;
  };
  const EmptyCase cases[] = {
      {"duplicate", {0.3f, 0.3f}, 2},
      {"triplicate", {0.3f, 0.3f, 0.3f}, 2},
      {"end points", {0.0f, 0.3f, 1.0f}, 2},
  };
  for (const float epsrel : {1.0e-3f, 1.0e-5f}) {
    int plain_calls = 0, plain_at = 0;
    const Outcome plain =
        run_qagp(SingularAtPoint3{&plain_calls, &plain_at}, 0.0f, 1.0f, {0.3f}, 0.0f, epsrel);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(epsrel);
      int calls = 0, at_singularity = 0;
      const Outcome r =
          run_qagp(SingularAtPoint3{&calls, &at_singularity}, 0.0f, 1.0f, c.points, 0.0f, epsrel);
      EXPECT_EQ(at_singularity, 0);
      EXPECT_TRUE(std::isfinite(r.result));
      EXPECT_EQ(r.neval, calls);
      EXPECT_EQ((r.neval - 21 * c.nonempty_pieces) % 42, 0);
      EXPECT_EQ(r.ier, plain.ier);
      EXPECT_EQ(r.result, plain.result);
      EXPECT_EQ(r.neval, plain.neval);
    }
  }
}

// With a zero accuracy request the search for a large subinterval before
// each extrapolation runs whenever the error sum of the large ones is above
// 0, and a rounding residue in that running sum carries it down to the
// empty pieces at the end of the error order. Bisecting one would trip the
// tiny-interval test at once and end the run as bad integrand behaviour; an
// empty piece is never bisected, so the run stays that of the plain split.
TEST(Qagp, empty_pieces_are_never_bisected) {
  struct IntegrandCase {
    const char* name;
    float (*f)(float);
  };
  const IntegrandCase integrands[] = {
      {"|x - 0.3|^-1/2", [](float x) { return std::pow(std::abs(x - 0.3f), -0.5f); }},
      {"|x - 0.3|^-0.8", [](float x) { return std::pow(std::abs(x - 0.3f), -0.8f); }},
      {"log|x - 0.3|", [](float x) { return std::log(std::abs(x - 0.3f)); }},
  };
  for (const auto& g : integrands) {
    SCOPED_TRACE(g.name);
    const Outcome plain = run_qagp(g.f, 0.0f, 1.0f, {0.3f}, 0.0f, 0.0f);
    const Outcome padded = run_qagp(g.f, 0.0f, 1.0f, {0.3f, 0.3f, 0.0f, 1.0f}, 0.0f, 0.0f);
    EXPECT_EQ(padded.ier, plain.ier);
    EXPECT_EQ(padded.result, plain.result);
    EXPECT_EQ(padded.abserr, plain.abserr);
    EXPECT_EQ(padded.neval, plain.neval);
  }
}

TEST(Qagp, singular_end_point_given_as_break_point) {
  int calls_at_zero = 0;
  const Outcome r = run_qagp(
      [&](float x) {
        if (x == 0.0f) ++calls_at_zero;
        return 1.0f / std::sqrt(x);
      },
      0.0f, 1.0f, {0.0f}, 0.0f, 1.0e-4f);
  EXPECT_EQ(calls_at_zero, 0);
  EXPECT_EQ(r.ier, 0);
  EXPECT_NEAR(r.result, 2.0, 1.0e-4 * 2.0);
}

// A range of length 0 is one empty piece: nothing to evaluate.
TEST(Qagp, empty_range_returns_zero_without_calls) {
  int calls = 0;
  const Outcome r = run_qagp(
      [&](float x) {
        ++calls;
        return x;
      },
      0.5f, 0.5f, {}, 0.0f, 0.0f);
  EXPECT_EQ(r.result, 0.0f);
  EXPECT_EQ(r.abserr, 0.0f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.neval, 0);
  EXPECT_EQ(calls, 0);
}

TEST(Qagp, invalid_input_computes_nothing) {
  struct InvalidCase {
    const char* name;
    float a, b;
    int npts2;
    std::vector<float> points;
    float epsabs, epsrel;
  };
  const InvalidCase cases[] = {
      {"break point beyond b", 0.0f, 1.0f, 3, {2.0f}, 0.0f, 1.0e-3f},
      {"break point before a", 0.0f, 1.0f, 4, {0.5f, -0.1f}, 0.0f, 1.0e-3f},
      {"outside a reversed range", 1.0f, 0.0f, 3, {1.5f}, 0.0f, 1.0e-3f},
      {"npts2 = 1", 0.0f, 1.0f, 1, {}, 0.0f, 1.0e-3f},
      {"npts2 = 502", 0.0f, 1.0f, 502, std::vector<float>(500, 0.5f), 0.0f, 1.0e-3f},
      {"fewer points than npts2 - 2", 0.0f, 1.0f, 5, {0.5f, 0.6f}, 0.0f, 1.0e-3f},
      {"negative accuracy request", 0.0f, 1.0f, 3, {0.5f}, -1.0f, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    Outcome r;
    qagp(
        [&](float x) {
          ++calls;
          return x;
        },
        c.a, c.b, c.npts2, c.points, c.epsabs, c.epsrel, r.result, r.abserr, r.neval, r.ier);
    EXPECT_EQ(r.ier, 6);
    EXPECT_EQ(r.result, 0.0f);
    EXPECT_EQ(r.abserr, 0.0f);
    EXPECT_EQ(r.neval, 0);
    EXPECT_EQ(calls, 0);
  }
}

// Without break points qagp starts like qags: one 21-point rule on the
// range, accepted for a smooth integrand.
TEST(Qagp, no_break_points_accepts_a_smooth_first_rule) {
  auto f = [](float x) { return x * x * x * x * x; };
  const Outcome p = run_qagp(f, 0.0f, 1.0f, {}, 0.0f, 1.0e-3f);
  Outcome s;
  quadrature::qags(f, 0.0f, 1.0f, 0.0f, 1.0e-3f, s.result, s.abserr, s.neval, s.ier);
  EXPECT_EQ(p.ier, 0);
  EXPECT_EQ(p.neval, 21);
  EXPECT_EQ(p.result, s.result);
  EXPECT_EQ(p.abserr, s.abserr);
  EXPECT_NEAR(p.result, 1.0 / 6.0, 1.0e-6);
}

TEST(Qagp, reversed_range_negates_the_result) {
  auto quintic = [](float x) { return x * x * x * x * x; };
  const Outcome first = run_qagp(quintic, 1.0f, 0.0f, {}, 0.0f, 1.0e-3f);
  EXPECT_NEAR(first.result, -1.0 / 6.0, 1.0e-6);
  EXPECT_EQ(first.neval, 21);
  EXPECT_EQ(first.ier, 0);

  int c1 = 0, c2 = 0, s1 = 0, s2 = 0;
  const Outcome forward =
      run_qagp(SingularAtPoint3{&c1, &s1}, 0.0f, 1.0f, {0.3f, 0.6f}, 0.0f, 1.0e-4f);
  const Outcome backward =
      run_qagp(SingularAtPoint3{&c2, &s2}, 1.0f, 0.0f, {0.6f, 0.3f}, 0.0f, 1.0e-4f);
  EXPECT_EQ(backward.result, -forward.result);
  EXPECT_EQ(backward.abserr, forward.abserr);
  EXPECT_EQ(backward.neval, forward.neval);
  EXPECT_EQ(backward.ier, forward.ier);
  EXPECT_GT(forward.neval, 3 * 21);  // the bisection ran
  EXPECT_NEAR(forward.result, inverse_root_integral(0.3f), 1.0e-4 * inverse_root_integral(0.3f));
}

// More break points than a 40-entry table would hold: 99 equally spaced
// points, one of them at the singularity.
TEST(Qagp, many_break_points_are_served) {
  std::vector<float> points;
  for (int i = 1; i < 100; ++i) points.push_back(static_cast<float>(i) / 100.0f);
  const float c = 0.37f;
  const Outcome r = run_qagp([c](float x) { return 1.0f / std::sqrt(std::abs(x - c)); }, 0.0f, 1.0f,
                             points, 0.0f, 1.0e-3f);
  EXPECT_EQ(r.ier, 0);
  EXPECT_NEAR(r.result, inverse_root_integral(c), 1.0e-3 * inverse_root_integral(c));
}

// 499 break points fill the 500-entry list in the first pass; with no room
// to bisect the call reports the limit, with the first-pass result.
TEST(Qagp, full_list_of_pieces_reports_the_limit) {
  // Break points on the heap, exactly as many as announced, so that a read
  // beyond them is caught by the address sanitizer.
  std::vector<float> points;
  for (int i = 499; i >= 1; --i) points.push_back(static_cast<float>(i) / 500.0f);
  int calls = 0;
  const Outcome r = run_qagp(
      [&](float x) {
        ++calls;
        return x * x;
      },
      0.0f, 1.0f, points, 0.0f, 1.0e-3f);
  EXPECT_EQ(r.ier, 1);
  EXPECT_EQ(r.neval, 21 * 500);
  EXPECT_EQ(calls, r.neval);
  EXPECT_NEAR(r.result, 1.0 / 3.0, 1.0e-5);
}

}  // namespace
