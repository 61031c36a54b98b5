// Buffered writing of a text file whose lines end with CR LF. Every write and
// the close are checked; a failure is reported, never silently dropped.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelkrchtest1::textio {

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();  // closes without reporting; call close() to check
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  /// Creates or replaces the file. Returns false when it cannot be opened.
  bool open(const std::filesystem::path& path);
  /// Writes to a stream opened in binary mode (null: it could not be
  /// opened), which close() closes.
  bool open(std::FILE* stream);
  /// Space for `n` more characters of the current line; call commit(n') after
  /// writing n' <= n characters there. Lets hot loops format in place.
  char* reserve(std::size_t n);
  void commit(std::size_t n) noexcept { used_ += n; }
  void append(std::string_view text);
  /// Ends the current line with CR LF.
  void end_line();
  void write_line(std::string_view text) {
    append(text);
    end_line();
  }
  /// False once any write has failed.
  [[nodiscard]] bool good() const noexcept { return good_; }
  /// Flushes and closes; false if anything failed since open().
  bool close();

 private:
  void flush_buffer();
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::size_t used_ = 0;
  bool good_ = true;
};

}  // namespace zelkrchtest1::textio
