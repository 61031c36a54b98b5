// The control file "rchcontrol.txt": read once from top to bottom, one entry
// at a time, each entry starting on a new line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelkrchtest1/input/input_file.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace zelkrchtest1 {

class ControlFile {
 public:
  static constexpr std::string_view file_name = "rchcontrol.txt";
  /// Length of the run's file-name variable: a name entry is the first 40
  /// characters of its line.
  static constexpr int name_length = 40;

  explicit ControlFile(InputFile file) : file_(std::move(file)) {}
  /// Opens "rchcontrol.txt" in the model folder.
  static ControlFile open(const RunState& state);

  /// One numeric entry: a free-format read of the targets, in order. Values
  /// continue on the following lines when a line holds too few; the rest of
  /// the last line used is ignored. A null value leaves its target unchanged.
  /// `entry` names the entry for the location line of a stop.
  template <class... Targets>
  void read(std::string_view entry, Targets&... targets) {
    in_entry(entry, [&] {
      textio::ListRead list(file_.lines());
      (file_.require(list.read(targets)), ...);
    });
  }

  /// One name entry: the first 40 characters of the next line, trailing
  /// blanks removed.
  std::string read_name(std::string_view entry);

  /// Stops the run at the entry just read when `value` is infinite or not a
  /// number ("<what> is infinite"): a coefficient or factor that would carry
  /// Infinity or NaN into the result files.
  void require_finite(std::string_view entry, std::string_view what, float value);

  void close() { file_.close(); }

 private:
  template <class Body>
  void in_entry(std::string_view entry, Body&& body) {
    try {
      body();
    } catch (Stop& stop) {
      stop.extend_place(", control entry ");
      stop.extend_place(entry);
      throw;
    }
  }

  InputFile file_;
};

}  // namespace zelkrchtest1
