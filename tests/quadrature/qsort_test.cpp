#include "quadrature/qsort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using quadrature::qsort;

TEST(Qsort, TwoSubintervalsAreTakenInTheOrderTheCallerPlacedThem) {
  const std::vector<float> elist{0.75f, 0.25f};
  std::vector<int> iord{0, -7};
  int maxerr = 0;
  float ermax = 0.0f;
  int nrmax = 0;
  qsort(10, 2, maxerr, ermax, elist, iord, nrmax);
  EXPECT_EQ(iord[0], 0);
  EXPECT_EQ(iord[1], 1);
  EXPECT_EQ(nrmax, 0);
  EXPECT_EQ(maxerr, 0);
  EXPECT_EQ(ermax, 0.75f);
}

TEST(Qsort, BisectedAndNewEntriesGoAheadOfEqualErrors) {
  const std::vector<float> elist{3.0f, 3.0f, 3.0f};
  std::vector<int> iord{0, 1, -7};
  int maxerr = 0;
  float ermax = 0.0f;
  int nrmax = 0;
  qsort(10, 3, maxerr, ermax, elist, iord, nrmax);
  EXPECT_EQ(iord, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(maxerr, 0);
  EXPECT_EQ(ermax, 3.0f);
}

TEST(Qsort, EntryWhoseErrorGrewMovesUpToItsPlace) {
  // Entry 2 sat at position 2 and was bisected; its larger half now has
  // error 4.5, above entry 1 (4.0) but below entry 0 (5.0). The new entry 4
  // has the smallest error.
  const std::vector<float> elist{5.0f, 4.0f, 4.5f, 2.0f, 1.0f};
  std::vector<int> iord{0, 1, 2, 3, -7};
  int maxerr = 2;
  float ermax = 0.0f;
  int nrmax = 2;
  qsort(100, 5, maxerr, ermax, elist, iord, nrmax);
  EXPECT_EQ(iord, (std::vector<int>{0, 2, 1, 3, 4}));
  EXPECT_EQ(nrmax, 1);
  EXPECT_EQ(maxerr, 2);
  EXPECT_EQ(ermax, 4.5f);
}

TEST(Qsort, EntryWithEqualPredecessorDoesNotOvertakeIt) {
  const std::vector<float> elist{5.0f, 4.0f, 4.0f, 2.0f, 1.0f};
  std::vector<int> iord{0, 1, 2, 3, -7};
  int maxerr = 2;
  float ermax = 0.0f;
  int nrmax = 2;
  qsort(100, 5, maxerr, ermax, elist, iord, nrmax);
  EXPECT_EQ(iord, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(nrmax, 2);
  EXPECT_EQ(maxerr, 2);
}

TEST(Qsort, BothEntriesBelowTheOrderedPartTakeItsLastTwoPositions) {
  const std::vector<float> elist{0.5f, 4.0f, 3.0f, 0.25f};
  std::vector<int> iord{0, 1, 2, -7};
  int maxerr = 0;
  float ermax = 0.0f;
  int nrmax = 0;
  qsort(100, 4, maxerr, ermax, elist, iord, nrmax);
  EXPECT_EQ(iord, (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(maxerr, 1);
  EXPECT_EQ(ermax, 4.0f);
}

// With limit 500 the list is fully ordered up to 252 subintervals; at 253
// only the leading 503 - 253 = 250 positions are kept in order. Entry k of
// the 252 holds error 252 - k, so iord is the identity; entry 0 is bisected
// into halves with errors 100.5 (kept at 0) and 50.5 (new entry 252).
TEST(Qsort, HalfFullListKeepsOnlyTheLeadingPositionsInOrder) {
  constexpr int limit = 500;
  std::vector<float> elist(limit, -1.0f);
  for (int k = 0; k < 252; ++k) elist[k] = static_cast<float>(252 - k);
  elist[0] = 100.5f;
  elist[252] = 50.5f;
  std::vector<int> iord(limit, -7);
  std::iota(iord.begin(), iord.begin() + 252, 0);

  int maxerr = 0;
  float ermax = 0.0f;
  int nrmax = 0;
  qsort(limit, 253, maxerr, ermax, elist, iord, nrmax);

  std::vector<int> expected;
  for (int k = 1; k <= 151; ++k) expected.push_back(k);    // errors 251 .. 101
  expected.push_back(0);                                   // 100.5
  for (int k = 152; k <= 201; ++k) expected.push_back(k);  // errors 100 .. 51
  expected.push_back(252);                                 // 50.5
  for (int k = 202; k <= 248; ++k) expected.push_back(k);  // errors 50 .. 4
  ASSERT_EQ(expected.size(), 250u);
  EXPECT_EQ(std::vector<int>(iord.begin(), iord.begin() + 250), expected);
  // Positions beyond the ordered part are left as they were.
  EXPECT_EQ(iord[250], 250);
  EXPECT_EQ(iord[251], 251);
  EXPECT_EQ(iord[252], -7);
  EXPECT_EQ(maxerr, 1);
  EXPECT_EQ(ermax, 251.0f);
}

// Drives qsort as the adaptive integrator does, with distinct pseudo-random
// errors, and compares the order with a full sort of the list.
TEST(Qsort, RepeatedBisectionsKeepTheListSorted) {
  constexpr int limit = 400;
  std::vector<float> elist(limit, 0.0f);
  std::vector<int> iord(limit, -7);
  std::uint32_t state = 12345u;
  auto next_error = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  elist[0] = next_error();
  iord[0] = 0;
  int maxerr = 0;
  float ermax = elist[0];
  int nrmax = 0;
  for (int last = 2; last <= limit / 2 + 2; ++last) {
    float e1 = ermax * next_error();
    float e2 = ermax * next_error();
    if (e1 < e2) std::swap(e1, e2);
    elist[maxerr] = e1;
    elist[last - 1] = e2;
    qsort(limit, last, maxerr, ermax, elist, iord, nrmax);

    std::vector<int> reference(last);
    std::iota(reference.begin(), reference.end(), 0);
    std::stable_sort(reference.begin(), reference.end(),
                     [&](int x, int y) { return elist[x] > elist[y]; });
    ASSERT_EQ(std::vector<int>(iord.begin(), iord.begin() + last), reference) << "last " << last;
    ASSERT_EQ(nrmax, 0);
    ASSERT_EQ(maxerr, reference[0]);
    ASSERT_EQ(ermax, elist[reference[0]]);
  }
}

}  // namespace
