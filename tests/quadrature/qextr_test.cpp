// Epsilon-algorithm extrapolation: hand-worked tables.
#include "quadrature/qextr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace {

using quadrature::oflow;
using quadrature::qextr;
using quadrature::qextr_table_size;

constexpr float half_epmach = 0x1p-24f;  // lower bound of |abserr / result|
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The table lives on the heap with exactly its nominal size, so that an
// access beyond the 52 entries is caught by the address sanitizer.
struct Table {
  std::vector<float> storage = std::vector<float>(qextr_table_size, nan);
  std::vector<float> history = std::vector<float>(3, 0.0f);
  int n = 0;
  int nres = 0;
  float result = nan;
  float abserr = nan;

  std::span<float, qextr_table_size> epstab() {
    return std::span<float, qextr_table_size>(storage.data(), qextr_table_size);
  }
  // The integrators extrapolate only from the third approximation on.
  void start(float s0, float s1) {
    storage[0] = s0;
    storage[1] = s1;
    n = 2;
  }
  // Appends a new approximation and extrapolates, as an integrator does.
  void append(float s) {
    ++n;
    storage[n - 1] = s;
    qextr(n, epstab(), result, abserr, std::span<float, 3>(history.data(), 3), nres);
  }
};

TEST(Qextr, one_or_two_elements_return_the_newest_with_no_error_estimate) {
  for (int length : {1, 2}) {
    Table t;
    t.storage[0] = 0.25f;
    t.storage[1] = 0.5f;
    t.n = length;
    t.history = {7.0f, 8.0f, 9.0f};
    t.nres = 5;
    qextr(t.n, t.epstab(), t.result, t.abserr, std::span<float, 3>(t.history.data(), 3), t.nres);
    EXPECT_EQ(t.result, t.storage[length - 1]);
    EXPECT_EQ(t.abserr, oflow);
    EXPECT_EQ(t.n, length);
    EXPECT_EQ(t.nres, 6);
    EXPECT_EQ(t.storage[0], 0.25f);
    EXPECT_EQ(t.storage[1], 0.5f);
    EXPECT_EQ(t.history, (std::vector<float>{7.0f, 8.0f, 9.0f}));
  }
}

// S_j = 1 - 2^-j: the first extrapolation, S_1 + 1/(1/(S_2 - S_1) - 1/(S_1 - S_0)),
// is exactly 1, and every element of the table is a small binary fraction.
TEST(Qextr, geometric_sequence_is_summed_exactly) {
  Table t;
  t.start(0.0f, 0.5f);
  t.append(0.75f);
  EXPECT_EQ(t.result, 1.0f);
  EXPECT_EQ(t.abserr, oflow);  // first three calls: no history to compare with
  EXPECT_EQ(t.n, 3);
  EXPECT_EQ(t.nres, 1);
  // The new diagonal: the column-2 element 1, then S_1 and S_2 move down.
  EXPECT_EQ(t.storage[0], 1.0f);
  EXPECT_EQ(t.storage[1], 0.5f);
  EXPECT_EQ(t.storage[2], 0.75f);
  EXPECT_EQ(t.history[0], 1.0f);

  t.append(0.875f);
  EXPECT_EQ(t.result, 1.0f);
  EXPECT_EQ(t.abserr, oflow);
  EXPECT_EQ(t.n, 4);
  EXPECT_EQ(t.history[1], 1.0f);
  EXPECT_EQ(t.storage[1], 1.0f);
  EXPECT_EQ(t.storage[3], 0.875f);

  // Column 2 now holds 1, 1 and the new 1: converged to machine accuracy.
  const float unset_history = t.history[2];
  t.append(0.9375f);
  EXPECT_EQ(t.result, 1.0f);
  EXPECT_EQ(t.abserr, half_epmach);
  EXPECT_EQ(t.n, 5);
  EXPECT_EQ(t.nres, 3);
  EXPECT_EQ(t.history[2], unset_history);
}

// The early return leaves the third history slot unwritten; the next call
// compares against it, so its defined start value (0) enters the estimate
// instead of whatever the caller's storage held.
TEST(Qextr, history_slot_skipped_by_an_early_return_reads_its_start_value) {
  Table t;
  t.start(0.0f, 0.5f);
  for (float s : {0.75f, 0.875f, 0.9375f}) t.append(s);
  ASSERT_EQ(t.nres, 3);
  ASSERT_EQ(t.history, (std::vector<float>{1.0f, 1.0f, 0.0f}));

  t.append(0.96875f);
  EXPECT_EQ(t.nres, 4);
  const double r = t.result;
  const float spread =
      static_cast<float>(std::abs(r - 0.0) + std::abs(r - 1.0) + std::abs(r - 1.0));
  EXPECT_EQ(t.abserr, std::max(spread, half_epmach * std::abs(t.result)));
  EXPECT_EQ(t.history, (std::vector<float>{1.0f, 0.0f, t.result}));
}

TEST(Qextr, constant_sequence_returns_at_once_leaving_table_and_history) {
  Table t;
  t.storage[0] = t.storage[1] = t.storage[2] = 2.5f;
  t.n = 3;
  t.history = {-1.0f, -2.0f, -3.0f};
  qextr(t.n, t.epstab(), t.result, t.abserr, std::span<float, 3>(t.history.data(), 3), t.nres);
  EXPECT_EQ(t.result, 2.5f);
  EXPECT_EQ(t.abserr, half_epmach * 2.5f);
  EXPECT_EQ(t.n, 3);
  EXPECT_EQ(t.nres, 1);
  EXPECT_EQ(t.history, (std::vector<float>{-1.0f, -2.0f, -3.0f}));
  EXPECT_EQ(t.storage[2], oflow);  // the newest position was cleared for the diagonal
  EXPECT_EQ(t.storage[4], 2.5f);   // and the newest element waits above the table
}

// A full table of alternating 1, 3 (newest 3): every cross-rule step sees
// differences of 1 or 2 and yields exactly 2, so nothing is shortened and the
// 24 steps all run. Step 1 has error |2 - 3| + 2 + 2 = 5, later steps
// 0 + 1 + 2 = 3; the last of the equal errors wins.
TEST(Qextr, full_table_is_capped_by_dropping_the_oldest_element) {
  Table t;
  for (int i = 0; i < 50; ++i) t.storage[i] = i % 2 == 0 ? 1.0f : 3.0f;
  t.n = 50;
  t.nres = 9;
  t.history = {1.5f, 2.0f, 2.25f};
  qextr(t.n, t.epstab(), t.result, t.abserr, std::span<float, 3>(t.history.data(), 3), t.nres);
  EXPECT_EQ(t.result, 2.0f);
  EXPECT_EQ(t.abserr, 0.5f + 0.0f + 0.25f);
  EXPECT_EQ(t.n, 49);
  EXPECT_EQ(t.nres, 10);
  EXPECT_EQ(t.history, (std::vector<float>{2.0f, 2.25f, 2.0f}));
  // The new diagonal (all 2) interleaved with the old even column (all 1),
  // the oldest 1 dropped, the newest element last.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(t.storage[i], i % 2 == 0 ? 2.0f : 1.0f) << i;
  EXPECT_EQ(t.storage[48], 3.0f);
}

TEST(Qextr, converged_full_table_still_leaves_room_for_the_next_element) {
  Table t;
  for (int i = 0; i < 50; ++i) t.storage[i] = static_cast<float>(i);
  t.storage[47] = t.storage[48] = t.storage[49] = 4.0f;
  t.n = 50;
  t.nres = 7;
  t.history = {3.0f, 3.5f, 3.75f};
  qextr(t.n, t.epstab(), t.result, t.abserr, std::span<float, 3>(t.history.data(), 3), t.nres);
  EXPECT_EQ(t.result, 4.0f);
  EXPECT_EQ(t.abserr, half_epmach * 4.0f);
  EXPECT_EQ(t.n, 49);
  EXPECT_EQ(t.history, (std::vector<float>{3.0f, 3.5f, 3.75f}));
  for (int i = 0; i < 46; ++i) EXPECT_EQ(t.storage[i], static_cast<float>(i + 1)) << i;
  EXPECT_EQ(t.storage[46], 4.0f);
  EXPECT_EQ(t.storage[47], 4.0f);
  EXPECT_EQ(t.storage[48], oflow);

  // The integrator appends again: position 50 and scratch 51, 52 suffice.
  t.append(4.0f);
  EXPECT_LE(t.n, 49);
  EXPECT_EQ(t.nres, 9);
}

// Two equal neighbours in the middle of the table stop the diagonal there:
// only the newest 2i - 1 elements are kept.
TEST(Qextr, close_elements_shorten_the_table) {
  Table t;
  // Step 1 (e0 = 2, e1 = 3, e2 = 5) is regular: ss = 1/2 - 1 = -1/2 gives
  // 3 - 2 = 1 with error |1 - 5| + 2 + 1 = 7. Step 2 meets e0 = e1 = 7.
  const float seq[] = {0.0f, 7.0f, 7.0f, 2.0f, 3.0f, 5.0f};
  for (int i = 0; i < 6; ++i) t.storage[i] = seq[i];
  t.n = 6;
  t.nres = 3;
  t.history = {0.0f, 0.0f, 0.0f};
  qextr(t.n, t.epstab(), t.result, t.abserr, std::span<float, 3>(t.history.data(), 3), t.nres);
  EXPECT_EQ(t.n, 3);
  EXPECT_EQ(t.result, 1.0f);
  EXPECT_EQ(t.abserr, 3.0f);  // spread against the history 0, 0, 0
  // The newest three of the shifted table: the new element, the old centre
  // of step 1 and the newest approximation.
  EXPECT_EQ(t.storage[0], 1.0f);
  EXPECT_EQ(t.storage[1], 3.0f);
  EXPECT_EQ(t.storage[2], 5.0f);
  EXPECT_EQ(t.history, (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

}  // namespace
