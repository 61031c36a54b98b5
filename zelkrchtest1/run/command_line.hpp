// The program's command line. A run takes no file or folder name: it runs in
// the working directory, which must be the model folder. It takes three
// options, in any order, each at most once: --modflow6, --no-diagnostics and
// --threads N. Two requests are answered instead of a run, each only alone
// (--help, --version). Anything else is refused with the usage, so that a
// path given by habit never starts a run in the wrong folder unnoticed.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "zelkrchtest1/run/run.hpp"

namespace zelkrchtest1 {

/// Exit status of a command line the program does not accept.
inline constexpr int exit_usage_error = 2;

/// The most threads --threads accepts: far more than any computer the
/// program runs on has CPUs, yet few enough that every one of them can be
/// started.
inline constexpr int most_threads = 1024;

/// The text `--help` prints (it ends with a line feed).
extern const std::string_view usage_text;

/// What a command line asks for.
struct CommandLine {
  enum class Request { run, help, version, refused };
  Request request = Request::run;
  /// The options of a run (observer and open_output stay null).
  RunOptions options;
  /// Why a refused command line is refused (one line, no line end).
  std::string error;
};

/// Reads the arguments (without the program name). No argument is a run
/// with the default options.
CommandLine parse_command_line(std::span<const std::string_view> args);

/// Runs the program with its arguments (without the program name): a run
/// in the working directory (run_program on "."); "--help" or "-h" prints
/// the usage on `out` and "--version" the version line, with exit status 0;
/// a refused command line prints "zelkrchtest1: <why>" and the usage on
/// `err` and returns exit_usage_error without reading or writing any file.
int run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace zelkrchtest1
