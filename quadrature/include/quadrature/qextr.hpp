// Convergence acceleration of a sequence of approximations to an integral by
// Wynn's epsilon algorithm.
//
// The extrapolating integrators produce a sequence S_0, S_1, ... of
// whole-range approximations whose errors decay in a regular (typically
// geometric) way as the bisection closes in on a singularity. Each call of
// `qextr` extends the epsilon table by one ascending diagonal, working on the
// even columns only with the cross rule
//
//     e = e1 + 1 / (1/(e1 - e3) + 1/(e2 - e1) - 1/(e1 - e0)),
//
// where e0, e1, e2 are neighbours in one even column, e3 the element two
// columns to the left and e the new element two columns to the right. With
// three elements the first step is S_1 + 1/(1/(S_2 - S_1) - 1/(S_1 - S_0)),
// the Aitken/Shanks extrapolation, which is exact for a geometric sequence.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "quadrature/constants.hpp"
#include "quadrature/single.hpp"

namespace quadrature {

/// Longest table kept: older elements are dropped beyond it.
inline constexpr int qextr_max_table = 50;
/// Entries of the table: two scratch positions above the longest table.
inline constexpr int qextr_table_size = qextr_max_table + 2;

/// Extends the epsilon table by the approximation just appended and returns
/// the best extrapolated value.
///
/// `epstab[0 .. n-1]` holds the table; before each call the caller increments
/// `n` and stores the newest approximation at `epstab[n - 1]`. On entry
/// 1 <= n <= 50; on return n <= 49, the length to append to next time.
/// `res3la` keeps the last three results (oldest first) and `nres` counts the
/// calls of one integration: the caller starts with `nres = 0` and
/// `res3la = {0, 0, 0}`.
///
/// `result` is the element of the new diagonal with the smallest error
/// estimate (ties to the later one); `abserr` is the spread of `result`
/// against the three previous results, `oflow` during the first three calls,
/// and never below 2^-24 * |result|.
///
/// When the three newest elements of a column agree to machine accuracy the
/// call returns that value at once, with `abserr` their spread, leaving the
/// table unshifted and `res3la` untouched. A call that does so with a full
/// table (n = 50) also drops the oldest element and returns n = 49, so that
/// the next append stays within the table.
///
/// `res3la` must start from defined values because such an early return
/// during the first three calls leaves its slot unwritten, and the first call
/// with `nres` >= 4 reads all three slots; starting from zero makes that
/// estimate large rather than accidental.
inline void qextr(int& n, std::span<float, qextr_table_size> epstab, float& result, float& abserr,
                  std::span<float, 3> res3la, int& nres) {
  // Below this size of |ss * e1| the new element would be dominated by the
  // division by a near-zero cross-rule denominator.
  constexpr float irregular_limit = 1.0e-4f;

  ++nres;
  abserr = oflow;
  result = epstab[n - 1];
  if (n < 3) {
    abserr = std::max(abserr, single(wide(extrapolation_error_floor) * std::abs(wide(result))));
    return;
  }

  // The newest element waits in the scratch position above the table while
  // the new diagonal is written over the old one, from the right.
  epstab[n + 1] = epstab[n - 1];
  const int newelm = (n - 1) / 2;
  epstab[n - 1] = oflow;
  const int num = n;
  int k1 = n - 1;
  for (int i = 1; i <= newelm; ++i) {
    const float e0 = epstab[k1 - 2];
    const float e1 = epstab[k1 - 1];
    const float e2 = epstab[k1 + 2];
    float res = e2;
    const float delta2 = single(wide(e2) - wide(e1));
    const float err2 = std::abs(delta2);
    const float tol2 = single(wide(std::max(std::abs(e2), std::abs(e1))) * wide(epmach));
    const float delta3 = single(wide(e1) - wide(e0));
    const float err3 = std::abs(delta3);
    const float tol3 = single(wide(std::max(std::abs(e1), std::abs(e0))) * wide(epmach));
    if (err2 <= tol2 && err3 <= tol3) {
      // e0, e1 and e2 agree to machine accuracy: the sequence has converged.
      result = res;
      abserr = std::max(single(wide(err2) + wide(err3)),
                        single(wide(extrapolation_error_floor) * std::abs(wide(result))));
      if (n == qextr_max_table) {
        // Without this the caller would append at position 51 and the next
        // call would need scratch beyond the table.
        std::copy(epstab.begin() + 1, epstab.begin() + n, epstab.begin());
        n = qextr_max_table - 1;
      }
      return;
    }

    const float e3 = epstab[k1];
    epstab[k1] = e1;
    const float delta1 = single(wide(e1) - wide(e3));
    const float err1 = std::abs(delta1);
    const float tol1 = single(wide(std::max(std::abs(e1), std::abs(e3))) * wide(epmach));
    // Two close elements would make the cross rule divide by a difference
    // that is pure rounding: keep only the part of the table before them.
    if (err1 <= tol1 || err2 <= tol2 || err3 <= tol3) {
      n = i + i - 1;
      break;
    }
    const float ss = single(1.0 / wide(delta1) + 1.0 / wide(delta2) - 1.0 / wide(delta3));
    const float epsinf = std::abs(single(wide(ss) * wide(e1)));
    // A tiny denominator term means the table behaves irregularly here.
    if (epsinf <= irregular_limit) {
      n = i + i - 1;
      break;
    }
    res = single(wide(e1) + 1.0 / wide(ss));
    epstab[k1] = res;
    k1 -= 2;
    const float error = single(std::abs(wide(res) - wide(e2)) + wide(err2) + wide(err3));
    if (error <= abserr) {
      abserr = error;
      result = res;
    }
  }

  if (n == qextr_max_table) n = 2 * (qextr_max_table / 2) - 1;

  // Shift the new diagonal into place: it replaces the old one in the
  // positions of the same parity as the table length.
  int ib = num % 2 == 1 ? 0 : 1;
  for (int i = 1; i <= newelm + 1; ++i) {
    epstab[ib] = epstab[ib + 2];
    ib += 2;
  }
  // Keep only the newest n elements.
  if (num != n) {
    const int first = num - n;
    for (int i = 0; i < n; ++i) epstab[i] = epstab[first + i];
  }

  if (nres < 4) {
    res3la[nres - 1] = result;
    abserr = oflow;
  } else {
    abserr =
        single(std::abs(wide(result) - wide(res3la[2])) + std::abs(wide(result) - wide(res3la[1])) +
               std::abs(wide(result) - wide(res3la[0])));
    res3la[0] = res3la[1];
    res3la[1] = res3la[2];
    res3la[2] = result;
  }
  abserr = std::max(abserr, single(wide(extrapolation_error_floor) * std::abs(wide(result))));
}

}  // namespace quadrature
