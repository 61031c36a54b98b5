// The run sequence: from the control file to the result files, step by step.
#pragma once

#include <cstdio>
#include <filesystem>
#include <iosfwd>

#include "zelkrchtest1/run/observer.hpp"
#include "zelkrchtest1/run/run_context.hpp"
#include "zelkrchtest1/run/run_data.hpp"

namespace zelkrchtest1 {

/// How a run is carried out: which optional result files it writes, and
/// how. None of it changes a byte of the files written in any case.
struct RunOptions {
  /// Threads of the delayed-recharge pass and of the read-ahead, at most; 0
  /// for every CPU the process may run on (so `taskset -c 0` gives a
  /// one-thread run).
  int threads = 0;
  /// Write the MODFLOW 6 recharge file 1946P.rcha (--modflow6).
  bool modflow6 = false;
  /// Write the diagnostics table QAG_integration.txt (false:
  /// --no-diagnostics).
  bool diagnostics = true;
  /// Optional onlooker (benchmarks, progress); see RunObserver.
  RunObserver* observer = nullptr;
  /// Opens the output files; see ModelFolder::open_output.
  std::FILE* (*open_output)(const std::filesystem::path& path) = nullptr;
};

/// Number of CPUs this process may run on (its affinity mask), at least 1.
int available_cpus() noexcept;

/// Runs the whole program in `folder` (the model folder; "." for the working
/// directory). Console lines go to `out`, stop messages to `err`. Returns the
/// exit status: 0 at the normal end; after a stop, the stop's status, once
/// the location line and the message are written to `err`.
///
/// In a model folder (one that holds the control file) the run first
/// removes the result files of an earlier run (output/result_files.hpp), so
/// that after a stop none is left that the run did not write itself; and
/// each result file appears under its name only once it is complete
/// (output/output_file.hpp).
int run_program(const std::filesystem::path& folder, std::ostream& out, std::ostream& err,
                const RunOptions& options = {});

/// The run sequence from opening the control file to the depth to water
/// (steps 1 to 17), filling `data`. Throws Stop; `context.step` tells where
/// it stopped.
void run_input_side(RunContext& context, RunData& data);

/// Step 17 of the run sequence: the heads of the head file
/// (input/head_file.hpp), the head record's grid counts in place of the
/// control file's, and the depth to water (compute/depth_to_water.hpp).
/// Writes the step's console lines; stops for a bad head file, counts
/// beyond the grid, or a head that is not finite where a depth is formed.
void read_heads_and_depth(const RunContext& context, RunData& data);

}  // namespace zelkrchtest1
