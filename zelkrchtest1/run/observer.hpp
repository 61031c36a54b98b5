// Onlookers of a run: benchmarks and tests watch the phases and the cells of
// the delayed-recharge pass without changing anything.
#pragma once

#include <cstdint>

#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/parallel/cell_scheduler.hpp"
#include "zelkrchtest1/run/steps.hpp"

namespace zelkrchtest1 {

struct RunData;

/// What the delayed-recharge pass did, for benchmarks.
struct PassStatistics {
  std::int64_t cells = 0;
  std::int64_t records = 0;
  /// Calls of the travel-time kernel: by qag and for the record samples
  /// (none without the diagnostics table).
  std::int64_t kernel_evaluations = 0;
  /// Time spent formatting and writing diagnostics records, summed over the
  /// threads that did it (0 without the table).
  double writing_seconds = 0.0;
  /// The times of the cell scheduler.
  ScheduleTimes scheduling;
};

/// Looks on at a run without changing it: phase boundaries and the cells of
/// the delayed-recharge pass as they are stored. Used by benchmarks and
/// progress displays; the program itself runs without one.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// The run enters `phase` (and so leaves the one before), with the run's
  /// data as far as it is filled.
  virtual void phase_started(RunPhase /*phase*/, const RunData& /*data*/) {}
  /// A cell of the delayed-recharge pass has been written and stored. Called
  /// on the thread that writes, in cell order, once the cell's records are
  /// in the diagnostics table (when the run writes one) and its drch and
  /// zelkrdt are set. Without the table the records carry no kernel samples
  /// (CellInput::samples is false).
  virtual void cell_stored(const CellInput& /*cell*/, const CellSeries& /*series*/) {}
  /// The delayed-recharge pass has ended normally.
  virtual void pass_finished(const PassStatistics& /*statistics*/) {}
};

}  // namespace zelkrchtest1
