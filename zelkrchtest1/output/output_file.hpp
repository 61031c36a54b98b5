// Opening, writing and closing the run's output files, with every failure
// turned into a stop that names the file.
//
// A result file is written under a temporary name beside its own
// ("1946P.RCH.partial") and renamed to its name only once it is complete
// and flushed. So a file under a result's name is always whole: a stop, a
// full disk or a run killed halfway leaves at most the temporary file, and
// the first two remove that as well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/model_folder.hpp"
#include "zelkrchtest1/textio/text_writer.hpp"

namespace zelkrchtest1 {

/// The temporary name a result file is written under: its name followed by
/// ".partial", in the same folder (so that the rename stays on one disk).
std::string temporary_name(std::string_view name);

/// One output file of the run under its fixed name (as shown in messages,
/// e.g. "./TEV_test/1946P.RCH").
class OutputFile {
 public:
  /// Opens the file's temporary; a missing folder stops the run with
  /// "File '<name>' does not exist", a folder in the file's place with
  /// "Cannot open file '<name>': Is a directory", any other failure with the
  /// system's reason. Messages name the file, not its temporary. Exit
  /// status 2 in every case.
  OutputFile(const ModelFolder& folder, std::string name);
  /// A file not closed (the run stopped while writing it) is removed
  /// together with what was written of it.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  textio::TextFileWriter& writer() noexcept { return writer_; }
  [[nodiscard]] const std::string& name() const noexcept { return name_; }

  /// Stops the run if a write has failed so far (a full disk, for one).
  /// The part written before the failure is removed on the way out.
  void check();
  /// Flushes and closes the temporary, then gives it the file's name
  /// (replacing a file of that name); stops the run, as check(), if
  /// anything failed.
  void close();

 private:
  [[noreturn]] void stop_write_failure(int error);
  void discard() noexcept;
  std::string name_;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  textio::TextFileWriter writer_;
  bool in_place_ = false;
};

}  // namespace zelkrchtest1
