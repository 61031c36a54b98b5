#include "zelkrchtest1/parallel/cell_scheduler.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "zelkrchtest1/output/diagnostics_table.hpp"

namespace zelkrchtest1 {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The most records a series can have: years 0 ... 298.
constexpr std::size_t most_records = static_cast<std::size_t>(zelkrdt_planes) - 1;

}  // namespace

/// Cells computed by helper threads and by the calling thread, and stored by
/// the calling thread in cell order. Cells are taken in order from a shared
/// counter; a cell goes into slot n mod window and is taken only once the
/// store has caught up to within a window of it, so at most `window`
/// computed cells wait in memory however uneven the cells' costs are.
///
/// The calling thread stores the next cell when it is ready and otherwise
/// computes the next cell not yet taken, so it waits only when the first
/// half of the window is taken and the one to store is still in hand
/// elsewhere. On n CPUs there are n - 1 helpers: storing costs about a tenth
/// of computing, and a thread that only stored would leave most of a CPU
/// idle or take turns with the helpers for the CPUs.
class CellScheduler::Pool {
 public:
  Pool(std::span<const CellInput> cells, int threads, bool timed, bool format_records)
      : cells_(cells),
        window_(std::min<std::size_t>(cells.size(), window_per_thread * threads)),
        slots_(std::make_unique<Slot[]>(window_)),
        timed_(timed),
        format_records_(format_records) {
    for (int t = 1; t < threads; ++t) {
      try {
        helpers_.emplace_back([this] { help(); });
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
    for (std::thread& helper : helpers_) helper.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  /// Computes and stores every cell in order. A stop raised while storing
  /// (or a failure met computing the cell) ends the pass there; the
  /// destructor then lets the helpers finish the cell in hand and go.
  void run(CellSink& sink, ScheduleTimes& times) {
    for (std::size_t n = 0; n < cells_.size(); ++n) {
      Slot& slot = slots_[n % window_];
      for (;;) {
        std::size_t m = 0;
        {
          std::unique_lock lock(mutex_);
          if (slot.ready) break;
          // Computing one more keeps half a window free for the helpers,
          // so that they do not run out of room while this thread computes.
          if (next_ < cells_.size() && next_ < stored_ + window_ / 2 + 1) {
            m = next_++;
          } else {
            wait_for(n, lock, times);
            break;
          }
        }
        compute(m);
        ++times.cells_computed_by_store;
        const std::lock_guard lock(mutex_);
        slots_[m % window_].ready = true;
      }
      if (slot.failure) std::rethrow_exception(slot.failure);
      const std::string_view lines(slot.lines.get(), slot.length);
      times.formatting_seconds += slot.formatting_seconds;
      sink.store(cells_[n], slot.series, format_records_ ? &lines : nullptr);
      bool room_awaited = false;
      {
        const std::lock_guard lock(mutex_);
        slot.ready = false;
        ++stored_;
        room_awaited = helpers_waiting_ > 0;
      }
      if (room_awaited) slot_free_.notify_all();
    }
    const std::lock_guard lock(mutex_);
    times.helper_waiting_seconds = helper_waiting_seconds_;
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

  /// Waits, holding `lock`, until cell n is ready: woken once for a batch of
  /// cells rather than for every cell, for the last of the next few unless
  /// that one is done already.
  void wait_for(std::size_t n, std::unique_lock<std::mutex>& lock, ScheduleTimes& times) {
    const Clock::time_point start = timed_ ? Clock::now() : Clock::time_point{};
    Slot& slot = slots_[n % window_];
    const std::size_t last = std::min(n + store_batch, cells_.size()) - 1;
    awaited_ = slots_[last % window_].ready ? n : last;
    while (!slot.ready) {
      slot_ready_.wait(lock);
      awaited_ = n;
    }
    awaited_ = nothing_awaited;
    if (timed_) times.store_waiting_seconds += seconds_since(start);
  }

  /// Integrates cell n and formats its records into its slot; a failure is
  /// kept in the slot for the store.
  void compute(std::size_t n) {
    Slot& slot = slots_[n % window_];
    try {
      integrate_cell(cells_[n], slot.series);
      if (!format_records_) return;
      const Clock::time_point start = timed_ ? Clock::now() : Clock::time_point{};
      if (!slot.lines)
        slot.lines = std::make_unique<char[]>(most_records * diagnostics_line_length);
      slot.length =
          static_cast<std::size_t>(format_series(slot.lines.get(), slot.series) - slot.lines.get());
      slot.formatting_seconds = timed_ ? seconds_since(start) : 0.0;
    } catch (...) {
      slot.failure = std::current_exception();
    }
  }

  void help() {
    for (;;) {
      std::size_t n = 0;
      {
        std::unique_lock lock(mutex_);
        if (cancelled_ || next_ == cells_.size()) return;
        n = next_++;
        if (n >= stored_ + window_) {
          const Clock::time_point start = timed_ ? Clock::now() : Clock::time_point{};
          ++helpers_waiting_;
          slot_free_.wait(lock, [&] { return cancelled_ || n < stored_ + window_; });
          --helpers_waiting_;
          if (timed_) helper_waiting_seconds_ += seconds_since(start);
        }
        if (cancelled_) return;
      }
      compute(n);
      // The store is woken only for the cell it waits for.
      bool awaited = false;
      {
        const std::lock_guard lock(mutex_);
        slots_[n % window_].ready = true;
        awaited = n == awaited_;
      }
      if (awaited) slot_ready_.notify_one();
    }
  }

  std::span<const CellInput> cells_;
  std::size_t window_;
  std::unique_ptr<Slot[]> slots_;
  bool timed_;
  bool format_records_;
  std::mutex mutex_;
  std::condition_variable slot_ready_;     // the store waits for its next cell
  std::condition_variable slot_free_;      // helpers wait for room in the window
  std::size_t next_ = 0;                   // next cell to compute
  std::size_t stored_ = 0;                 // cells stored so far
  std::size_t awaited_ = nothing_awaited;  // the cell the store waits for
  int helpers_waiting_ = 0;                // helpers waiting for room
  double helper_waiting_seconds_ = 0.0;
  bool cancelled_ = false;
  std::vector<std::thread> helpers_;
};

CellScheduler::CellScheduler(std::span<const CellInput> cells, int threads, bool timed,
                             bool format_records)
    : cells_(cells) {
  // The cells read nothing that the pass writes, so on several threads their
  // integrals can begin at once.
  if (threads > 1 && cells.size() > 1)
    pool_ = std::make_unique<Pool>(cells, threads, timed, format_records);
}

CellScheduler::~CellScheduler() = default;

void CellScheduler::run(CellSink& sink) {
  if (pool_) {
    pool_->run(sink, times_);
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
