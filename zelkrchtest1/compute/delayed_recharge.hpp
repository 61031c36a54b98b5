// Delayed recharge of the first stress period.
//
// Water infiltrated kk years before the stress period reaches the water table
// during it with the probability given by the travel-time kernel integrated
// over [365 kk, 365 (kk + 1)] days. The cell's delayed recharge rate is the
// sum over kk of that fraction times the surface rate of year kk; the series
// runs from kk = 0 to trunc(depth / vlct) + 100 or ends early once the yearly
// contributions have risen and fallen off again.
//
// Cells are independent: a cell's series reads nothing but the cell's depth,
// its two surface-rate planes and the run's parameters. This module computes
// one cell's series and stores the cells; the cell scheduler
// (cell_scheduler.hpp) spreads them over threads and hands them back in cell
// order, so the diagnostics table, drch and zelkrdt come out the same for
// any number of threads, including where a stop leaves them.
#pragma once

#include <cstdint>
#include <vector>

#include "zelkrchtest1/output/diagnostics_table.hpp"
#include "zelkrchtest1/run/run_state.hpp"
#include "zelkrchtest1/compute/travel_time_kernel.hpp"

namespace zelkrchtest1 {

/// Parameters of the integrals: both calls of qag use them.
inline constexpr float delayed_epsabs = 0.0f;
inline constexpr float delayed_epsrel = 0.001f;
inline constexpr int delayed_key = 6;  // the 61-point Gauss-Kronrod rule
/// A contribution below this, after the series has once contributed more
/// than its level (plane-2 rate / 365 / 100), ends the series.
inline constexpr float early_end_threshold = 1.0e-15f;
/// A cumulative arrival fraction above this counts as complete.
inline constexpr float completion_threshold = 0.9999f;
inline constexpr float completed_marker = -10.0f;
inline constexpr float unwritten_marker = -1.0f;
/// Kernel samples shown in each diagnostics record.
inline constexpr int samples_per_record = 5;

/// Last year of a cell's series: trunc(depth / vlct) + 100, with the quotient
/// taken in double. Quotients beyond any series the planes can hold are
/// capped, so that the year loop still ends at the plane bound, never in an
/// integer overflow.
std::int32_t last_year_of_series(float depth, float vlct) noexcept;

/// Surface rate of year kk, times 365: plane 2 for kk = 0, falling linearly
/// to plane 1 at kk = nramp, plane 1 afterwards.
float yearly_rate(std::int32_t kk, std::int32_t nramp, float plane1, float plane2) noexcept;

/// What the pass needs of one cell.
struct CellInput {
  std::int32_t node = 0, row = 0, col = 0;
  KernelContext kernel;
  float plane1 = 0.0f;  // trate(j, i, 1)
  float plane2 = 0.0f;  // trate(j, i, 2)
  std::int32_t nramp = 0;
};

/// The series of one cell.
struct CellSeries {
  std::vector<YearRecord> records;  // one per integrated year, in order of kk
  float drch = 0.0f;
  /// True when the series reached the year whose cumulative fraction has no
  /// plane left (kk + 2 > 300): the records hold the years before it.
  bool out_of_planes = false;
  std::int32_t failing_kk = 0;
  /// Calls of the kernel made for this series (by qag and for the samples).
  std::int64_t kernel_evaluations = 0;
};

/// Integrates the series of one cell. Reads nothing but `cell`; the records
/// buffer of `series` is reused.
void integrate_cell(const CellInput& cell, CellSeries& series);

/// The diagnostics records of a series, each followed by CR LF, at `out`
/// (room for records.size() * diagnostics_line_length characters); returns
/// the end of the characters written.
char* format_series(char* out, const CellSeries& series) noexcept;

/// The whole pass over the grid: sets drch and zelkrdt and writes the
/// diagnostics file, on state.threads threads.
void delayed_recharge_pass(RunState& state);

}  // namespace zelkrchtest1
