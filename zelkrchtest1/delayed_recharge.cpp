#include "zelkrchtest1/delayed_recharge.hpp"

#include <cmath>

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

  const KernelContext kernel = cell.kernel;
  const auto fun = [&kernel](float t) { return travel_time_kernel(kernel, t); };
  const std::int32_t kkmax = last_year_of_series(kernel.depth, kernel.vlct);
  // Level of the early end: the plane-2 rate per day over 100 (two divisions).
  const float level = single(wide(cell.plane2) / 365.0 / 100.0);
  float rmax = 0.0f;
  float drch = 0.0f;
  std::int32_t irdt = 0;

  for (std::int32_t kk = 0; kk <= kkmax; ++kk) {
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
    // The cumulative fraction of year kk is kept in plane kk + 2; past the
    // last plane the series cannot go on.
    if (kk + 2 > zelkrdt_planes) {
      series.out_of_planes = true;
      series.failing_kk = kk;
      break;
    }
    quadrature::qag(fun, 0.0f, r.b, delayed_epsabs, delayed_epsrel, delayed_key, r.cumulative,
                    r.abserr2, r.neval2, r.ier2);
    drch = single(wide(drch) + wide(r.rdt) * wide(r.r0) / 365.0);
    ++irdt;
    r.drch = drch;
    r.irdt = irdt;
    r.samples = {fun(r.a), fun(single(wide(r.a) + 91.25)), fun(single(wide(r.a) + 182.5)),
                 fun(single(wide(r.a) + 273.75)), fun(r.b)};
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
}

void delayed_recharge_pass(RunState& state) {
  state.drch.fill(0.0f);
  state.zelkrdt.fill(unwritten_marker);

  DiagnosticsReport report(state);
  CellSeries series;
  CellInput cell;
  cell.kernel.pi = state.pi;
  cell.kernel.vlct = state.vlct;
  cell.kernel.dfst = state.dfst;
  cell.nramp = state.nramp;

  for (std::int32_t i = 1; i <= state.nrow; ++i) {
    for (std::int32_t j = 1; j <= state.ncol; ++j) {
      if (!(state.iac(j, i) > 0)) continue;
      cell.node = (i - 1) * state.ncol + j;
      cell.row = i;
      cell.col = j;
      cell.kernel.depth = state.dpth(j, i);
      cell.plane1 = state.trate(j, i, 1);
      cell.plane2 = state.trate(j, i, 2);
      integrate_cell(cell, series);

      for (const YearRecord& record : series.records) report.write(record);
      if (series.out_of_planes) {
        // Leave the records of the years before in the file, then stop with
        // the bounds message of the plane that does not exist.
        report.close();
        state.zelkrdt(j, i, series.failing_kk + 2) = 0.0f;
      }
      report.check();

      state.drch(j, i) = series.drch;
      for (std::size_t n = 0; n < series.records.size(); ++n)
        state.zelkrdt(j, i, static_cast<long>(n) + 2) = series.records[n].cumulative;
      const std::int32_t years = static_cast<std::int32_t>(series.records.size());

      // Completed years (cumulative fraction above the threshold) are marked
      // and taken off the count of delayed years.
      std::int32_t completed = 0;
      for (long k = zelkrdt_planes; k >= 2; --k) {
        float& plane = state.zelkrdt(j, i, k);
        if (plane > completion_threshold) {
          ++completed;
          plane = completed_marker;
        }
      }
      state.zelkrdt(j, i, 1) = static_cast<float>(years - completed);
    }
  }
  report.close();
}

}  // namespace zelkrchtest1
