// A table of library problems, one line each: every routine of the library on
// smooth, singular, oscillatory and Fourier integrands, Cauchy principal
// values and algebraico-logarithmic weights, with its outputs (result,
// abserr, and neval, ier, last or krul where the routine has them) printed as
// hexadecimal floats and integers.
//
// tools/compare_windows_linux.sh runs it on Linux and under Wine and compares
// the two outputs byte for byte: the library promises the same bits on every
// IEEE-754 machine. The integrands use only the library's functions
// (quadrature::exp, pow, log, sin, cos and the IEEE square root) and
// arithmetic, so that the comparison tests the library, not the C library.
// The formatting is the program's own too (no printf %a, whose digits differ
// between C libraries), and the table goes to the file named by the first
// argument, written in binary mode (no CR LF on Windows), or to standard
// output.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "quadrature/quadrature.hpp"

namespace q = quadrature;

namespace {

std::FILE* out_file = stdout;

/// A float as [-]0x1.hhhhhhp+e (six hexadecimal digits: the 23 fraction bits
/// and a zero bit), subnormals as 0x0.hhhhhhp-126, and inf or nan.
std::string hex(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  std::string s;
  if ((bits >> 31) != 0) s += '-';
  const unsigned exponent = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (exponent == 0xFFu) {
    s += fraction != 0 ? "nan" : "inf";
    return s;
  }
  int e = static_cast<int>(exponent) - 127;
  if (exponent == 0) e = fraction == 0 ? 0 : -126;
  s += exponent == 0 ? "0x0." : "0x1.";
  const char* digits = "0123456789abcdef";
  const std::uint32_t shifted = fraction << 1;  // 24 bits
  for (int i = 5; i >= 0; --i) s += digits[(shifted >> (4 * i)) & 0xFu];
  s += e < 0 ? "p-" : "p+";
  s += std::to_string(e < 0 ? -e : e);
  return s;
}

/// Prints the name (its two parts), the floats and the integers on one line.
void line(const char* name, const std::string& detail, std::initializer_list<float> floats,
          std::initializer_list<int> ints = {}) {
  std::string out = name;
  if (!detail.empty()) {
    out += ' ';
    out += detail;
  }
  for (float v : floats) {
    out += ' ';
    out += hex(v);
  }
  for (int v : ints) {
    out += ' ';
    out += std::to_string(v);
  }
  out += '\n';
  std::fputs(out.c_str(), out_file);
}

/// The workspace of the expert routines.
struct Lists {
  explicit Lists(int limit)
      : alist(limit), blist(limit), rlist(limit), elist(limit), iord(limit), level(limit) {}
  std::vector<float> alist, blist, rlist, elist;
  std::vector<int> iord, level;
  int last = 0;
};

// Integrands of each kind.
float smooth(float x) { return q::exp(x) * q::cos(3.0f * x); }
float peak(float x) { return 1.0f / (0.01f + (x - 0.3f) * (x - 0.3f)); }
float oscillating(float x) { return x * x * q::sin(10.0f * x); }
float log_over_root(float x) { return q::log(x) / std::sqrt(x); }  // singular at 0
float kink_and_cusp(float x) {
  return q::pow(std::abs(x - 0.3333333f), -0.25f) + q::log(std::abs(x - 0.7f));
}
float gaussian(float x) { return q::exp(-x * x); }
float damped(float x) { return q::exp(-x) * q::cos(x); }
float lorentz(float x) { return 1.0f / (1.0f + x * x); }
float exponential(float x) { return q::exp(x); }
float cosine(float x) { return q::cos(x); }
float log_shifted(float x) { return q::log(x + 1.0e-3f); }
float rational(float x) { return 1.0f / (1.0f + x); }
float sine_of_x(float x) { return q::sin(x); }
float root_decay(float x) { return q::exp(-0.5f * x) / std::sqrt(1.0f + x); }

template <class F>
void rules(const std::string& tag, F f, float a, float b) {
  float r, e, ra, rs;
  q::qk15(f, a, b, r, e, ra, rs);
  line("qk15", tag, {r, e, ra, rs});
  q::qk21(f, a, b, r, e, ra, rs);
  line("qk21", tag, {r, e, ra, rs});
  q::qk31(f, a, b, r, e, ra, rs);
  line("qk31", tag, {r, e, ra, rs});
  q::qk41(f, a, b, r, e, ra, rs);
  line("qk41", tag, {r, e, ra, rs});
  q::qk51(f, a, b, r, e, ra, rs);
  line("qk51", tag, {r, e, ra, rs});
  q::qk61(f, a, b, r, e, ra, rs);
  line("qk61", tag, {r, e, ra, rs});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    out_file = std::fopen(argv[1], "wb");
    if (out_file == nullptr) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 2;
    }
  }
  float r = 0.0f, e = 0.0f, ra = 0.0f, rs = 0.0f;
  int neval = 0, ier = 0;

  // The elementary functions themselves, over their whole ranges.
  for (float x : {1.0e-30f, 0.5f, 1.0f, 3.0f, 88.0f, 1.0e4f, 3.0e38f, 0x1p-140f}) {
    line("log", "", {x, q::log(x)});
    line("sin", "", {x, q::sin(x), q::sin(-x)});
    line("cos", "", {x, q::cos(x), q::cos(-x)});
    line("exp", "", {x, q::exp(x), q::exp(-x)});
    line("pow", "", {x, q::pow(x, 1.5f), q::pow(x, -0.3f)});
  }

  // Single rules: smooth, peaked and oscillatory.
  rules("smooth", smooth, 0.0f, 2.0f);
  rules("peak", peak, 0.0f, 1.0f);
  rules("oscillating", oscillating, 0.0f, 3.0f);

  // Non-adaptive.
  q::qng(gaussian, 0.0f, 1.0f, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qng gaussian", "", {r, e}, {neval, ier});
  q::qng(peak, 0.0f, 1.0f, 0.0f, 1.0e-6f, r, e, neval, ier);
  line("qng peak", "", {r, e}, {neval, ier});

  // Globally adaptive, every key.
  for (int key = 1; key <= 6; ++key) {
    q::qag(oscillating, 0.0f, 3.0f, 0.0f, 1.0e-5f, key, r, e, neval, ier);
    line("qag oscillating key", std::to_string(key), {r, e}, {neval, ier});
  }
  {
    Lists w(8);
    q::qage(peak, 0.0f, 1.0f, 0.0f, 1.0e-7f, 2, 8, r, e, neval, ier, w.alist, w.blist, w.rlist,
            w.elist, w.iord, w.last);
    line("qage peak limit 8", "", {r, e}, {neval, ier, w.last});
  }

  // Extrapolation: end-point and interior singularities, infinite ranges.
  q::qags(log_over_root, 0.0f, 1.0f, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qags log_over_root", "", {r, e}, {neval, ier});
  q::qags(peak, 0.0f, 1.0f, 1.0e-6f, 0.0f, r, e, neval, ier);
  line("qags peak", "", {r, e}, {neval, ier});
  {
    const std::array<float, 4> points{0.3333333f, 0.7f, 0.0f, 0.0f};
    q::qagp(kink_and_cusp, 0.0f, 1.0f, 4, points, 0.0f, 1.0e-4f, r, e, neval, ier);
    line("qagp kink_and_cusp", "", {r, e}, {neval, ier});
  }
  q::qagi(damped, 0.0f, 1, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qagi damped", "", {r, e}, {neval, ier});
  q::qagi(gaussian, 0.0f, 2, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qagi gaussian", "", {r, e}, {neval, ier});
  q::qagi(lorentz, -1.0f, -1, 1.0e-6f, 1.0e-6f, r, e, neval, ier);
  line("qagi lorentz", "", {r, e}, {neval, ier});
  q::qk15i(damped, 0.0f, 1, 0.0f, 1.0f, r, e, ra, rs);
  line("qk15i damped", "", {r, e, ra, rs});

  // Cauchy principal values.
  q::qawc(exponential, -1.0f, 1.0f, 0.5f, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qawc exponential", "", {r, e}, {neval, ier});
  q::qawc(cosine, 0.0f, 2.0f, 0.3f, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qawc cosine", "", {r, e}, {neval, ier});
  {
    Lists w(20);
    q::qawce(rational, 0.0f, 5.0f, 2.0f, 0.0f, 1.0e-6f, 20, r, e, neval, ier, w.alist, w.blist,
             w.rlist, w.elist, w.iord, w.last);
    line("qawce rational", "", {r, e}, {neval, ier, w.last});
  }
  for (float c : {0.4f, 1.2f}) {
    int krul = 0;
    q::qc25c(exponential, 0.0f, 1.0f, c, r, e, krul, neval);
    line("qc25c exponential c", hex(c), {r, e}, {krul, neval});
  }

  // Oscillatory weights on a finite range.
  q::qawo(log_shifted, 0.0f, 1.0f, 31.415927f, 1, 0.0f, 1.0e-4f, r, e, neval, ier);
  line("qawo log_shifted cos", "", {r, e}, {neval, ier});
  q::qawo(exponential, 0.0f, 3.0f, 100.0f, 2, 0.0f, 1.0e-5f, r, e, neval, ier);
  line("qawo exponential sin", "", {r, e}, {neval, ier});
  {
    constexpr int limit = 100;
    constexpr int maxp1 = 21;
    Lists w(limit);
    std::vector<float> chebmo(maxp1 * q::qc25o_moments);
    int momcom = 0;
    q::qfour(log_shifted, 0.0f, 1.0f, 20.0f, 2, 0.0f, 1.0e-4f, limit, 1, maxp1, r, e, neval, ier,
             w.alist, w.blist, w.rlist, w.elist, w.iord, w.level, momcom, chebmo);
    line("qfour log_shifted sin", "", {r, e}, {neval, ier, momcom});
  }
  {
    constexpr int maxp1 = 21;
    std::vector<float> chebmo(maxp1 * q::qc25o_moments);
    int momcom = 0;
    // Level 0 computes the moments, level 1 (half the length) others.
    q::qc25o(smooth, 0.0f, 2.0f, 30.0f, 1, 0, maxp1, 0, r, e, neval, ra, rs, momcom, chebmo);
    line("qc25o smooth cos", "", {r, e, ra, rs}, {neval, momcom});
    q::qc25o(smooth, 0.0f, 1.0f, 30.0f, 2, 1, maxp1, 0, r, e, neval, ra, rs, momcom, chebmo);
    line("qc25o smooth sin", "", {r, e, ra, rs}, {neval, momcom});
    q::qc25o(smooth, 0.0f, 2.0f, 0.5f, 1, 0, maxp1, 0, r, e, neval, ra, rs, momcom, chebmo);
    line("qc25o smooth small omega", "", {r, e, ra, rs}, {neval, momcom});
  }

  // Fourier integrals to infinity.
  q::qawf(root_decay, 0.0f, 3.0f, 1, 1.0e-5f, r, e, neval, ier);
  line("qawf root_decay cos", "", {r, e}, {neval, ier});
  q::qawf(lorentz, 0.0f, 2.0f, 2, 1.0e-4f, r, e, neval, ier);
  line("qawf lorentz sin", "", {r, e}, {neval, ier});
  {
    constexpr int limlst = 20;
    constexpr int limit = 100;
    constexpr int maxp1 = 21;
    std::vector<float> rslst(limlst), erlst(limlst);
    std::vector<int> ierlst(limlst);
    int lst = 0;
    Lists w(limit);
    std::vector<float> chebmo(maxp1 * q::qc25o_moments);
    q::qawfe(damped, 1.0f, 5.0f, 1, 1.0e-5f, limlst, limit, maxp1, r, e, neval, ier, rslst, erlst,
             ierlst, lst, w.alist, w.blist, w.rlist, w.elist, w.iord, w.level, chebmo);
    line("qawfe damped cos", "", {r, e}, {neval, ier, lst});
  }

  // Algebraico-logarithmic weights, every kind.
  for (int integr = 1; integr <= 4; ++integr) {
    q::qaws(rational, 0.0f, 1.0f, -0.5f, 0.3f, integr, 0.0f, 1.0e-5f, r, e, neval, ier);
    line("qaws rational integr", std::to_string(integr), {r, e}, {neval, ier});
    q::qaws(sine_of_x, 0.0f, 4.0f, 0.7f, -0.6f, integr, 0.0f, 1.0e-5f, r, e, neval, ier);
    line("qaws sine integr", std::to_string(integr), {r, e}, {neval, ier});
  }
  {
    Lists w(30);
    q::qawse(cosine, -1.0f, 2.0f, 0.5f, -0.5f, 4, 0.0f, 1.0e-5f, 30, r, e, neval, ier, w.alist,
             w.blist, w.rlist, w.elist, w.iord, w.last);
    line("qawse cosine integr 4", "", {r, e}, {neval, ier, w.last});
  }
  {
    std::array<float, 25> ri{}, rj{}, rg{}, rh{};
    q::qmomo(-0.5f, 0.3f, ri, rj, rg, rh, 4);
    line("qmomo", "", {ri[0], ri[24], rj[0], rj[24], rg[0], rg[24], rh[0], rh[24]});
    for (int integr = 1; integr <= 4; ++integr) {
      int nev = 0;
      q::qc25s(rational, 0.0f, 1.0f, 0.0f, 0.25f, -0.5f, 0.3f, ri, rj, rg, rh, r, e, rs, integr, nev);
      line("qc25s left integr", std::to_string(integr), {r, e, rs}, {nev});
      q::qc25s(rational, 0.0f, 1.0f, 0.75f, 1.0f, -0.5f, 0.3f, ri, rj, rg, rh, r, e, rs, integr, nev);
      line("qc25s right integr", std::to_string(integr), {r, e, rs}, {nev});
    }
  }

  // The weighted 15-point rule with each weight, and the Chebyshev series.
  q::qk15w(exponential, q::qwgtc, 2.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 1.0f, r, e, ra, rs);
  line("qk15w qwgtc", "", {r, e, ra, rs});
  q::qk15w(exponential, q::qwgto, 7.0f, 0.0f, 0.0f, 0.0f, 2, 0.0f, 1.0f, r, e, ra, rs);
  line("qk15w qwgto", "", {r, e, ra, rs});
  q::qk15w(exponential, q::qwgts, 0.0f, 1.0f, -0.5f, 0.3f, 4, 0.0f, 1.0f, r, e, ra, rs);
  line("qk15w qwgts", "", {r, e, ra, rs});
  {
    std::array<float, 25> fval{};
    fval[0] = smooth(1.0f);
    for (int i = 1; i <= 11; ++i) {
      fval[i] = smooth(q::chebyshev_nodes[i - 1]);
      fval[24 - i] = smooth(-q::chebyshev_nodes[i - 1]);
    }
    fval[12] = smooth(0.0f);
    fval[24] = smooth(-1.0f);
    std::array<float, 13> cheb12{};
    std::array<float, 25> cheb24{};
    q::qcheb(q::chebyshev_nodes, fval, cheb12, cheb24);
    line("qcheb smooth", "", {cheb12[0], cheb12[6], cheb12[12], cheb24[0], cheb24[12], cheb24[24]});
  }

  // Extrapolation of the partial sums of 1 - 1/2 + 1/3 - ... (ln 2), and the
  // ordering of an error list.
  {
    std::array<float, q::qextr_table_size> epstab{};
    std::array<float, 3> res3la{};
    int n = 0;
    int nres = 0;
    float sum = 0.0f;
    for (int k = 1; k <= 12; ++k) {
      sum = sum + (k % 2 != 0 ? 1.0f : -1.0f) / static_cast<float>(k);
      epstab[n] = sum;
      ++n;
      q::qextr(n, epstab, r, e, res3la, nres);
      line("qextr step", std::to_string(k), {r, e}, {n, nres});
    }
  }
  {
    const std::array<float, 6> elist{0.5f, 3.0f, 0.25f, 2.0f, 1.0f, 4.0f};
    std::array<int, 6> iord{};
    int maxerr = 0, nrmax = 0;
    float ermax = 0.0f;
    for (int last = 1; last <= 6; ++last) {
      q::qsort(6, last, maxerr, ermax, elist, iord, nrmax);
      line("qsort last", std::to_string(last), {ermax}, {maxerr, nrmax, iord[0]});
    }
  }
  return std::fclose(out_file) == 0 ? 0 : 2;
}
