/*
 * Holds the slow paths behind the checked arrays: turning extents into an element count, getting
 * zeroed memory and reporting a bad index. Allocation takes the count first, and only a nonzero
 * count goes on to request memory. Failures end the run instead of returning, so callers test no
 * result.
 */
#include "zelkrchtest1/support/checked_array.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1::detail {

using textio::decimal;

namespace {
constexpr std::int64_t lower_bound = 1;
// Largest partial product of extents, and largest element count whose byte
// size (4 bytes an element) fits in a signed 32-bit size.
constexpr std::int64_t max_partial_product = 2147483647L;
constexpr std::int64_t max_element_count = 1073741823L;
}  // namespace

void throw_bounds_failure(const char* array, int dimension, std::int64_t index,
                          std::int64_t upper) {
  // The caller's single unsigned compare does not tell which side failed, so it is settled here:
  // with upper 12, index 0 is below and 13 above.
  const bool below = index < lower_bound;
  std::string message = "Index '" + decimal(index) + "' of dimension " + decimal(dimension) +
                        " of array '" + array + "' ";
  message += below ? "below lower bound of " + decimal(lower_bound)
                   : "above upper bound of " + decimal(upper);
  throw Stop(std::move(message), exit_input_error);
}

std::size_t checked_element_count(std::span<const std::int64_t> extents) {
  std::int64_t count = 1;
  for (const std::int64_t e : extents) {
    const std::int64_t extent = e > 0 ? e : 0;
    // Tested after each factor, so order matters: {65536, 65536, 0} stops at 4294967296, while {0,
    // 65536, 65536} gives 0.
    if (__builtin_mul_overflow(count, extent, &count) || count > max_partial_product)
      stop_input("Integer overflow when calculating the amount of memory to allocate");
  }
  if (count > max_element_count)
    stop_input("Integer overflow when calculating the amount of memory to allocate");
  return static_cast<std::size_t>(count);
}

void* allocate_zeroed(std::size_t count, std::size_t size) {
  // Cleared so that a stale error from an earlier call is not reported; if calloc sets none,
  // ENOMEM stands in.
  errno = 0;
  void* p = std::calloc(count, size);
  if (p == nullptr) {
    const int error = errno != 0 ? errno : ENOMEM;
    throw Stop(std::string("Operating system error: ") + std::strerror(error) +
                   "\nAllocation would exceed memory limit",
               exit_allocation_failure);
  }
  return p;
}

}  // namespace zelkrchtest1::detail
