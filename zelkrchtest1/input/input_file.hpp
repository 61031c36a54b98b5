// One text input file of the run (the control file or a data file), read
// line by line, that knows its name so that every stop it causes says which
// file and which line.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "zelkrchtest1/support/model_folder.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/read_status.hpp"

namespace zelkrchtest1 {

class InputFile {
 public:
  /// Opens `name` (as the control file gives it, relative to the model
  /// folder). A missing file stops the run with "File '<name>' does not
  /// exist"; one that exists but cannot be read with "Cannot open file
  /// '<name>' for reading".
  static InputFile open(const ModelFolder& folder, std::string name);
  /// A file whose contents are given (tests).
  static InputFile from_text(std::string name, std::string text);

  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  textio::LineReader& lines() noexcept { return lines_; }
  /// Number of the line last read (0 before the first).
  [[nodiscard]] long line_number() const noexcept { return lines_.line_number(); }

  /// One "(a)" read into a text of `length` characters: the first `length`
  /// characters of the next line (a shorter line is padded with blanks), with
  /// trailing blanks removed. Stops the run at end of file.
  std::string read_text(int length);

  /// Stops the run for a failed read, at the current line (or the end).
  [[noreturn]] void fail(const textio::ReadStatus& status) const;
  void require(const textio::ReadStatus& status) const {
    if (!status) fail(status);
  }

  /// The current line of this file, worded for the location line.
  [[nodiscard]] std::string place_here() const;

  /// Runs `body`; a stop raised inside it without a place (an index outside
  /// an array, say) gets this file's current line as its place.
  template <class Body>
  decltype(auto) guard(Body&& body) const {
    try {
      return std::forward<Body>(body)();
    } catch (Stop& stop) {
      stop.add_place(place_here());
      throw;
    }
  }

  void close() { lines_.close(); }

 private:
  InputFile(std::string name, textio::LineReader lines)
      : name_(std::move(name)), lines_(std::move(lines)) {}

  std::string name_;
  textio::LineReader lines_;
};

/// Removes trailing blanks.
std::string_view trim_trailing_blanks(std::string_view text) noexcept;

}  // namespace zelkrchtest1
