// The vector path of a run: the widest this processor has, or the one the
// environment variable ZELK_SIMD_PATH names (scalar, sse2, avx2 or avx512),
// so that a test can run the whole program on each path. Every path gives
// the same bits; a name this processor cannot run, or that is not a path,
// leaves the choice to the processor.
#pragma once

#include <string_view>

#include "quadrature/simd_path.hpp"

namespace zelkrchtest1 {

/// The environment variable that forces a path.
inline constexpr const char* simd_path_variable = "ZELK_SIMD_PATH";

/// The path named by `name` if this processor has it, else the widest.
quadrature::SimdPath simd_path_named(std::string_view name) noexcept;

/// The path of this run, from ZELK_SIMD_PATH (read when called: once per
/// run, at the start of the delayed-recharge pass).
quadrature::SimdPath simd_path_of_run() noexcept;

}  // namespace zelkrchtest1
