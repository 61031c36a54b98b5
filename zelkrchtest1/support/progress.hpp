// A self-updating progress line for long passes, shown only on a terminal.
//
// On a terminal the line is redrawn in place (carriage return, no line
// feed) with the cells done, the percentage, the elapsed and the remaining
// time, at most a few times a second, and blanked out when the pass ends or
// is left by a stop. When the stream is not a terminal (a log file, a pipe,
// a test) nothing at all is written, so that logs and scripts see only the
// console lines of the user guide's section 7.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace zelkrchtest1 {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  /// Redraws are at least this far apart (the first and the clearing are
  /// not held back).
  static constexpr std::chrono::milliseconds default_interval{250};

  /// Starts the line for `total` units of work named `what` ("delayed
  /// recharge") on the file descriptor `fd` (standard error by default),
  /// when that is a terminal; draws it at once.
  ProgressLine(std::string_view what, std::int64_t total, int fd = 2,
               Clock::duration interval = default_interval);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// Whether the line is shown (the descriptor is a terminal).
  [[nodiscard]] bool shown() const noexcept { return shown_; }

  /// Counts `units` more done; redraws when the interval has passed. Safe
  /// to call from several threads.
  void advance(std::int64_t units = 1) noexcept;

  /// Blanks the line out; later calls do nothing.
  void finish() noexcept;

  /// The text of the line for `done` of `total` after `elapsed`, without
  /// the carriage return: "delayed recharge  12/480 cells    2.5%  0:03
  /// elapsed  1:57 left".
  [[nodiscard]] static std::string text(std::string_view what, std::int64_t done,
                                        std::int64_t total, Clock::duration elapsed);

 private:
  void draw(Clock::time_point now);  // with mutex_ held
  void put(std::string_view bytes) const noexcept;

  const std::string what_;
  const std::int64_t total_;
  const int fd_;
  const Clock::duration interval_;
  const bool shown_;
  const Clock::time_point start_;
  // Guarded by mutex_:
  Clock::time_point next_draw_;
  std::int64_t done_ = 0;
  std::size_t drawn_width_ = 0;  // characters on the terminal line now
  bool finished_ = false;
  std::mutex mutex_;
};

}  // namespace zelkrchtest1
