// The cell scheduler: whatever the number of threads, every cell reaches the
// sink once, in cell order, on the calling thread, with the series and the
// diagnostics text that computing the cells one after the other gives; a
// stop in the sink ends the run at that cell.
#include "zelkrchtest1/parallel/cell_scheduler.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "zelkrchtest1/output/diagnostics_table.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

/// Cells of very uneven cost: shallow cells whose series end after a few
/// years, and now and then a deep one that runs past a hundred years.
std::vector<CellInput> uneven_cells(int count) {
  std::vector<CellInput> cells;
  for (int n = 0; n < count; ++n) {
    CellInput cell;
    cell.node = n + 1;
    cell.row = n / 10 + 1;
    cell.col = n % 10 + 1;
    cell.kernel.pi = 3.1415927f;
    cell.kernel.vlct = 10.0f;
    cell.kernel.dfst = 0.01f;
    cell.kernel.depth = n % 37 == 5 ? 900.0f : 0.5f * static_cast<float>(n % 23);
    cell.plane1 = 1.0e-3f;
    cell.plane2 = 1.0e-3f * static_cast<float>(1 + n % 3);
    cell.nramp = 3;
    cells.push_back(cell);
  }
  return cells;
}

/// What a sink was given for one cell.
struct Stored {
  std::int32_t node = 0;
  float drch = 0.0f;
  std::size_t years = 0;
  std::string text;  // the diagnostics lines
  bool on_caller = false;

  bool operator==(const Stored&) const = default;
};

class RecordingSink : public CellSink {
 public:
  /// Stops the run when cell `stop_at` (a node number) is stored; 0: never.
  /// Every `slow_every`-th cell takes a millisecond, so that the store falls
  /// behind the computing threads now and then.
  explicit RecordingSink(std::int32_t stop_at = 0, int slow_every = 0)
      : stop_at_(stop_at), slow_every_(slow_every) {}

  void store(const CellInput& cell, const CellSeries& series,
             const std::string_view* lines) override {
    Stored s;
    s.node = cell.node;
    s.drch = series.drch;
    s.years = series.records.size();
    if (lines != nullptr) {
      s.text = std::string(*lines);
    } else {
      s.text.resize(series.records.size() * diagnostics_line_length);
      s.text.resize(static_cast<std::size_t>(format_series(s.text.data(), series) - s.text.data()));
    }
    s.on_caller = std::this_thread::get_id() == caller_;
    stored.push_back(std::move(s));
    if (slow_every_ > 0 && cell.node % slow_every_ == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (cell.node == stop_at_) throw Stop("stopped at node " + std::to_string(cell.node), 2);
  }

  std::vector<Stored> stored;

 private:
  std::thread::id caller_ = std::this_thread::get_id();
  std::int32_t stop_at_;
  int slow_every_;
};

/// The cells computed one after the other, without the scheduler.
std::vector<Stored> one_after_the_other(const std::vector<CellInput>& cells) {
  std::vector<Stored> expected;
  CellSeries series;
  for (const CellInput& cell : cells) {
    integrate_cell(cell, series);
    Stored s{cell.node, series.drch, series.records.size(), {}, true};
    s.text.resize(series.records.size() * diagnostics_line_length);
    s.text.resize(static_cast<std::size_t>(format_series(s.text.data(), series) - s.text.data()));
    expected.push_back(std::move(s));
  }
  return expected;
}

TEST(CellScheduler, EveryCellReachesTheSinkOnceInOrderWithTheSameSeries) {
  // More cells than the window of any thread count below holds, so that the
  // slots are reused many times.
  const std::vector<CellInput> cells = uneven_cells(700);
  const std::vector<Stored> expected = one_after_the_other(cells);
  ASSERT_GT(expected[5].years, 50u);  // a deep cell
  ASSERT_LT(expected[1].years, 20u);  // a shallow one
  for (const int threads : {1, 2, 3, 8}) {
    for (const int slow_every : {0, 97}) {
      RecordingSink sink(0, slow_every);
      CellScheduler scheduler(cells, threads, true);
      scheduler.run(sink);
      ASSERT_EQ(sink.stored.size(), expected.size()) << threads << " threads";
      for (std::size_t n = 0; n < expected.size(); ++n)
        ASSERT_EQ(sink.stored[n], expected[n]) << "cell " << n << ", " << threads << " threads";
      if (threads == 1) {
        EXPECT_EQ(scheduler.times().cells_computed_by_store, 0);
      }
    }
  }
}

TEST(CellScheduler, StopInTheSinkEndsTheRunAtThatCell) {
  const std::vector<CellInput> cells = uneven_cells(300);
  for (const int threads : {1, 2, 4}) {
    for (const std::int32_t stop_at : {1, 6, 150, 300}) {
      RecordingSink sink(stop_at);
      {
        CellScheduler scheduler(cells, threads, false);
        EXPECT_THROW(scheduler.run(sink), Stop) << threads << " threads, stop at " << stop_at;
      }  // the helpers finish the cells in hand and go
      ASSERT_EQ(sink.stored.size(), static_cast<std::size_t>(stop_at)) << threads << " threads";
      for (std::size_t n = 0; n < sink.stored.size(); ++n)
        EXPECT_EQ(sink.stored[n].node, static_cast<std::int32_t>(n + 1));
    }
  }
}

TEST(CellScheduler, NoCellsAndOneCell) {
  const std::vector<CellInput> one = uneven_cells(1);
  for (const int threads : {1, 2}) {
    RecordingSink none;
    CellScheduler empty({}, threads, false);
    empty.run(none);
    EXPECT_TRUE(none.stored.empty());

    RecordingSink sink;
    CellScheduler scheduler(one, threads, false);
    scheduler.run(sink);
    EXPECT_EQ(sink.stored, one_after_the_other(one));
  }
}

}  // namespace
}  // namespace zelkrchtest1
