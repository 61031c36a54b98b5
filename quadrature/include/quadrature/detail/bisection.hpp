// The bookkeeping of one bisection in the subinterval list of the adaptive
// integrators, shared by all of them.
#pragma once

#include <span>

namespace quadrature::detail {

/// One bisected subinterval: its halves [a1, b1] and [a2, b2] with their
/// integral and error estimates.
struct Halves {
  float a1, b1, a2, b2;
  float area1, area2;
  float error1, error2;
};

/// Stores the halves of subinterval `maxerr` so that the half with the larger
/// error estimate keeps the index `maxerr` and the other takes `newest`, the
/// index of the new list entry (ties keep the left half at `maxerr`).
/// `rlist` already holds area1 at `maxerr` and area2 at `newest`.
inline void store_halves(int maxerr, int newest, const Halves& h, std::span<float> alist,
                         std::span<float> blist, std::span<float> rlist,
                         std::span<float> elist) noexcept {
  if (h.error2 <= h.error1) {
    alist[newest] = h.a2;
    blist[maxerr] = h.b1;
    blist[newest] = h.b2;
    elist[maxerr] = h.error1;
    elist[newest] = h.error2;
  } else {
    alist[maxerr] = h.a2;
    alist[newest] = h.a1;
    blist[newest] = h.b1;
    rlist[maxerr] = h.area2;
    rlist[newest] = h.area1;
    elist[maxerr] = h.error2;
    elist[newest] = h.error1;
  }
}

/// Sum of the integral estimates of subintervals 0 .. last-1, accumulated
/// without intermediate rounding and rounded once.
inline float list_sum(std::span<const float> rlist, int last) noexcept {
  double sum = 0.0;
  for (int k = 0; k < last; ++k) sum += static_cast<double>(rlist[k]);
  return static_cast<float>(sum);
}

}  // namespace quadrature::detail
