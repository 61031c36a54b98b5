#include "zelkrchtest1/output/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

OutputFile::OutputFile(const ModelFolder& folder, std::string name)
    : name_(std::move(name)), path_(folder.path_of(name_)) {
  errno = 0;
  if (!(folder.open_output != nullptr ? writer_.open(folder.open_output(path_))
                                      : writer_.open(path_))) {
    const int error = errno;
    std::string message;
    // A folder in the file's place, or a file in its folder's place: Linux
    // says so, Windows reports "Permission denied" and "No such file". The
    // Linux words are used on both, so that the message is the same.
    std::error_code ignored;
    const std::string_view reason =
        std::filesystem::is_directory(path_, ignored) ? "Is a directory"
        : std::filesystem::exists(path_.parent_path(), ignored) &&
                !std::filesystem::is_directory(path_.parent_path(), ignored)
            ? "Not a directory"
            : "";
    if (!reason.empty()) {
      message = "Cannot open file '" + name_ + "': " + std::string(reason);
    } else if (error == ENOENT || error == 0) {
      message = "File '" + name_ + "' does not exist";
    } else {
      message = "Cannot open file '" + name_ + "': " + std::strerror(error);
    }
    Stop stop(std::move(message), exit_input_error);
    stop.add_place(place_opening(name_));
    throw stop;
  }
}

void OutputFile::stop_write_failure() {
  const int error = errno;
  // What reached the disk before the failure ends at an arbitrary byte,
  // which may be a line end: it could pass for a complete, shorter file.
  // An empty file cannot. (A device such as /dev/full is left alone.)
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path_, ignored))
    std::filesystem::resize_file(path_, 0, ignored);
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
  if (!writer_.good()) stop_write_failure();
}

void OutputFile::close() {
  errno = 0;
  if (!writer_.close()) stop_write_failure();
}

}  // namespace zelkrchtest1
