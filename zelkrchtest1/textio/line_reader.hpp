// Sequential reading of a text file line by line. Lines may end with LF,
// CR LF or a lone CR; the line end is not part of the line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelkrchtest1::textio {

class LineReader {
 public:
  /// Opens `path` for reading. `opened()` tells whether that worked; a file
  /// that could not be opened reads as an empty file.
  explicit LineReader(const std::filesystem::path& path);
  /// As above with a read buffer of `buffer_size` bytes (at least 1); the
  /// buffer grows when a line is longer. Small sizes exercise the refills.
  LineReader(const std::filesystem::path& path, std::size_t buffer_size);
  /// Reads from text held in memory (tests, fuzzing).
  static LineReader from_text(std::string text);
  ~LineReader();
  LineReader(LineReader&&) noexcept;
  LineReader& operator=(LineReader&&) noexcept;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  [[nodiscard]] bool opened() const noexcept;
  /// The next line, valid until the next call; false at end of file.
  bool next_line(std::string_view& line);
  /// Number of the line last returned by next_line (1-based; 0 before the first).
  [[nodiscard]] std::int64_t line_number() const noexcept;
  void close();

 private:
  LineReader() = default;
  /// Keeps the unread bytes and appends more from the file; false when the
  /// file has no more.
  bool refill();
  /// Position of the first CR or LF in [from, end_), or end_.
  std::size_t find_line_end(std::size_t from) noexcept;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::size_t begin_ = 0, end_ = 0;
  // Position of the next LF at or after the last search start, or end_ when
  // there is none in the buffer; npos when unknown. Lets files with lone CR
  // line ends avoid a rescan for LF on every line.
  std::size_t next_lf_ = std::string::npos;
  bool eof_ = false;
  bool opened_ = false;
  std::int64_t line_number_ = 0;
};

}  // namespace zelkrchtest1::textio
