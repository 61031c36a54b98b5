#include "zelkrchtest1/compute/delayed_recharge.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>

#include "quadrature/qag.hpp"
#include "quadrature/single.hpp"
#include "zelkrchtest1/parallel/cell_scheduler.hpp"
#include "zelkrchtest1/support/progress.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

using quadrature::single;
using quadrature::wide;

namespace {

/// Years added to the mean travel time for the end of the series.
constexpr std::int32_t years_past_mean_travel = 100;
/// No series gets this far: the planes end at year 298.
constexpr double travel_years_cap = 1.0e6;

}  // namespace

std::int32_t last_year_of_series(float depth, float vlct) noexcept {
  const double quotient = std::trunc(wide(depth) / wide(vlct));
  if (!(std::fabs(quotient) < travel_years_cap)) return static_cast<std::int32_t>(travel_years_cap);
  return static_cast<std::int32_t>(quotient) + years_past_mean_travel;
}

float yearly_rate(std::int32_t kk, std::int32_t nramp, float plane1, float plane2) noexcept {
  if (kk == 0) return single(wide(plane2) * 365.0);
  if (kk <= nramp) {
    const double fraction = static_cast<double>(nramp - kk) / static_cast<double>(nramp);
    return single((wide(plane1) + (wide(plane2) - wide(plane1)) * fraction) * 365.0);
  }
  return single(wide(plane1) * 365.0);
}

void integrate_cell(const CellInput& cell, CellSeries& series) {
  series.records.clear();
  series.drch = 0.0f;
  series.out_of_planes = false;
  series.failing_kk = 0;
  series.kernel_evaluations = 0;

  const KernelContext kernel = cell.kernel;
  // One time at a time or, for an integrator that evaluates all abscissae
  // of a rule application at once, a span of times on the vector path.
  const TravelTimeKernel fun(kernel);
  const std::int32_t kkmax = last_year_of_series(kernel.depth, kernel.vlct);
  // Level of the early end: the plane-2 rate per day over 100 (two divisions).
  const float level = single(wide(cell.plane2) / 365.0 / 100.0);
  float rmax = 0.0f;
  float drch = 0.0f;
  std::int32_t irdt = 0;
  std::int64_t evaluations = 0;

  for (std::int32_t kk = 0; kk <= kkmax; ++kk) {
    // The cumulative fraction of year kk is kept in plane kk + 2; past the
    // last plane the series cannot go on (and nothing of that year is kept).
    if (kk + 2 > zelkrdt_planes) {
      series.out_of_planes = true;
      series.failing_kk = kk;
      break;
    }
    YearRecord r;
    r.node = cell.node;
    r.row = cell.row;
    r.col = cell.col;
    r.kk = kk;
    r.r0 = yearly_rate(kk, cell.nramp, cell.plane1, cell.plane2);
    r.a = static_cast<float>(365 * kk);
    r.b = static_cast<float>(365 * (kk + 1));
    quadrature::qag(fun, r.a, r.b, delayed_epsabs, delayed_epsrel, delayed_key, r.rdt, r.abserr,
                    r.neval, r.ier);
    if (kk == 0) {
      // The first year starts at time 0: its cumulative integral is the
      // same call of qag, with the same results.
      r.cumulative = r.rdt;
      r.abserr2 = r.abserr;
      r.neval2 = r.neval;
      r.ier2 = r.ier;
    } else {
      quadrature::qag(fun, 0.0f, r.b, delayed_epsabs, delayed_epsrel, delayed_key, r.cumulative,
                      r.abserr2, r.neval2, r.ier2);
    }
    drch = single(wide(drch) + wide(r.rdt) * wide(r.r0) / 365.0);
    ++irdt;
    r.drch = drch;
    r.irdt = irdt;
    // The start of year kk is the end of year kk - 1, whose sample at b is
    // the same call of the kernel.
    const float start_sample = series.records.empty() ? fun(r.a) : series.records.back().samples[4];
    r.samples = {start_sample, fun(single(wide(r.a) + 91.25)), fun(single(wide(r.a) + 182.5)),
                 fun(single(wide(r.a) + 273.75)), fun(r.b)};
    evaluations +=
        kk == 0 ? r.neval + samples_per_record : r.neval + r.neval2 + samples_per_record - 1;
    series.records.push_back(r);

    // The series ends once its contributions have risen above the level and
    // fallen off below the threshold again. (Ending whenever the level is
    // above the maximum so far would end every deep cell, whose first years
    // receive almost nothing, at kk = 0.)
    const float contribution = single(wide(r.rdt) * wide(r.r0) / 365.0);
    if (contribution < early_end_threshold && rmax > level) break;
    if (contribution > rmax) rmax = contribution;  // a NaN leaves rmax as it is
  }
  series.drch = drch;
  series.kernel_evaluations = evaluations;
}

char* format_series(char* out, const CellSeries& series) noexcept {
  const YearRecord* previous = nullptr;
  const char* previous_text = nullptr;
  for (const YearRecord& record : series.records) {
    char* const line = out;
    out = previous == nullptr ? format_year_record(out, record)
                              : format_year_record(out, record, *previous, previous_text);
    *out++ = '\r';
    *out++ = '\n';
    previous = &record;
    previous_text = line;
  }
  return out;
}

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

CellList list_cells(const RunState& s) {
  CellList list;
  CellInput cell;
  cell.kernel.pi = s.pi;
  cell.kernel.vlct = s.vlct;
  cell.kernel.dfst = s.dfst;
  cell.nramp = s.nramp;
  try {
    for (std::int32_t i = 1; i <= s.nrow; ++i) {
      for (std::int32_t j = 1; j <= s.ncol; ++j) {
        if (!(s.iac(j, i) > 0)) continue;
        cell.node = (i - 1) * s.ncol + j;
        cell.row = i;
        cell.col = j;
        cell.kernel.depth = s.dpth(j, i);
        cell.plane1 = s.trate(j, i, 1);
        cell.plane2 = s.trate(j, i, 2);
        list.cells.push_back(cell);
      }
    }
  } catch (const Stop&) {
    list.stop = std::current_exception();
  }
  return list;
}

/// Stores computed cells, strictly one after the other in cell order: the
/// records into the diagnostics table, drch and the zelkrdt planes into the
/// arrays. Runs on one thread only.
class CellStore : public CellSink {
 public:
  CellStore(RunState& state, DiagnosticsReport& report, ProgressLine& progress)
      : state_(state), report_(report), progress_(progress) {}

  /// Stores a cell whose records are formatted in `lines` (all of them, line
  /// ends included), or, when `lines` is null, formats them here.
  void store(const CellInput& cell, const CellSeries& series,
             const std::string_view* lines) override {
    const Clock::time_point start = timed() ? Clock::now() : Clock::time_point{};
    if (lines != nullptr) {
      report_.write_lines(*lines);
    } else {
      char* const text = report_.reserve(series.records.size() * diagnostics_line_length);
      report_.commit(static_cast<std::size_t>(format_series(text, series) - text));
    }
    if (timed()) statistics_.writing_seconds += seconds_since(start);

    if (series.out_of_planes) {
      // The records of the years before stay in the file; the plane of the
      // failing year does not exist, and its bounds check stops the run.
      report_.close();
      state_.zelkrdt(cell.col, cell.row, series.failing_kk + 2) = 0.0f;
    }
    report_.check();

    state_.drch(cell.col, cell.row) = series.drch;
    // Completed years (cumulative fraction above the threshold) are marked
    // and taken off the count of delayed years; the planes beyond the series
    // keep the unwritten marker, which never counts.
    std::int32_t completed = 0;
    std::int64_t plane = 2;
    for (const YearRecord& record : series.records) {
      float value = record.cumulative;
      if (value > completion_threshold) {
        ++completed;
        value = completed_marker;
      }
      state_.zelkrdt(cell.col, cell.row, plane++) = value;
    }
    const auto years = static_cast<std::int32_t>(series.records.size());
    state_.zelkrdt(cell.col, cell.row, 1) = static_cast<float>(years - completed);

    ++statistics_.cells;
    statistics_.records += years;
    statistics_.kernel_evaluations += series.kernel_evaluations;
    if (state_.observer != nullptr) state_.observer->cell_stored(cell, series);
    progress_.advance();
  }

  /// Formatting time spent by the threads that computed, and the waits.
  void add_schedule_times(const ScheduleTimes& times) {
    statistics_.writing_seconds += times.formatting_seconds;
    statistics_.scheduling = times;
  }
  [[nodiscard]] bool timed() const noexcept { return state_.observer != nullptr; }
  [[nodiscard]] const PassStatistics& statistics() const noexcept { return statistics_; }

 private:
  RunState& state_;
  DiagnosticsReport& report_;
  ProgressLine& progress_;
  PassStatistics statistics_;
};

}  // namespace

void delayed_recharge_pass(RunState& state) {
  const CellList list = list_cells(state);
  // On several threads the integrals begin at once, while the arrays are
  // reset and the diagnostics file is replaced (truncating the table of an
  // earlier run takes time).
  CellScheduler scheduler(list.cells, state.threads, state.observer != nullptr);

  state.drch.fill(0.0f);
  state.zelkrdt.fill(unwritten_marker);
  DiagnosticsReport report(state);
  // Shown on a terminal only; blanked out at the end or when a stop leaves.
  ProgressLine progress("delayed recharge", static_cast<std::int64_t>(list.cells.size()));
  CellStore store(state, report, progress);
  scheduler.run(store);
  store.add_schedule_times(scheduler.times());
  progress.finish();
  if (list.stop) std::rethrow_exception(list.stop);
  report.close();
  if (state.observer != nullptr) state.observer->pass_finished(store.statistics());
}

}  // namespace zelkrchtest1
