// Surface recharge: precipitation recharge by a zone- and season-dependent
// power law, summer irrigation enhancement, and the total surface recharge
// rate of every cell and stress period.
#pragma once

#include "zelkrchtest1/run/run_state.hpp"

namespace zelkrchtest1 {

/// Replaces prcp by the precipitation recharge rate a (P - P0)^b / 12 / 182.5
/// (feet per day from inches per half-year season) and, in season-1 periods,
/// ifrc by the summer enhancement rate (recharge x enhf x fraction); zero
/// where P <= P0 or the cell's zone is none of 1 ... nzon. Writes the console
/// line "Compute precip recharge and summer irr. enh.".
void compute_precipitation_recharge(RunState& state);

/// Fills trate: index 1 the year-1 mean of precipitation recharge, index 2
/// the year-1 mean with enhancement and return flow, index k + 1 (k >= 2)
/// the period's own rate with enhancement and return flow in season-1
/// periods. Writes the console line "Total surface recharge". Needs ntrs >= 1.
void compute_total_surface_recharge(RunState& state);

/// Both phases, in order.
void compute_surface_recharge(RunState& state);

}  // namespace zelkrchtest1
