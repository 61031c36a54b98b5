// Formatting the diagnostics table: the records of real cell series (depths
// of 10 to 300 ft with the regional dataset's velocity and dispersion),
// formatted as the pass does, 251 bytes a record with its line end. Reports
// records and bytes per second; the regional run writes 5.4 million records.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/output/diagnostics_table.hpp"

namespace {

using namespace zelkrchtest1;

std::vector<CellSeries> regional_series() {
  std::vector<CellSeries> all;
  for (float depth = 10.0f; depth <= 300.0f; depth += 29.0f) {
    CellInput cell;
    cell.node = 12345;
    cell.row = 38;
    cell.col = 275;
    cell.kernel.vlct = 3.0f;
    cell.kernel.dfst = 0.05f;
    cell.kernel.depth = depth;
    cell.plane1 = 2.0e-4f;
    cell.plane2 = 7.5e-4f;
    cell.nramp = 5;
    CellSeries series;
    integrate_cell(cell, series);
    all.push_back(std::move(series));
  }
  return all;
}

void BM_FormatSeries(benchmark::State& state) {
  const std::vector<CellSeries> all = regional_series();
  std::size_t records = 0;
  for (const CellSeries& s : all) records += s.records.size();
  const auto buffer = std::make_unique<char[]>(records * diagnostics_line_length);
  for (auto _ : state) {
    char* out = buffer.get();
    for (const CellSeries& s : all) out = format_series(out, s);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * records * diagnostics_line_length));
}
BENCHMARK(BM_FormatSeries);

}  // namespace
