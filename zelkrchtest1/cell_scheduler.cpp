#include "zelkrchtest1/cell_scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zelkrchtest1 {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The most records a series can have: years 0 ... 298.
constexpr std::size_t most_records = static_cast<std::size_t>(zelkrdt_planes) - 1;

}  // namespace

/// Cells computed by worker threads and stored by the calling thread in
/// cell order. Workers take cells in order from a shared counter; a cell
/// goes into slot n mod window and is taken only once the store has caught
/// up to within a window of it, so at most `window` computed cells wait in
/// memory however uneven the cells' costs are.
class CellScheduler::Pool {
 public:
  Pool(std::span<const CellInput> cells, int threads, bool timed)
      : cells_(cells),
        window_(std::min<std::size_t>(cells.size(), window_per_thread * threads)),
        slots_(std::make_unique<Slot[]>(window_)),
        timed_(timed) {
    for (int t = 0; t < threads; ++t) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // run with the threads there are
      }
    }
  }
  ~Pool() {
    {
      const std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    slot_free_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  [[nodiscard]] bool started() const noexcept { return !workers_.empty(); }

  /// Stores every cell in order. A stop raised while storing (or a failure
  /// of the worker that computed the cell) ends the pass there; the
  /// destructor then lets the workers finish the cell in hand and go.
  void store_all(CellSink& sink, ScheduleTimes& times) {
    for (std::size_t n = 0; n < cells_.size(); ++n) {
      Slot& slot = slots_[n % window_];
      {
        std::unique_lock lock(mutex_);
        if (!slot.ready) {
          // Woken once for a batch of cells rather than for every cell: for
          // the last of the next few, unless that one is done already.
          const std::size_t last = std::min(n + store_batch, cells_.size()) - 1;
          awaited_ = slots_[last % window_].ready ? n : last;
          while (!slot.ready) {
            slot_ready_.wait(lock);
            awaited_ = n;
          }
          awaited_ = nothing_awaited;
        }
      }
      if (slot.failure) std::rethrow_exception(slot.failure);
      const std::string_view lines(slot.lines.get(), slot.length);
      times.formatting_seconds += slot.formatting_seconds;
      sink.store(cells_[n], slot.series, &lines);
      bool room_awaited = false;
      {
        const std::lock_guard lock(mutex_);
        slot.ready = false;
        ++stored_;
        room_awaited = workers_waiting_ > 0;
      }
      if (room_awaited) slot_free_.notify_all();
    }
  }

 private:
  static constexpr std::size_t window_per_thread = 32;
  static constexpr std::size_t nothing_awaited = static_cast<std::size_t>(-1);
  // Cells stored per wake-up of the store (well below the window).
  static constexpr std::size_t store_batch = 8;

  struct Slot {
    CellSeries series;
    std::unique_ptr<char[]> lines;  // the formatted records
    std::size_t length = 0;
    double formatting_seconds = 0.0;
    std::exception_ptr failure;
    bool ready = false;  // guarded by mutex_
  };

  void work() {
    for (;;) {
      std::size_t n = 0;
      {
        std::unique_lock lock(mutex_);
        if (cancelled_ || next_ == cells_.size()) return;
        n = next_++;
        if (n >= stored_ + window_) {
          ++workers_waiting_;
          slot_free_.wait(lock, [&] { return cancelled_ || n < stored_ + window_; });
          --workers_waiting_;
        }
        if (cancelled_) return;
      }
      Slot& slot = slots_[n % window_];
      try {
        integrate_cell(cells_[n], slot.series);
        const Clock::time_point start = timed_ ? Clock::now() : Clock::time_point{};
        if (!slot.lines) {
          slot.lines = std::make_unique<char[]>(most_records * diagnostics_line_length);
        }
        slot.length = static_cast<std::size_t>(format_series(slot.lines.get(), slot.series) -
                                               slot.lines.get());
        slot.formatting_seconds = timed_ ? seconds_since(start) : 0.0;
      } catch (...) {
        slot.failure = std::current_exception();
      }
      // The store is woken only for the cell it waits for.
      bool awaited = false;
      {
        const std::lock_guard lock(mutex_);
        slot.ready = true;
        awaited = n == awaited_;
      }
      if (awaited) slot_ready_.notify_one();
    }
  }

  std::span<const CellInput> cells_;
  std::size_t window_;
  std::unique_ptr<Slot[]> slots_;
  bool timed_;
  std::mutex mutex_;
  std::condition_variable slot_ready_;     // the store waits for its next cell
  std::condition_variable slot_free_;      // workers wait for room in the window
  std::size_t next_ = 0;                   // next cell to compute
  std::size_t stored_ = 0;                 // cells stored so far
  std::size_t awaited_ = nothing_awaited;  // the cell the store waits for
  int workers_waiting_ = 0;                // workers waiting for room
  bool cancelled_ = false;
  std::vector<std::thread> workers_;
};

CellScheduler::CellScheduler(std::span<const CellInput> cells, int threads, bool timed)
    : cells_(cells) {
  // The cells read nothing that the pass writes, so on several threads their
  // integrals can begin at once.
  if (threads > 1 && cells.size() > 1) pool_ = std::make_unique<Pool>(cells, threads, timed);
}

CellScheduler::~CellScheduler() = default;

void CellScheduler::run(CellSink& sink) {
  if (pool_ && pool_->started()) {
    pool_->store_all(sink, times_);
    return;
  }
  CellSeries series;
  for (const CellInput& cell : cells_) {
    integrate_cell(cell, series);
    sink.store(cell, series, nullptr);
  }
}

const ScheduleTimes& CellScheduler::times() const noexcept { return times_; }

}  // namespace zelkrchtest1
