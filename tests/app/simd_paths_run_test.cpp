// The whole program on the demo model and on a medium one (the demo preset
// on a 50 x 80 grid): the four output files and the console are byte for
// byte those of the scalar path on one thread, on every vector path this
// processor has (forced with ZELK_SIMD_PATH, as a user would) and for 1, 2
// and 3 threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "quadrature/simd_path.hpp"
#include "zelkrchtest1/run/run.hpp"
#include "zelkrchtest1/support/simd_choice.hpp"

namespace {

using zelk_test::TempFolder;
using zelk_test::tev;

void set_path_variable(const char* value) {
#ifdef _WIN32
  _putenv_s(zelkrchtest1::simd_path_variable, value);
#else
  setenv(zelkrchtest1::simd_path_variable, value, 1);
#endif
}

struct Outputs {
  int status = -1;
  std::string console;
  std::vector<std::string> files;
};

Outputs run(const TempFolder& folder, const char* path, int threads) {
  set_path_variable(path);
  std::filesystem::remove_all(folder.path() / tev);
  std::filesystem::create_directory(folder.path() / tev);
  zelkrchtest1::RunOptions options;
  options.threads = threads;
  std::ostringstream out, err;
  Outputs o;
  o.status = zelkrchtest1::run_program(folder.path(), out, err, options);
  o.console = out.str() + err.str();
  for (const std::filesystem::path& name : zelk_test::output_paths) o.files.push_back(folder.read(name));
  set_path_variable("");
  return o;
}

class SimdPathsRun : public testing::TestWithParam<const char*> {};

TEST_P(SimdPathsRun, OutputsAreTheSameOnEveryPathAndThreadCount) {
#ifndef ZELK_EXAMPLE_MODELS
  GTEST_SKIP() << "the example models were not generated (no Python at build time)";
#else
#ifdef ZELK_DEMO_MODEL_ONLY
  if (std::string(GetParam()) != "demo") GTEST_SKIP() << "the sanitizer build runs the demo only";
#endif
  const std::filesystem::path source = std::filesystem::path(ZELK_EXAMPLE_MODELS) / GetParam();
  ASSERT_TRUE(std::filesystem::exists(source / "rchcontrol.txt")) << source;
  TempFolder folder;
  zelk_test::copy_model_inputs(source, folder);
  const Outputs reference = run(folder, "scalar", 1);
  ASSERT_EQ(reference.status, 0) << reference.console;
  ASSERT_GT(reference.files[0].size(), 1000u) << "no diagnostics table";
  int runs = 0;
  for (const quadrature::SimdPath path : quadrature::all_simd_paths) {
    if (!quadrature::simd_path_available(path)) continue;
    for (const int threads : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message()
                   << quadrature::simd_path_name(path) << ", " << threads << " threads");
      const Outputs o = run(folder, quadrature::simd_path_name(path), threads);
      EXPECT_EQ(o.status, 0);
      EXPECT_TRUE(o.console == reference.console) << o.console;
      for (std::size_t f = 0; f < o.files.size(); ++f)
        EXPECT_TRUE(o.files[f] == reference.files[f]) << zelk_test::output_paths[f] << " differs";
      ++runs;
    }
  }
  EXPECT_GE(runs, 6) << "fewer than two paths ran";
#endif
}

INSTANTIATE_TEST_SUITE_P(Models, SimdPathsRun, testing::Values("demo", "medium"));

}  // namespace
