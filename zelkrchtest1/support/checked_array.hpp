// Bounds-checked grid and series arrays.
//
// Every array of the run is indexed from 1 in each dimension and stored
// column-major (the first index varies fastest). Each element access checks
// its indices, dimension by dimension from the last to the first, lower bound
// before upper bound, and the first index found outside stops the run with
//   Index '<i>' of dimension <d> of array '<name>' below lower bound of <b>
//   Index '<i>' of dimension <d> of array '<name>' above upper bound of <b>
// and exit status 2. The check is one unsigned compare per dimension with a
// cold, out-of-line failure path, so loops over the grid stay fast.
//
// Storage comes zero-filled from calloc: a large grid costs nothing until it
// is touched, and every element starts at 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace zelkrchtest1 {

namespace detail {

/// Stops the run with the bounds message of an index outside [1, upper].
[[noreturn, gnu::cold, gnu::noinline]] void throw_bounds_failure(const char* array, int dimension,
                                                                 std::int64_t index,
                                                                 std::int64_t upper);

/// Element count of an array with the given extents (negative extents count
/// as 0). Stops the run (exit status 2) when a partial product exceeds
/// 2147483647 or the count exceeds 1073741823, so that the byte size of a
/// 4-byte element array fits in 32 bits.
std::size_t checked_element_count(std::span<const std::int64_t> extents);

/// Zero-filled storage for `count` elements of `size` bytes; stops the run
/// with exit status 1 when it cannot be obtained.
void* allocate_zeroed(std::size_t count, std::size_t size);

struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

}  // namespace detail

template <class T, int Rank>
class CheckedArray {
  static_assert(Rank == 2 || Rank == 3);

 public:
  /// An empty array with no name; assign an allocated one before use.
  CheckedArray() = default;

  /// Allocates the array with lower bounds 1 and the given upper bounds.
  static CheckedArray allocate(const char* name, std::array<std::int64_t, Rank> upper) {
    CheckedArray array;
    array.name_ = name;
    std::array<std::int64_t, Rank> extents{};
    for (int d = 0; d < Rank; ++d) extents[d] = upper[d] > 0 ? upper[d] : 0;
    const std::size_t count = detail::checked_element_count(extents);
    array.extent_ = extents;
    array.count_ = count;
    if (count > 0) array.data_.reset(static_cast<T*>(detail::allocate_zeroed(count, sizeof(T))));
    return array;
  }

  T& operator()(std::int64_t j, std::int64_t i) requires(Rank == 2) {
    check(1, i);
    check(0, j);
    return data_.get()[(j - 1) + extent_[0] * (i - 1)];
  }
  const T& operator()(std::int64_t j, std::int64_t i) const requires(Rank == 2) {
    return const_cast<CheckedArray&>(*this)(j, i);
  }

  T& operator()(std::int64_t j, std::int64_t i, std::int64_t k) requires(Rank == 3) {
    check(2, k);
    check(1, i);
    check(0, j);
    return data_.get()[(j - 1) + extent_[0] * ((i - 1) + extent_[1] * (k - 1))];
  }
  const T& operator()(std::int64_t j, std::int64_t i, std::int64_t k) const requires(Rank == 3) {
    return const_cast<CheckedArray&>(*this)(j, i, k);
  }

  /// Upper bound (= extent) of dimension `dimension` (1-based).
  [[nodiscard]] std::int64_t upper(int dimension) const noexcept { return extent_[dimension - 1]; }
  [[nodiscard]] const char* name() const noexcept { return name_; }
  [[nodiscard]] std::size_t size() const noexcept { return count_; }

  /// Whether the indices lie within the bounds (no stop).
  [[nodiscard]] bool contains(std::array<std::int64_t, Rank> index) const noexcept {
    for (int d = 0; d < Rank; ++d)
      if (index[d] < 1 || index[d] > extent_[d]) return false;
    return true;
  }

  /// All elements in storage order (column-major). For loops that have
  /// checked their index ranges once against upper().
  [[nodiscard]] std::span<T> elements() noexcept { return {data_.get(), count_}; }
  [[nodiscard]] std::span<const T> elements() const noexcept { return {data_.get(), count_}; }

  void fill(T value) noexcept {
    for (T& x : elements()) x = value;
  }

 private:
  void check(int d, std::int64_t index) const {
    // One compare covers both bounds: index - 1 wraps to a huge unsigned
    // value when index < 1.
    if (static_cast<std::uint64_t>(index - 1) >= static_cast<std::uint64_t>(extent_[d]))
        [[unlikely]]
      detail::throw_bounds_failure(name_, d + 1, index, extent_[d]);
  }

  const char* name_ = "";
  std::array<std::int64_t, Rank> extent_{};
  std::size_t count_ = 0;
  std::unique_ptr<T, detail::FreeDeleter> data_;
};

using RealArray2 = CheckedArray<float, 2>;
using RealArray3 = CheckedArray<float, 3>;
using IntArray2 = CheckedArray<std::int32_t, 2>;

}  // namespace zelkrchtest1
