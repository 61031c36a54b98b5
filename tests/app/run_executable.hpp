// Starting a program as a user does, through the system's command shell (sh
// on Linux, cmd on Windows), in a given folder, with no standard input, its
// standard output and error captured.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model_folder.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace zelk_test {

struct ProgramRun {
  int status = -1;
  bool signalled = false;  // killed by a signal (a crash, a sanitizer abort)
  std::string out;
  std::string err;
};

/// Runs `program` with `args` (each in double quotes, which sh and cmd read
/// alike) in `folder`. `shell_prefix` goes before the program on Linux
/// ("ulimit -f 20 && ").
inline ProgramRun run_executable(const std::filesystem::path& folder, const std::string& program,
                                 const std::vector<std::string>& args = {},
                                 const std::string& shell_prefix = "") {
  const TempFolder capture;
  const auto quoted = [](const std::filesystem::path& path) {
    // Appended in place: GCC 12 warns falsely (-Wrestrict) on a literal
    // plus a temporary string.
    std::string text = "\"";
    text += std::filesystem::absolute(path).make_preferred().string();
    text += '"';
    return text;
  };
#ifdef _WIN32
  (void)shell_prefix;
  std::string command = "cd /d " + quoted(folder) + " && " + quoted(program);
#else
  std::string command = "cd " + quoted(folder) + " && " + shell_prefix + quoted(program);
#endif
  for (const std::string& arg : args) command += " \"" + arg + "\"";
#ifdef _WIN32
  command += " <NUL";
#else
  command += " </dev/null";
#endif
  command += " >" + quoted(capture.path() / "out") + " 2>" + quoted(capture.path() / "err");
  const int raw = std::system(command.c_str());
  ProgramRun run;
#ifdef _WIN32
  run.status = raw;
#else
  if (WIFEXITED(raw)) {
    run.status = WEXITSTATUS(raw);
    // The shell reports a child killed by a signal as 128 + the signal.
    run.signalled = run.status > 128;
  } else {
    run.signalled = true;
  }
#endif
  run.out = capture.read("out");
  run.err = capture.read("err");
  return run;
}

}  // namespace zelk_test
