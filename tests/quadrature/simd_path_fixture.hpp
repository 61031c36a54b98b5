// A test fixture over the vector paths of the library: each test runs once
// per path and is skipped, with the reason, on a path this processor or
// build does not have.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "quadrature/simd_path.hpp"

namespace simd_path_fixture {

class PathTest : public testing::TestWithParam<quadrature::SimdPath> {
 protected:
  void SetUp() override {
    if (!quadrature::simd_path_available(GetParam())) {
      GTEST_SKIP() << "this processor or build has no " << quadrature::simd_path_name(GetParam())
                   << " path";
    }
  }
};

/// Test names end in the path's name.
inline std::string path_name(const testing::TestParamInfo<quadrature::SimdPath>& info) {
  return quadrature::simd_path_name(info.param);
}

}  // namespace simd_path_fixture
