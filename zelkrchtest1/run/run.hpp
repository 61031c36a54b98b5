// Entry point of the recharge program's run.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "zelkrchtest1/run/run_state.hpp"

namespace zelkrchtest1 {

/// How a run is carried out; none of it changes a byte of the outputs.
struct RunOptions {
  /// Threads of the delayed-recharge pass; 0 for every CPU the process may
  /// run on (so `taskset -c 0` gives a one-thread run).
  int threads = 0;
  /// Optional onlooker (benchmarks, progress); see RunObserver.
  RunObserver* observer = nullptr;
  /// Opens the output files; see RunState::open_output.
  std::FILE* (*open_output)(const std::filesystem::path& path) = nullptr;
};

/// Number of CPUs this process may run on (its affinity mask), at least 1.
int available_cpus() noexcept;

/// Runs the whole program in `folder` (the model folder; "." for the working
/// directory). Console lines go to `out`, stop messages to `err`. Returns the
/// exit status: 0 at the normal end; after a stop, the stop's status, once
/// the location line and the message are written to `err`.
int run_program(const std::filesystem::path& folder, std::ostream& out, std::ostream& err,
                const RunOptions& options = {});

/// The run sequence from opening the control file to the depth to water
/// (steps 1 to 17). Throws Stop; `state.step` tells where it stopped.
void run_input_side(RunState& state);

/// The value of pi the travel-time kernel reads (pi rounded to float).
inline constexpr float run_pi = 3.1415927f;

}  // namespace zelkrchtest1
