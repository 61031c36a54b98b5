// The control file "rchcontrol.txt": read once from top to bottom, one entry
// at a time, each entry starting on a new line.
#pragma once

#include <cstdint>
#include <exception>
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
  static ControlFile open(const ModelFolder& folder);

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

  /// Stops the run unless `value`, read from control entry `entry` (`name`),
  /// is a positive finite number: the kernel divides by vlct, and takes the
  /// square root of and divides by a multiple of dfst.
  static void require_positive_finite(float value, std::string_view name, int entry);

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

/// Control entries 8 to 16: the names of the return-flow, delayed storage
/// release, irrigation fraction, land-surface and active-cells files, enhf,
/// nramp, vlct and dfst. They are read together, as the precipitation file
/// is opened, so that the files they name can be read ahead; reading stops
/// at the first entry that fails, and its stop is raised at the step of
/// that entry (require), where a run reading one entry at a time would meet
/// it.
class LaterEntries {
 public:
  static constexpr int first = 8;

  explicit LaterEntries(ControlFile& control);

  /// True when `entry` was read.
  [[nodiscard]] bool has(int entry) const noexcept { return entry < first + read_; }
  /// At the step that reads `entry`: raises the stop of reading it, if any.
  void require(int entry) const {
    if (!has(entry)) std::rethrow_exception(failure_);
  }

  std::string return_flow, release, fraction, land_surface, active;
  float enhf = 0.0f;
  std::int32_t nramp = 0;
  float vlct = 0.0f;
  float dfst = 0.0f;

 private:
  int read_ = 0;
  std::exception_ptr failure_;
};

}  // namespace zelkrchtest1
