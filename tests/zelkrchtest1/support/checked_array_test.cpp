// Bounds-checked arrays: layout, initial contents, the bounds message of
// every kind of bad index, the order in which dimensions are checked, and
// the allocation checks.
#include "zelkrchtest1/support/checked_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/stop_of.hpp"
#include "zelkrchtest1/support/stop.hpp"

#ifdef __SANITIZE_ADDRESS__
// The allocation-failure test asks for more memory than exists; let the
// sanitizer's allocator return null as the C library's does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace zelkrchtest1 {
namespace {

using zelk_test::stop_of;

TEST(CheckedArray, StartsZeroAndIsColumnMajorFromOne) {
  RealArray3 a = RealArray3::allocate("trate", {3, 2, 4});
  ASSERT_EQ(a.size(), 24u);
  for (const float x : a.elements()) EXPECT_EQ(x, 0.0f);
  a(1, 1, 1) = 1.0f;
  a(2, 1, 1) = 2.0f;  // the first index varies fastest
  a(1, 2, 1) = 3.0f;  // one column count further
  a(1, 1, 2) = 4.0f;  // one plane (3 x 2) further
  a(3, 2, 4) = 5.0f;  // the last element
  const auto e = a.elements();
  EXPECT_EQ(e[0], 1.0f);
  EXPECT_EQ(e[1], 2.0f);
  EXPECT_EQ(e[3], 3.0f);
  EXPECT_EQ(e[6], 4.0f);
  EXPECT_EQ(e[23], 5.0f);
  EXPECT_EQ(a.upper(1), 3);
  EXPECT_EQ(a.upper(2), 2);
  EXPECT_EQ(a.upper(3), 4);

  IntArray2 iac = IntArray2::allocate("iac", {3, 2});
  iac(3, 2) = -7;
  EXPECT_EQ(iac.elements()[5], -7);
}

struct BoundsCase {
  std::int64_t j, i, k;
  const char* message;
};

TEST(CheckedArray, BoundsMessagesCheckLastDimensionFirstLowerBeforeUpper) {
  // rseg of 2 zones: bounds 1:2, 1:3, 1:2.
  const BoundsCase cases[] = {
      {1, 1, 0, "Index '0' of dimension 3 of array 'rseg' below lower bound of 1"},
      {1, 1, 3, "Index '3' of dimension 3 of array 'rseg' above upper bound of 2"},
      {1, 4, 1, "Index '4' of dimension 2 of array 'rseg' above upper bound of 3"},
      {1, -5, 1, "Index '-5' of dimension 2 of array 'rseg' below lower bound of 1"},
      {3, 1, 1, "Index '3' of dimension 1 of array 'rseg' above upper bound of 2"},
      {0, 1, 2, "Index '0' of dimension 1 of array 'rseg' below lower bound of 1"},
      // Several bad indices: the last dimension is reported.
      {0, 0, 3, "Index '3' of dimension 3 of array 'rseg' above upper bound of 2"},
      {9, 0, 1, "Index '0' of dimension 2 of array 'rseg' below lower bound of 1"},
      {2147483648L, 1, 1,
       "Index '2147483648' of dimension 1 of array 'rseg' above upper bound of 2"},
  };
  RealArray3 rseg = RealArray3::allocate("rseg", {2, 3, 2});
  for (const BoundsCase& c : cases) {
    const Stop stop = stop_of([&] { rseg(c.j, c.i, c.k) = 1.0f; });
    EXPECT_EQ(stop.message(), c.message) << c.j << "," << c.i << "," << c.k;
    EXPECT_EQ(stop.status(), 2);
    EXPECT_TRUE(stop.place().empty());
  }
  for (const float x : rseg.elements()) EXPECT_EQ(x, 0.0f);  // nothing written
}

TEST(CheckedArray, RankTwoBoundsAndConstAccess) {
  RealArray2 izone = RealArray2::allocate("izone", {3, 2});
  EXPECT_EQ(stop_of([&] { izone(0, 0); }).message(),
            "Index '0' of dimension 2 of array 'izone' below lower bound of 1");
  EXPECT_EQ(stop_of([&] { izone(4, 2); }).message(),
            "Index '4' of dimension 1 of array 'izone' above upper bound of 3");
  const RealArray2& view = izone;
  EXPECT_EQ(stop_of([&] { (void)view(1, 3); }).message(),
            "Index '3' of dimension 2 of array 'izone' above upper bound of 2");
  EXPECT_TRUE(izone.contains({3, 2}));
  EXPECT_FALSE(izone.contains({3, 3}));
  EXPECT_FALSE(izone.contains({0, 1}));
}

TEST(CheckedArray, ZeroAndNegativeExtentsGiveEmptyArrays) {
  // nzon = 0: no coefficient can be stored.
  RealArray3 rseg = RealArray3::allocate("rseg", {0, 3, 2});
  EXPECT_EQ(rseg.size(), 0u);
  EXPECT_EQ(stop_of([&] { rseg(1, 1, 1); }).message(),
            "Index '1' of dimension 1 of array 'rseg' above upper bound of 0");
  RealArray3 prcp = RealArray3::allocate("prcp", {3, -2, 1});
  EXPECT_EQ(prcp.size(), 0u);
  EXPECT_EQ(stop_of([&] { prcp(1, 1, 1); }).message(),
            "Index '1' of dimension 2 of array 'prcp' above upper bound of 0");
}

TEST(CheckedArray, SizeOverflowStopsBeforeAllocating) {
  const std::string overflow = "Integer overflow when calculating the amount of memory to allocate";
  struct SizeCase {
    std::int64_t e1, e2, e3;
    bool stops;
  };
  const SizeCase cases[] = {
      {65536, 32768, 1, true},    // partial product 2^31 exceeds 2147483647
      {65536, 32767, 1, true},    // 2147418112 elements: over 1073741823
      {32768, 32768, 1, true},    // 2^30 elements: one over 1073741823
      {70000, 70000, 0, true},    // a partial product overflows though the count is 0
      {2147483648L, 1, 1, true},  // ntrs + 1 for ntrs = 2147483647
      {0, 70000, 70000, false},   // the partial products stay 0
      {1024, 1024, 0, false},
  };
  for (const SizeCase& c : cases) {
    if (c.stops) {
      const Stop stop = stop_of([&] { (void)RealArray3::allocate("prcp", {c.e1, c.e2, c.e3}); });
      EXPECT_EQ(stop.message(), overflow) << c.e1 << " " << c.e2 << " " << c.e3;
      EXPECT_EQ(stop.status(), 2);
    } else {
      EXPECT_EQ(RealArray3::allocate("prcp", {c.e1, c.e2, c.e3}).size(), 0u);
    }
  }
  // The largest count allowed (32767 x 32769 = 2^30 - 1), checked without
  // allocating its 4 GiB.
  const std::int64_t at_limit[] = {32767, 32769, 1};
  EXPECT_EQ(detail::checked_element_count(at_limit), 1073741823u);
}

TEST(CheckedArray, AllocationFailureStopsWithStatusOne) {
  const Stop stop = stop_of(
      [] { detail::allocate_zeroed(std::numeric_limits<std::size_t>::max() / 2, sizeof(float)); });
  EXPECT_EQ(stop.status(), 1);
  EXPECT_EQ(stop.message(),
            "Operating system error: Cannot allocate memory\nAllocation would exceed memory limit");
}

TEST(CheckedArray, FillSetsEveryElement) {
  RealArray3 zelkrdt = RealArray3::allocate("zelkrdt", {2, 2, 300});
  zelkrdt.fill(-1.0f);
  for (const float x : zelkrdt.elements()) EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(zelkrdt.size(), 1200u);
}

}  // namespace
}  // namespace zelkrchtest1
