// The delayed-recharge pass over the grid: every active cell's series
// (compute/delayed_recharge.hpp), computed on the run's threads by the cell
// scheduler and stored strictly in cell order, so that the diagnostics
// table, drch and zelkrdt come out the same for any number of threads,
// including where a stop leaves them.
#pragma once

#include "zelkrchtest1/run/run_context.hpp"
#include "zelkrchtest1/run/run_data.hpp"

namespace zelkrchtest1 {

/// Sets drch and zelkrdt of every cell and writes the diagnostics file
/// (unless the run writes none: RunContext::diagnostics).
void delayed_recharge_pass(const RunContext& context, RunData& data);

}  // namespace zelkrchtest1
