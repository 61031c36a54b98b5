// Surface recharge: precipitation recharge by a zone- and season-dependent
// power law, summer irrigation enhancement, and the total surface recharge
// rate of every cell and stress period.
#pragma once

#include "zelkrchtest1/input/run_dimensions.hpp"
#include "zelkrchtest1/input/surface_inputs.hpp"
#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/console.hpp"

namespace zelkrchtest1 {

/// The surface recharge rates, feet per day. The recharge is computed in
/// place of what it is computed from: precipitation_recharge and
/// enhancement take over the storage of the inputs' prcp and ifrc (their
/// bounds messages keep those names), rtrn that of the inputs' rtrn.
struct SurfaceRecharge {
  RealArray3 precipitation_recharge;  // (j, i, k + 1): a (P - P0)^b / 12 / 182.5
  RealArray3 enhancement;             // (j, i, year slot): summer irrigation enhancement
  RealArray3 rtrn;                    // (j, i, year slot): irrigation return-flow recharge
  RealArray3 trate;                   // (j, i, k + 1): total surface recharge rate

  /// The share of the year-1 summer enhancement and of the year-1 return
  /// flow in the year-1 mean rate trate(j, i, 2): half the season's rate.
  /// The summary table shows them.
  [[nodiscard]] float year_one_enhancement_share(std::int64_t j, std::int64_t i) const;
  [[nodiscard]] float year_one_return_flow_share(std::int64_t j, std::int64_t i) const;
};

/// Phase 1: takes over the storage of prcp, ifrc and rtrn from `inputs`
/// and replaces precipitation by the precipitation recharge rate
/// a (P - P0)^b / 12 / 182.5 (feet per day from inches per half-year season)
/// and, in season-1 periods, the fraction by the summer enhancement rate
/// (recharge x enhf x fraction); zero where P <= P0 or the cell's zone is
/// none of 1 ... nzon. Writes the console line "Compute precip recharge and
/// summer irr. enh.".
void compute_precipitation_recharge(const Console& console, const RunDimensions& dimensions,
                                    SurfaceInputs& inputs, SurfaceRecharge& surface);

/// Phase 2: fills trate: index 1 the year-1 mean of precipitation recharge,
/// index 2 the year-1 mean with enhancement and return flow, index k + 1
/// (k >= 2) the period's own rate with enhancement and return flow in
/// season-1 periods. Writes the console line "Total surface recharge".
/// Needs ntrs >= 1.
void compute_total_surface_recharge(const Console& console, const RunDimensions& dimensions,
                                    SurfaceRecharge& surface);

/// Both phases, in order.
void compute_surface_recharge(const Console& console, const RunDimensions& dimensions,
                              SurfaceInputs& inputs, SurfaceRecharge& surface);

}  // namespace zelkrchtest1
