// Maintains the subinterval list of the adaptive integrators in order of
// decreasing error estimate, so that the next subinterval to bisect is found
// without a search.
#pragma once

#include <span>

namespace quadrature {

/// Restores the error order of `iord` after a bisection.
///
/// `limit` is the capacity of the list and `last` the number of subintervals
/// after the bisection (the new one is element `last - 1`). `maxerr` is the
/// 0-based index of the subinterval just bisected, whose entry now holds the
/// half with the larger error; `nrmax` is its 0-based position in `iord`.
/// `iord` is ordered as before the bisection. On return `iord` is ordered
/// again, `nrmax` may have decreased, `maxerr == iord[nrmax]` is the next
/// subinterval to bisect and `ermax == elist[maxerr]` its error estimate.
///
/// Only `limit - last` more bisections can follow, so once the list is more
/// than half full only its leading `limit + 3 - last` positions are kept in
/// order: the subintervals further down can never be chosen.
///
/// Ties keep the existing order stable for the entry moving up, and place
/// both the bisected entry and the new entry ahead of entries with an equal
/// error estimate.
inline void qsort(int limit, int last, int& maxerr, float& ermax, std::span<const float> elist,
                  std::span<int> iord, int& nrmax) {
  if (last <= 2) {
    // The caller has already put the half with the larger error first.
    iord[0] = 0;
    iord[1] = 1;
  } else {
    const float errmax = elist[maxerr];
    // A bisection that increased the error moves the entry towards the top.
    while (nrmax > 0 && errmax > elist[iord[nrmax - 1]]) {
      iord[nrmax] = iord[nrmax - 1];
      --nrmax;
    }

    // Number of leading positions kept in order.
    const int ordered = last > limit / 2 + 2 ? limit + 3 - last : last;
    const int newest = last - 1;
    const float errmin = elist[newest];

    // Insert the bisected entry top-down, moving the entries above its place
    // up by one.
    int i = nrmax + 1;
    for (; i <= ordered - 2; ++i) {
      const int s = iord[i];
      if (errmax >= elist[s]) break;
      iord[i - 1] = s;
    }
    if (i > ordered - 2) {
      iord[ordered - 2] = maxerr;
      iord[ordered - 1] = newest;
    } else {
      iord[i - 1] = maxerr;
      // Insert the new entry bottom-up, moving the entries below its place
      // down by one.
      int p = ordered - 2;
      for (; p >= i; --p) {
        const int s = iord[p];
        if (errmin < elist[s]) break;
        iord[p + 1] = s;
      }
      iord[p + 1] = newest;
    }
  }
  maxerr = iord[nrmax];
  ermax = elist[maxerr];
}

}  // namespace quadrature
