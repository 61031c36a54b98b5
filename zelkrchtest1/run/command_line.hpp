// The program's command line. The program takes no arguments: it runs in
// the working directory, which must be the model folder. Two requests are
// answered instead of a run (--help, --version); anything else is refused
// with the usage, so that a path given by habit never starts a run in the
// wrong folder unnoticed.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace zelkrchtest1 {

/// Exit status of a command line the program does not accept.
inline constexpr int exit_usage_error = 2;

/// The text `--help` prints (it ends with a line feed).
extern const std::string_view usage_text;

/// Runs the program with its arguments (without the program name): no
/// argument runs it in the working directory (run_program on "."); "--help"
/// or "-h" prints the usage on `out` and "--version" the version line, with
/// exit status 0; anything else prints the usage on `err` and returns
/// exit_usage_error without reading or writing any file.
int run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace zelkrchtest1
