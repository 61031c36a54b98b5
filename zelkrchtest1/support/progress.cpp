/*
 * Draws a one-line progress display that rewrites itself on a terminal and is wiped at the end.
 * Whether to show it is decided once, at construction; if not, the calls return before locking.
 * One mutex guards the count, the drawn width and the finished flag, so several threads may
 * advance the same line. Redraws are spaced by an interval, and nothing more is drawn after
 * finishing.
 */
#include "zelkrchtest1/support/progress.hpp"

#include <algorithm>
#include <charconv>

#include "zelkrchtest1/support/platform.hpp"

namespace zelkrchtest1 {

namespace {

void append_integer(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

/// m:ss, or h:mm:ss from an hour on.
void append_duration(std::string& out, std::chrono::seconds duration) {
  const std::int64_t total = duration.count();
  // 3725 seconds splits into 1, 2 and 5 and prints as 1:02:05; 125 seconds prints as 2:05, its
  // minutes unpadded.
  const std::int64_t hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  if (hours > 0) {
    append_integer(out, hours);
    out += ':';
    if (minutes < 10) out += '0';
  }
  append_integer(out, minutes);
  out += ':';
  if (seconds < 10) out += '0';
  append_integer(out, seconds);
}

}  // namespace

ProgressLine::ProgressLine(std::string_view what, std::int64_t total, int fd,
                           Clock::duration interval)
    : what_(what),
      total_(total),
      fd_(fd),
      interval_(interval),
      shown_(platform::is_terminal(fd)),
      start_(Clock::now()),
      next_draw_(start_) {
  if (!shown_) return;
  const std::lock_guard lock(mutex_);
  // Draws at once, so the line is there before the first unit is done, and sets the next draw
  // time.
  draw(start_);
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::advance(std::int64_t units) noexcept {
  if (!shown_) return;
  const std::lock_guard lock(mutex_);
  if (finished_) return;
  done_ += units;
  const Clock::time_point now = Clock::now();
  // Units that arrive before the next draw time are only counted; a later draw includes them.
  if (now >= next_draw_) draw(now);
}

void ProgressLine::finish() noexcept {
  if (!shown_) return;
  const std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  // Returns to column 0, overwrites the widest line drawn with spaces and returns again, so later
  // output starts on an empty row.
  std::string blank = "\r";
  blank.append(drawn_width_, ' ');
  blank += '\r';
  put(blank);
}

std::string ProgressLine::text(std::string_view what, std::int64_t done, std::int64_t total,
                               Clock::duration elapsed) {
  std::string line(what);
  line += "  ";
  append_integer(line, done);
  line += '/';
  append_integer(line, total);
  line += " cells  ";
  // Percentage with one decimal, right-aligned in 5 so the line keeps still.
  const double percent =
      total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0;
  char buffer[32];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1);
  // 100.0 fills the five places; 7.5 gets two spaces before it.
  line.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, 5 - (r.ptr - buffer))), ' ');
  line.append(buffer, r.ptr);
  line += "%  ";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  append_duration(line, seconds);
  line += " elapsed";
  // With nothing done there is no pace to go by, and with all done nothing is left. 25 of 100
  // cells in 10 seconds leave 10 * 75 / 25 = 30 seconds.
  if (done > 0 && done < total) {
    // The cells done so far set the pace for the rest.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::duration<double>(elapsed) *
        (static_cast<double>(total - done) / static_cast<double>(done)));
    line += "  ";
    append_duration(line, left);
    line += " left";
  }
  return line;
}

// The caller must hold the mutex, as drawn_width_ and next_draw_ change here.
void ProgressLine::draw(Clock::time_point now) {
  const std::string line = text(what_, done_, total_, now - start_);
  std::string out = "\r" + line;
  // Blank out the rest of a longer line drawn before.
  if (line.size() < drawn_width_) out.append(drawn_width_ - line.size(), ' ');
  drawn_width_ = std::max(drawn_width_, line.size());
  put(out);
  next_draw_ = now + interval_;
}

void ProgressLine::put(std::string_view bytes) const noexcept { platform::write_raw(fd_, bytes); }

}  // namespace zelkrchtest1
