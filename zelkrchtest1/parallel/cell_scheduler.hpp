// Scheduling of the delayed-recharge pass's cells over threads.
//
// Every cell's series is independent of the others (integrate_cell reads
// nothing but its CellInput), but the cells must be stored strictly in cell
// order: the diagnostics table is written in that order and a stop inside
// the pass must leave exactly what a one-thread run leaves. The scheduler
// computes the cells on any number of threads and hands them, in order, to
// one sink on the thread that runs it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "zelkrchtest1/compute/delayed_recharge.hpp"

namespace zelkrchtest1 {

/// What scheduling the delayed-recharge pass's cells over threads cost
/// (measured for benchmarks only).
struct ScheduleTimes {
  /// Formatting diagnostics records on the threads that computed.
  double formatting_seconds = 0.0;
  /// The storing thread waiting for the next cell to store, with nothing
  /// left to compute within its share of the window.
  double store_waiting_seconds = 0.0;
  /// Helper threads waiting for room in the window (summed over helpers).
  double helper_waiting_seconds = 0.0;
  /// Cells the storing thread computed itself between stores.
  std::int64_t cells_computed_by_store = 0;
};

/// Receives the computed cells, one after the other in cell order, on the
/// thread that calls CellScheduler::run.
class CellSink {
 public:
  virtual ~CellSink() = default;
  /// Stores one cell. `lines` holds the series' diagnostics records, each
  /// with its line end, or is null when they were not formatted (on one
  /// thread the sink formats them itself, if it writes them at all). A stop
  /// thrown here ends the run of the scheduler.
  virtual void store(const CellInput& cell, const CellSeries& series,
                     const std::string_view* lines) = 0;
};

class CellScheduler {
 public:
  /// Starts computing `cells` (which must outlive the scheduler) at once on
  /// threads - 1 helper threads, so that the integrals begin while the
  /// caller prepares the sink; the calling thread is the last of `threads`
  /// once it runs the scheduler. `timed`: measure the times of
  /// ScheduleTimes. `format_records`: the threads that compute format the
  /// diagnostics records too (false when no table is written).
  CellScheduler(std::span<const CellInput> cells, int threads, bool timed,
                bool format_records = true);
  ~CellScheduler();
  CellScheduler(const CellScheduler&) = delete;
  CellScheduler& operator=(const CellScheduler&) = delete;

  /// Computes and stores every cell, in cell order into `sink`. A stop (from
  /// the sink, or raised while a cell was computed) ends the run there; the
  /// cells after it are not stored.
  void run(CellSink& sink);

  [[nodiscard]] const ScheduleTimes& times() const noexcept;

 private:
  class Pool;
  std::span<const CellInput> cells_;
  std::unique_ptr<Pool> pool_;  // null on one thread
  ScheduleTimes times_;
};

}  // namespace zelkrchtest1
