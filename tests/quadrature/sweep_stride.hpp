// The stride of the sweeps over every float bit pattern (the tests in
// tests/quadrature/elementary/ and tests/quadrature/exhaustive/).
//
// A sweep visits every stride-th bit pattern. The stride comes from the
// environment variable ZELK_SWEEP_STRIDE: `make test-exhaustive` sets it to 1
// and so visits every float. Without it the stride is 4099, a prime: the
// visited patterns fall in every binade of both signs (about 2048 in each)
// and on every residue of the low mantissa bits, and a strided sweep visits
// the first two and the last pattern of every binade as well (zero, the
// least subnormal, one, the largest float, the infinities, NaNs), so that
// every range and path of a function is still taken, in 1/4099 of the time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sweep_stride {

inline constexpr std::uint64_t strided = 4099;

inline std::uint64_t from_environment() {
  const char* text = std::getenv("ZELK_SWEEP_STRIDE");
  if (text == nullptr || *text == '\0') return strided;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value == 0 || value > 0xffffffffull) {
    std::fprintf(stderr, "ZELK_SWEEP_STRIDE=%s: not a whole number from 1 to 2^32 - 1\n", text);
    std::abort();
  }
  return value;
}

/// The stride of every sweep of this process.
inline const std::uint64_t stride = from_environment();

/// The first two and the last bit pattern of every binade of both signs that
/// the stride does not visit (none when it visits every pattern).
inline std::vector<std::uint32_t> binade_edges() {
  std::vector<std::uint32_t> edges;
  if (stride == 1) return edges;
  for (std::uint32_t top = 0; top < 512; ++top) {  // the sign and the exponent
    const std::uint32_t first = top << 23;
    for (const std::uint32_t b : {first, first + 1, first | 0x7fffffu}) {
      if (b % stride != 0) edges.push_back(b);
    }
  }
  return edges;
}

/// Says which inputs a sweep visits (in the test's output).
inline void announce() {
  if (stride == 1) {
    std::printf("sweeping every float bit pattern\n");
  } else {
    std::printf("sweeping every %llu-th float bit pattern and the edges of every binade"
                " (ZELK_SWEEP_STRIDE=1: every pattern)\n",
                static_cast<unsigned long long>(stride));
  }
}

}  // namespace sweep_stride
