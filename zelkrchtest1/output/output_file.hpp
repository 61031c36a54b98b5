// Opening, writing and closing the run's output files, with every failure
// turned into a stop that names the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/model_folder.hpp"
#include "zelkrchtest1/textio/text_writer.hpp"

namespace zelkrchtest1 {

/// One output file of the run under its fixed name (as shown in messages,
/// e.g. "./TEV_test/1946P.RCH"). Created when absent, replaced when present.
class OutputFile {
 public:
  /// Opens the file; a missing folder stops the run with
  /// "File '<name>' does not exist", any other failure with the system's
  /// reason. Exit status 2 in both cases.
  OutputFile(const ModelFolder& folder, std::string name);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  textio::TextFileWriter& writer() noexcept { return writer_; }
  [[nodiscard]] const std::string& name() const noexcept { return name_; }

  /// Stops the run if a write has failed so far (a full disk, for one).
  /// The file is then left empty, so that the part written before the
  /// failure cannot pass for a complete file.
  void check();
  /// Flushes and closes; stops the run, as check(), if anything failed.
  void close();

 private:
  [[noreturn]] void stop_write_failure();
  std::string name_;
  std::filesystem::path path_;
  textio::TextFileWriter writer_;
};

}  // namespace zelkrchtest1
