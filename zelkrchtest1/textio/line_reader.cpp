// Buffered line reading: the file is read in large blocks with stdio's own
// buffering switched off, and line ends are found with memchr, so that files
// of several hundred megabytes read at memory speed.
#include "zelkrchtest1/textio/line_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "zelkrchtest1/support/platform.hpp"

namespace zelkrchtest1::textio {

namespace {
// Splits a byte source into lines through one buffer, in which [begin_, end_) holds the unread
// bytes. next_line asks find_line_end where the line stops and calls refill when the buffered
// bytes do not settle it. Text given to from_text takes the same path with eof_ already set, so
// refill returns without reading. Returned lines are views into the buffer, whose bytes a later
// refill may move or reallocate.
constexpr std::size_t default_buffer_size = std::size_t{1} << 20;
}  // namespace

LineReader::LineReader(const std::filesystem::path& path) : LineReader(path, default_buffer_size) {}

LineReader::LineReader(const std::filesystem::path& path, std::size_t buffer_size) {
  file_ = platform::open_file(path, "rb");
  opened_ = file_ != nullptr;
  if (file_ == nullptr) {
    eof_ = true;
    return;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);
  // At least one byte, because refill grows the buffer by doubling and 0 would stay 0.
  buffer_.resize(std::max<std::size_t>(buffer_size, 1));
}

LineReader LineReader::from_text(std::string text) {
  LineReader reader;
  reader.buffer_ = std::move(text);
  reader.end_ = reader.buffer_.size();
  reader.eof_ = true;
  reader.opened_ = true;
  return reader;
}

LineReader::~LineReader() { close(); }

// The source is left as a closed, empty reader, so its destructor does not close the file a second
// time.
LineReader::LineReader(LineReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      buffer_(std::move(other.buffer_)),
      begin_(std::exchange(other.begin_, 0)),
      end_(std::exchange(other.end_, 0)),
      next_lf_(std::exchange(other.next_lf_, std::string::npos)),
      eof_(std::exchange(other.eof_, true)),
      opened_(std::exchange(other.opened_, false)),
      line_number_(std::exchange(other.line_number_, 0)) {}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    buffer_ = std::move(other.buffer_);
    begin_ = std::exchange(other.begin_, 0);
    end_ = std::exchange(other.end_, 0);
    next_lf_ = std::exchange(other.next_lf_, std::string::npos);
    eof_ = std::exchange(other.eof_, true);
    opened_ = std::exchange(other.opened_, false);
    line_number_ = std::exchange(other.line_number_, 0);
  }
  return *this;
}

bool LineReader::opened() const noexcept { return opened_; }

std::int64_t LineReader::line_number() const noexcept { return line_number_; }

// Unread text is dropped too, so next_line returns false afterwards; opened_ and line_number_ keep
// their values.
void LineReader::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  eof_ = true;
  begin_ = end_ = 0;
  next_lf_ = std::string::npos;
}

bool LineReader::refill() {
  if (eof_ || file_ == nullptr) {
    eof_ = true;
    return false;
  }
  // Moving the unread bytes to the front first means the buffer doubles only when one unfinished
  // line fills all of it. With begin_ = 6 and end_ = 8, two bytes move and end_ becomes 2.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line longer than the buffer
  // The move shifts positions and the new bytes may hold an LF, so the remembered one no longer
  // counts.
  next_lf_ = std::string::npos;
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  if (got == 0) {  // end of file, or a read error, which ends the file too
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

std::size_t LineReader::find_line_end(std::size_t from) noexcept {
  const char* base = buffer_.data();
  if (next_lf_ == std::string::npos || next_lf_ < from) {
    const void* lf = std::memchr(base + from, '\n', end_ - from);
    next_lf_ = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : end_;
  }
  // Looking for a CR only before the LF yields whichever comes first. For "a\rb\n" from 0,
  // next_lf_ is 3 and the result 1; the next call, from 2, reuses the 3.
  const void* cr = std::memchr(base + from, '\r', next_lf_ - from);
  return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : next_lf_;
}

bool LineReader::next_line(std::string_view& line) {
  for (;;) {
    const std::size_t stop = find_line_end(begin_);
    if (stop < end_) {
      const char* base = buffer_.data();
      // A CR as the last byte read so far may be the first half of CR LF.
      if (base[stop] == '\r' && stop + 1 == end_ && !eof_) {
        // The result can be ignored: on failure eof_ is set, and the next pass accepts the CR as a
        // complete line end.
        refill();
        continue;
      }
      line = std::string_view(base + begin_, stop - begin_);
      std::size_t next = stop + 1;
      if (base[stop] == '\r' && next < end_ && base[next] == '\n') ++next;
      begin_ = next;
      ++line_number_;
      return true;
    }
    if (eof_ || !refill()) {
      // Nothing left means the text was empty or ended with a line end, so no extra blank line is
      // reported.
      if (begin_ == end_) return false;
      // Last line without a line end.
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ++line_number_;
      return true;
    }
  }
}

}  // namespace zelkrchtest1::textio
