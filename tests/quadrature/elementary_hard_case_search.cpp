// Exhaustive search for the hardest float arguments of log, sin and cos:
// those whose exact value lies closest to a rounding midpoint (the middle
// between two adjacent floats), and the floats closest to a multiple of pi/2
// (the smallest reduced arguments of sin and cos).
//
// Every positive finite float is visited (sin and cos are odd and even, so the
// negative ones mirror them). A double evaluation by the C library (error
// below 2^-52 relative, i.e. 2^-28 of a float ulp) keeps the candidates within
// 2^-20 ulp of a midpoint, and those with |sin x| or |cos x| below 2^-16;
// MPFR then computes each candidate's distance with 256-bit precision. Prints
// one line per case, read by elementary_hard_cases_trig_log.py, which checks
// each one again in its own arithmetic:
//   mid <function> <x bits> <distance to the midpoint in ulps>
//   reduced <x bits> <|x - n pi/2|>
//
// Build and run (a few minutes on two CPUs):
//   g++ -std=c++20 -O2 -ffp-contract=off elementary_hard_case_search.cpp -lmpfr -lgmp -pthread
//   ./a.out > cases.txt
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Case {
  double distance;  // ulps to the midpoint, or |r| for the reduced arguments
  std::uint32_t bits;
};

/// |v - midpoint| / ulp for the two floats around |v| (normal range).
double midpoint_distance(double v) {
  v = std::abs(v);
  const float f = static_cast<float>(v);
  float lo = f;
  float hi = f;
  if (v >= f) {
    hi = std::nextafter(f, 2.0f * f + 1.0f);
  } else {
    lo = std::nextafter(f, 0.0f);
  }
  const double mid = 0.5 * (static_cast<double>(lo) + hi);
  return std::abs(v - mid) / (static_cast<double>(hi) - lo);
}

/// The same distance exactly (to 256 bits) with MPFR.
double mpfr_midpoint_distance(int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), float x) {
  mpfr_t a, v, lo, hi;
  mpfr_inits2(256, a, v, lo, hi, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(a, x, MPFR_RNDN);
  fn(v, a, MPFR_RNDN);
  mpfr_abs(v, v, MPFR_RNDN);
  // The float grid around v: ulp = 2^(exponent - 24) (normal results).
  const long e = mpfr_get_exp(v);  // v = m 2^e, 1/2 <= m < 1
  mpfr_set_ui_2exp(hi, 1, e - 24, MPFR_RNDN);  // ulp
  mpfr_div(lo, v, hi, MPFR_RNDN);              // v / ulp
  mpfr_floor(a, lo);
  mpfr_sub(lo, lo, a, MPFR_RNDN);  // fractional part
  mpfr_sub_d(lo, lo, 0.5, MPFR_RNDN);
  const double d = std::abs(mpfr_get_d(lo, MPFR_RNDN));
  mpfr_clears(a, v, lo, hi, static_cast<mpfr_ptr>(nullptr));
  return d;
}

/// |x - n pi/2| for the nearest multiple, to 256 bits.
double mpfr_reduced(float x) {
  mpfr_t a, p, q;
  mpfr_inits2(512, a, p, q, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(p, MPFR_RNDN);
  mpfr_div_2ui(p, p, 1, MPFR_RNDN);
  mpfr_set_flt(a, x, MPFR_RNDN);
  mpfr_div(q, a, p, MPFR_RNDN);
  mpfr_rint(q, q, MPFR_RNDN);
  mpfr_mul(q, q, p, MPFR_RNDN);
  mpfr_sub(a, a, q, MPFR_RNDN);
  const double r = std::abs(mpfr_get_d(a, MPFR_RNDN));
  mpfr_clears(a, p, q, static_cast<mpfr_ptr>(nullptr));
  return r;
}

constexpr double candidate_ulps = 0x1p-20;
constexpr double candidate_small = 0x1p-16;

}  // namespace

int main() {
  const char* names[3] = {"log", "sin", "cos"};
  int (*mpfr_fns[3])(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t) = {mpfr_log, mpfr_sin, mpfr_cos};
  std::vector<Case> mids[3];
  std::vector<Case> reduced;
  std::mutex guard;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < threads; ++w) {
    pool.emplace_back([&, w] {
      std::vector<Case> local[3];
      std::vector<Case> local_reduced;
      for (std::uint32_t b = 1 + w; b < 0x7F800000u; b += threads) {
        const float x = std::bit_cast<float>(b);
        const double xd = x;
        const double values[3] = {std::log(xd), std::sin(xd), std::cos(xd)};
        for (int k = 0; k < 3; ++k) {
          // Subnormal results (sin of a subnormal x) lie next to x itself.
          if (values[k] == 0.0 || std::abs(values[k]) < 0x1p-126) continue;
          if (midpoint_distance(values[k]) < candidate_ulps) {
            local[k].push_back({mpfr_midpoint_distance(mpfr_fns[k], x), b});
          }
        }
        if (x > 0.78f && (std::abs(values[1]) < candidate_small || std::abs(values[2]) < candidate_small)) {
          local_reduced.push_back({mpfr_reduced(x), b});
        }
      }
      mpfr_free_cache();
      const std::lock_guard<std::mutex> lock(guard);
      for (int k = 0; k < 3; ++k) mids[k].insert(mids[k].end(), local[k].begin(), local[k].end());
      reduced.insert(reduced.end(), local_reduced.begin(), local_reduced.end());
    });
  }
  for (auto& t : pool) t.join();
  auto by_distance = [](const Case& a, const Case& b) { return a.distance < b.distance; };
  for (int k = 0; k < 3; ++k) {
    std::sort(mids[k].begin(), mids[k].end(), by_distance);
    std::fprintf(stderr, "%s: %zu candidates\n", names[k], mids[k].size());
    for (std::size_t i = 0; i < std::min<std::size_t>(12, mids[k].size()); ++i) {
      std::printf("mid %s 0x%08X %.6e\n", names[k], mids[k][i].bits, mids[k][i].distance);
    }
  }
  std::sort(reduced.begin(), reduced.end(), by_distance);
  // The smallest overall, and the smallest below 2^20 (Cody-Waite's range).
  std::size_t below = 0;
  for (std::size_t i = 0; i < reduced.size(); ++i) {
    const bool medium = reduced[i].bits < 0x49800000u;
    if (i < 8 || (medium && below < 4)) {
      std::printf("reduced 0x%08X %.6e\n", reduced[i].bits, reduced[i].distance);
      if (medium) ++below;
    }
  }
  return 0;
}
