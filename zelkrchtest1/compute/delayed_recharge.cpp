#include "zelkrchtest1/compute/delayed_recharge.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quadrature/qag_batch.hpp"
#include "quadrature/single.hpp"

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

namespace {

/// The integrals and samples of one chunk of years [first, first + count).
struct Chunk {
  static constexpr std::size_t most_problems = 2 * years_per_chunk;
  static constexpr std::size_t most_samples = 4 * years_per_chunk + 1;
  // Problem 2 m is year first + m's integral over [365 kk, 365 (kk + 1)];
  // problem 2 m + 1 its cumulative integral over [0, 365 (kk + 1)] (year 0
  // has none: its own integral is the cumulative one).
  std::array<float, most_problems> a{}, b{};
  std::array<quadrature::QagOutcome, most_problems> out{};
  // The kernel at a + 91.25, a + 182.5, a + 273.75 and b of every year,
  // after the kernel at a of the first year when that is year 0.
  std::array<float, most_samples> times{}, samples{};
};

}  // namespace

void integrate_cell(const CellInput& cell, CellSeries& series) {
  series.records.clear();
  series.drch = 0.0f;
  series.out_of_planes = false;
  series.failing_kk = 0;
  series.kernel_evaluations = 0;
  series.delayed_years = 0;

  const KernelContext kernel = cell.kernel;
  // One time at a time or, for an integrator that evaluates all abscissae
  // of rule applications at once, a span of times on the vector path.
  const TravelTimeKernel fun(kernel, cell.path);
  const std::int32_t kkmax = last_year_of_series(kernel.depth, kernel.vlct);
  // The cumulative fraction of year kk is kept in plane kk + 2; past the
  // last plane the series cannot go on (and nothing of that year is kept).
  const std::int32_t last_plane_year = static_cast<std::int32_t>(zelkrdt_planes) - 2;
  const std::int32_t last_computed = std::min(kkmax, last_plane_year);
  // Level of the early end: the plane-2 rate per day over 100 (two divisions).
  const float level = single(wide(cell.plane2) / 365.0 / 100.0);
  float rmax = 0.0f;
  float drch = 0.0f;
  std::int32_t irdt = 0;
  std::int64_t evaluations = 0;
  float start_sample = 0.0f;
  bool ended = false;
  Chunk chunk;

  for (std::int32_t first = 0; first <= last_computed && !ended; first += years_per_chunk) {
    const std::int32_t count = std::min(years_per_chunk, last_computed - first + 1);
    std::size_t problems = 0;
    std::size_t times = 0;
    if (first == 0) chunk.times[times++] = 0.0f;
    for (std::int32_t kk = first; kk < first + count; ++kk) {
      const auto a = static_cast<float>(365 * kk);
      const auto b = static_cast<float>(365 * (kk + 1));
      chunk.a[problems] = a;
      chunk.b[problems++] = b;
      chunk.a[problems] = 0.0f;
      chunk.b[problems++] = b;
      for (const double offset : {91.25, 182.5, 273.75})
        chunk.times[times++] = single(wide(a) + offset);
      chunk.times[times++] = b;
    }
    // Year 0's cumulative integral is its own: one problem fewer.
    const std::span<float> a_list(chunk.a.data(), problems);
    const std::span<float> b_list(chunk.b.data(), problems);
    if (first == 0) {
      std::copy(chunk.a.begin() + 2, chunk.a.begin() + static_cast<std::ptrdiff_t>(problems),
                chunk.a.begin() + 1);
      std::copy(chunk.b.begin() + 2, chunk.b.begin() + static_cast<std::ptrdiff_t>(problems),
                chunk.b.begin() + 1);
    }
    const std::size_t solved = first == 0 ? problems - 1 : problems;
    quadrature::qag_batch(fun, a_list.first(solved), b_list.first(solved), delayed_epsabs,
                          delayed_epsrel, delayed_key, chunk.out, cell.path);
    if (cell.samples)
      fun(std::span<const float>(chunk.times.data(), times),
          std::span<float>(chunk.samples.data(), times));

    std::size_t sample = 0;
    if (first == 0) start_sample = chunk.samples[sample++];
    for (std::int32_t m = 0; m < count; ++m) {
      const std::int32_t kk = first + m;
      // Where the year's two outcomes are in the list (year 0 has one).
      const std::size_t year_problem = first == 0 ? (m == 0 ? 0 : 2 * m - 1) : 2 * m;
      const std::size_t cumulative_problem = kk == 0 ? 0 : year_problem + 1;
      const quadrature::QagOutcome& year = chunk.out[year_problem];
      const quadrature::QagOutcome& cumulative = chunk.out[cumulative_problem];
      YearRecord r;
      r.node = cell.node;
      r.row = cell.row;
      r.col = cell.col;
      r.kk = kk;
      r.r0 = yearly_rate(kk, cell.nramp, cell.plane1, cell.plane2);
      r.a = static_cast<float>(365 * kk);
      r.b = static_cast<float>(365 * (kk + 1));
      r.rdt = year.result;
      r.abserr = year.abserr;
      r.neval = year.neval;
      r.ier = year.ier;
      r.cumulative = cumulative.result;
      r.abserr2 = cumulative.abserr;
      r.neval2 = cumulative.neval;
      r.ier2 = cumulative.ier;
      drch = single(wide(drch) + wide(r.rdt) * wide(r.r0) / 365.0);
      ++irdt;
      r.drch = drch;
      r.irdt = irdt;
      evaluations += kk == 0 ? r.neval : r.neval + r.neval2;
      if (cell.samples) {
        // The start of year kk is the end of year kk - 1, the same time.
        r.samples = {start_sample, chunk.samples[sample], chunk.samples[sample + 1],
                     chunk.samples[sample + 2], chunk.samples[sample + 3]};
        sample += 4;
        start_sample = r.samples[4];
        evaluations += kk == 0 ? samples_per_record : samples_per_record - 1;
      }
      series.records.push_back(r);

      // The series ends once its contributions have risen above the level
      // and fallen off below the threshold again. (Ending whenever the level
      // is above the maximum so far would end every deep cell, whose first
      // years receive almost nothing, at kk = 0.) The rest of the chunk is
      // thrown away.
      const float contribution = single(wide(r.rdt) * wide(r.r0) / 365.0);
      if (contribution < early_end_threshold && rmax > level) {
        ended = true;
        break;
      }
      if (contribution > rmax) rmax = contribution;  // a NaN leaves rmax as it is
    }
  }
  // A series that reached the year past the last plane stops there.
  if (!ended && kkmax > last_plane_year) {
    series.out_of_planes = true;
    series.failing_kk = last_plane_year + 1;
  }
  series.drch = drch;
  series.kernel_evaluations = evaluations;
  std::int32_t completed = 0;
  for (const YearRecord& record : series.records)
    if (is_complete(record.cumulative)) ++completed;
  series.delayed_years = static_cast<std::int32_t>(series.records.size()) - completed;
}

}  // namespace zelkrchtest1
