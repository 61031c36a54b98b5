// How a run is carried out: where it reads and writes, which of the optional
// result files it writes, on how many threads, who looks on, and the step it
// is in. None of it is a value of the model.
#pragma once

#include <filesystem>
#include <ostream>

#include "zelkrchtest1/run/observer.hpp"
#include "zelkrchtest1/run/steps.hpp"
#include "zelkrchtest1/support/console.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

struct RunContext {
  RunContext(std::filesystem::path folder, std::ostream& console_lines)
      : files(std::move(folder)), console(console_lines) {}

  ModelFolder files;
  Console console;
  /// Threads of the delayed-recharge pass and of the read-ahead (1: the
  /// calling thread alone).
  int threads = 1;
  /// Whether the run writes the diagnostics table (and does the work only
  /// the table needs).
  bool diagnostics = true;
  /// Whether the run writes the MODFLOW 6 recharge file too.
  bool modflow6 = false;
  /// Optional onlooker (benchmarks); null in a plain run.
  RunObserver* observer = nullptr;
  /// The step of the run in progress, for the location line of a stop.
  Step step = Step::none;
};

}  // namespace zelkrchtest1
