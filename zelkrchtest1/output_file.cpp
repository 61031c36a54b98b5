#include "zelkrchtest1/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "zelkrchtest1/stop.hpp"

namespace zelkrchtest1 {

OutputFile::OutputFile(const RunState& state, std::string name)
    : name_(std::move(name)), path_(state.path_of(name_)) {
  errno = 0;
  if (!(state.open_output != nullptr ? writer_.open(state.open_output(path_))
                                     : writer_.open(path_))) {
    const int error = errno;
    std::string message;
    if (error == ENOENT || error == 0) {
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
