#include "zelkrchtest1/output/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/platform.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

std::string temporary_name(std::string_view name) {
  std::string temporary(name);
  temporary += ".partial";
  return temporary;
}

namespace {

[[noreturn]] void stop_opening(const std::string& name, std::string message) {
  Stop stop(std::move(message), exit_input_error);
  stop.add_place(place_opening(name));
  throw stop;
}

}  // namespace

OutputFile::OutputFile(const ModelFolder& folder, std::string name)
    : name_(std::move(name)),
      path_(folder.path_of(name_)),
      temporary_(folder.path_of(temporary_name(name_))) {
  // A folder under the file's name would only show when the finished file
  // is renamed; it is reported before anything is written, as the open of
  // the file itself would.
  std::error_code ignored;
  if (std::filesystem::is_directory(path_, ignored))
    stop_opening(name_, "Cannot open file '" + name_ + "': Is a directory");
  errno = 0;
  if (folder.open_output != nullptr ? writer_.open(folder.open_output(temporary_))
                                    : writer_.open(temporary_))
    return;
  const int error = errno;
  // A folder in the file's place, or a file in its folder's place: Linux
  // says so, Windows reports "Permission denied" and "No such file". The
  // Linux words are used on both, so that the message is the same.
  if (std::filesystem::is_directory(temporary_, ignored)) {
    const std::string temporary = temporary_name(name_);
    stop_opening(temporary, "Cannot open file '" + temporary + "': Is a directory");
  }
  const std::filesystem::path folder_of_file = path_.parent_path();
  if (std::filesystem::exists(folder_of_file, ignored) &&
      !std::filesystem::is_directory(folder_of_file, ignored))
    stop_opening(name_, "Cannot open file '" + name_ + "': Not a directory");
  if (error == ENOENT || error == 0) stop_opening(name_, "File '" + name_ + "' does not exist");
  stop_opening(name_, "Cannot open file '" + name_ + "': " + std::strerror(error));
}

OutputFile::~OutputFile() {
  if (!in_place_) discard();
}

void OutputFile::discard() noexcept {
  // What reached the disk before a failure ends at an arbitrary byte, which
  // may be a line end: it could pass for a complete, shorter file. It goes.
  (void)writer_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void OutputFile::stop_write_failure(int error) {
  std::string message = "Cannot write file '" + name_ + "'";
  if (error != 0) {
    message += ": ";
    message += std::strerror(error);
  }
  Stop stop(std::move(message), exit_input_error);
  stop.add_place("writing file '" + name_ + "'");
  throw stop;
}

void OutputFile::check() {
  if (!writer_.good()) stop_write_failure(errno);
}

void OutputFile::close() {
  errno = 0;
  if (!writer_.close()) stop_write_failure(errno);
  const int error = platform::replace_file(temporary_, path_);
  if (error != 0) stop_write_failure(error);
  in_place_ = true;
}

}  // namespace zelkrchtest1
