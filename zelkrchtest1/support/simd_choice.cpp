/*
 * Turns an optional path name from the environment into a vector path that this processor can run.
 */
#include "zelkrchtest1/support/simd_choice.hpp"

#include <cstdlib>

namespace zelkrchtest1 {

quadrature::SimdPath simd_path_named(std::string_view name) noexcept {
  for (const quadrature::SimdPath path : quadrature::all_simd_paths) {
    if (name == quadrature::simd_path_name(path) && quadrature::simd_path_available(path))
      return path;
  }
  return quadrature::widest_simd_path();
}

quadrature::SimdPath simd_path_of_run() noexcept {
  const char* name = std::getenv(simd_path_variable);
  // An unset variable becomes an empty view, since building a string_view from a null pointer is
  // undefined.
  return simd_path_named(name != nullptr ? std::string_view(name) : std::string_view());
}

}  // namespace zelkrchtest1
