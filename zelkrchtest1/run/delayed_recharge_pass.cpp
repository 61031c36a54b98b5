#include "zelkrchtest1/run/delayed_recharge_pass.hpp"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "zelkrchtest1/output/diagnostics_table.hpp"
#include "zelkrchtest1/parallel/cell_scheduler.hpp"
#include "zelkrchtest1/support/progress.hpp"
#include "zelkrchtest1/support/simd_choice.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The cells of the pass, active ones only, rows outer and columns inner.
/// Listing them reads iac, dpth and trate with their bounds checks; a stop
/// met on the way (a head record naming more rows or columns than the
/// arrays hold) is kept and raised once every cell before it is stored.
struct CellList {
  std::vector<CellInput> cells;
  std::exception_ptr stop;
};

CellList list_cells(const RunData& d, bool samples) {
  CellList list;
  CellInput cell;
  cell.samples = samples;
  cell.kernel.pi = d.parameters.pi;
  cell.kernel.vlct = d.parameters.vlct;
  cell.kernel.dfst = d.parameters.dfst;
  cell.nramp = d.parameters.nramp;
  cell.path = simd_path_of_run();
  const std::int32_t nrow = d.dimensions.nrow;
  const std::int32_t ncol = d.dimensions.ncol;
  try {
    for (std::int32_t i = 1; i <= nrow; ++i) {
      for (std::int32_t j = 1; j <= ncol; ++j) {
        if (!(d.water.iac(j, i) > 0)) continue;
        cell.node = (i - 1) * ncol + j;
        cell.row = i;
        cell.col = j;
        cell.kernel.depth = d.water.dpth(j, i);
        cell.plane1 = d.surface.trate(j, i, 1);
        cell.plane2 = d.surface.trate(j, i, 2);
        list.cells.push_back(cell);
      }
    }
  } catch (const Stop&) {
    list.stop = std::current_exception();
  }
  return list;
}

/// Stores computed cells, strictly one after the other in cell order: the
/// records into the diagnostics table (if there is one), drch and the
/// zelkrdt planes into the arrays. Runs on one thread only.
class CellStore : public CellSink {
 public:
  CellStore(DelayedResult& result, RunObserver* observer, DiagnosticsTable* report,
            ProgressLine& progress)
      : result_(result), observer_(observer), report_(report), progress_(progress) {}

  /// Stores a cell whose records are formatted in `lines` (all of them, line
  /// ends included), or, when `lines` is null, formats them here; without a
  /// table, the records are neither formatted nor written.
  void store(const CellInput& cell, const CellSeries& series,
             const std::string_view* lines) override {
    if (report_ != nullptr) {
      const Clock::time_point start = timed() ? Clock::now() : Clock::time_point{};
      if (lines != nullptr) {
        report_->write_lines(*lines);
      } else {
        char* const text = report_->reserve(series.records.size() * diagnostics_line_length);
        report_->commit(static_cast<std::size_t>(format_series(text, series) - text));
      }
      if (timed()) statistics_.writing_seconds += seconds_since(start);
      report_->check();
    }

    if (series.out_of_planes) {
      // The plane of the failing year does not exist, and its bounds check
      // stops the run (the table written so far goes with it).
      result_.zelkrdt(cell.col, cell.row, series.failing_kk + 2) = 0.0f;
    }

    result_.drch(cell.col, cell.row) = series.drch;
    // Plane 1 holds the delayed-years count, planes 2 ... the years'
    // cumulative fractions; the planes beyond the series keep the unwritten
    // marker, which never counts.
    std::int64_t plane = 2;
    for (const YearRecord& record : series.records)
      result_.zelkrdt(cell.col, cell.row, plane++) = recorded_cumulative(record.cumulative);
    result_.zelkrdt(cell.col, cell.row, 1) = static_cast<float>(series.delayed_years);

    ++statistics_.cells;
    statistics_.records += static_cast<std::int64_t>(series.records.size());
    statistics_.kernel_evaluations += series.kernel_evaluations;
    if (observer_ != nullptr) observer_->cell_stored(cell, series);
    progress_.advance();
  }

  /// Formatting time spent by the threads that computed, and the waits.
  void add_schedule_times(const ScheduleTimes& times) {
    statistics_.writing_seconds += times.formatting_seconds;
    statistics_.scheduling = times;
  }
  [[nodiscard]] bool timed() const noexcept { return observer_ != nullptr; }
  [[nodiscard]] const PassStatistics& statistics() const noexcept { return statistics_; }

 private:
  DelayedResult& result_;
  RunObserver* observer_;
  DiagnosticsTable* report_;
  ProgressLine& progress_;
  PassStatistics statistics_;
};

}  // namespace

void delayed_recharge_pass(const RunContext& context, RunData& data) {
  // Without the diagnostics table, neither its records nor the kernel
  // samples they show are made.
  const CellList list = list_cells(data, context.diagnostics);
  // On several threads the integrals begin at once, while the arrays are
  // reset and the diagnostics file is created.
  CellScheduler scheduler(list.cells, context.threads, context.observer != nullptr,
                          context.diagnostics);

  DelayedResult& result = data.delayed;
  result.drch.fill(0.0f);
  result.zelkrdt.fill(unwritten_marker);
  std::optional<DiagnosticsTable> report;
  if (context.diagnostics) report.emplace(context.files);
  // Shown on a terminal only; blanked out at the end or when a stop leaves.
  ProgressLine progress("delayed recharge", static_cast<std::int64_t>(list.cells.size()));
  CellStore store(result, context.observer, report ? &*report : nullptr, progress);
  scheduler.run(store);
  store.add_schedule_times(scheduler.times());
  progress.finish();
  if (list.stop) std::rethrow_exception(list.stop);
  if (report) report->close();
  if (context.observer != nullptr) context.observer->pass_finished(store.statistics());
}

}  // namespace zelkrchtest1
