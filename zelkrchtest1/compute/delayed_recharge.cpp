#include "zelkrchtest1/compute/delayed_recharge.hpp"

#include <cmath>
#include <cstdint>

#include "quadrature/qag.hpp"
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

void integrate_cell(const CellInput& cell, CellSeries& series) {
  series.records.clear();
  series.drch = 0.0f;
  series.out_of_planes = false;
  series.failing_kk = 0;
  series.kernel_evaluations = 0;
  series.delayed_years = 0;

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
    evaluations += kk == 0 ? r.neval : r.neval + r.neval2;
    if (cell.samples) {
      // The start of year kk is the end of year kk - 1, whose sample at b
      // is the same call of the kernel.
      const float start_sample =
          series.records.empty() ? fun(r.a) : series.records.back().samples[4];
      r.samples = {start_sample, fun(single(wide(r.a) + 91.25)), fun(single(wide(r.a) + 182.5)),
                   fun(single(wide(r.a) + 273.75)), fun(r.b)};
      evaluations += kk == 0 ? samples_per_record : samples_per_record - 1;
    }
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
  std::int32_t completed = 0;
  for (const YearRecord& record : series.records)
    if (is_complete(record.cumulative)) ++completed;
  series.delayed_years = static_cast<std::int32_t>(series.records.size()) - completed;
}

}  // namespace zelkrchtest1
