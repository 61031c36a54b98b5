// Delayed recharge of the first stress period.
//
// Water infiltrated kk years before the stress period reaches the water table
// during it with the probability given by the travel-time kernel integrated
// over [365 kk, 365 (kk + 1)] days. The cell's delayed recharge rate is the
// sum over kk of that fraction times the surface rate of year kk; the series
// runs from kk = 0 to trunc(depth / vlct) + 100 or ends early once the yearly
// contributions have risen and fallen off again.
//
// All integrals of a cell are independent of each other (each year's and
// each cumulative one): only the sum and the early end run year after year.
// A cell's series is therefore computed a chunk of years at a time, all the
// chunk's integrals in one call of quadrature::qag_batch (in lockstep on
// the vector lanes, each with the bits of its own qag call) and all its
// record samples in one span of kernel values; then the years are summed in
// order and the series ends where it would have ended year by year.
//
// Cells are independent: a cell's series reads nothing but the cell's depth,
// its two surface-rate planes and the run's parameters. This module computes
// one cell's series; the pass over the grid (run/delayed_recharge_pass.hpp)
// spreads the cells over threads and stores them in cell order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "zelkrchtest1/compute/travel_time_kernel.hpp"
#include "zelkrchtest1/support/checked_array.hpp"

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

/// Number of planes of `zelkrdt`: a cell's delayed-recharge series holds at
/// most 299 years.
inline constexpr std::int64_t zelkrdt_planes = 300;

/// The parameters of the pass: control entries 13 to 15 and pi.
struct DelayedParameters {
  std::int32_t nramp = 0;  // years over which the yearly rate falls from plane 2 to plane 1
  float vlct = 0.0f;       // velocity, length per year
  float dfst = 0.0f;       // dispersion coefficient, length^2 per day
  float pi = 0.0f;         // pi rounded to float
};

/// The result of the pass for every cell.
struct DelayedResult {
  RealArray2 drch;     // (j, i): delayed recharge rate
  RealArray3 zelkrdt;  // (j, i, 1..300): delayed-years count, then the years' cumulative fractions
};

/// Last year of a cell's series: trunc(depth / vlct) + 100, with the quotient
/// taken in double. Quotients beyond any series the planes can hold are
/// capped, so that the year loop still ends at the plane bound, never in an
/// integer overflow.
std::int32_t last_year_of_series(float depth, float vlct) noexcept;

/// Surface rate of year kk, times 365: plane 2 for kk = 0, falling linearly
/// to plane 1 at kk = nramp, plane 1 afterwards.
float yearly_rate(std::int32_t kk, std::int32_t nramp, float plane1, float plane2) noexcept;

/// Everything known about one year of a cell's series (one record of the
/// diagnostics table).
struct YearRecord {
  std::int32_t node = 0, row = 0, col = 0, kk = 0, irdt = 0;
  float a = 0, b = 0, r0 = 0, rdt = 0, drch = 0, cumulative = 0, abserr = 0;
  std::int32_t neval = 0, ier = 0;
  float abserr2 = 0;
  std::int32_t neval2 = 0, ier2 = 0;
  // The kernel at a, a + 91.25, a + 182.5, a + 273.75 and b.
  std::array<float, samples_per_record> samples{};
};

/// What the pass needs of one cell.
struct CellInput {
  std::int32_t node = 0, row = 0, col = 0;
  KernelContext kernel;
  float plane1 = 0.0f;  // trate(j, i, 1)
  float plane2 = 0.0f;  // trate(j, i, 2)
  std::int32_t nramp = 0;
  /// The vector path of the kernel and the integrals (the same bits on
  /// every path; it must be available on this processor).
  quadrature::SimdPath path = quadrature::widest_simd_path();
  /// Whether the records get their kernel samples, which only the
  /// diagnostics table shows (false: they stay 0 and cost nothing).
  bool samples = true;
};

/// Years whose integrals and samples are computed together: the integrals
/// of such a chunk (its years' and their cumulative ones) fill one group of
/// eight lanes of qag_batch. Years past the early end of a series are
/// computed and thrown away, on average half a chunk per cell.
inline constexpr std::int32_t years_per_chunk = 4;

/// The series of one cell.
struct CellSeries {
  std::vector<YearRecord> records;  // one per integrated year, in order of kk
  float drch = 0.0f;
  /// The delayed-years count: the years of the series whose cumulative
  /// fraction is not complete (see recorded_cumulative).
  std::int32_t delayed_years = 0;
  /// True when the series reached the year whose cumulative fraction has no
  /// plane left (kk + 2 > 300): the records hold the years before it.
  bool out_of_planes = false;
  std::int32_t failing_kk = 0;
  /// Calls of the kernel made for this series (by qag and for the samples,
  /// if any).
  std::int64_t kernel_evaluations = 0;
};

/// Integrates the series of one cell. Reads nothing but `cell`; the records
/// buffer of `series` is reused.
void integrate_cell(const CellInput& cell, CellSeries& series);

/// Whether a year's cumulative fraction counts as complete: the
/// delayed-years count leaves such a year out.
constexpr bool is_complete(float cumulative) noexcept { return cumulative > completion_threshold; }

/// The value zelkrdt keeps of a year's cumulative fraction: the fraction,
/// or completed_marker for a complete one.
constexpr float recorded_cumulative(float cumulative) noexcept {
  return is_complete(cumulative) ? completed_marker : cumulative;
}

}  // namespace zelkrchtest1
