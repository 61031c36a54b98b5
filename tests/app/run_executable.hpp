// Starting a program as a user does, in a given folder, with no standard
// input, its standard output and error captured: through sh on Linux, with
// CreateProcess on Windows (what cmd does once it has found the program).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model_folder.hpp"

#ifdef _WIN32
#include <windows.h>

#else
#include <sys/wait.h>
#endif

namespace zelk_test {

struct ProgramRun {
  int status = -1;
  bool signalled = false;  // killed by a signal or an exception (a crash, a sanitizer abort)
  std::string out;
  std::string err;
};

#ifdef _WIN32
namespace detail {

/// An inheritable handle, closed when the object goes.
class InheritedHandle {
 public:
  InheritedHandle(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~InheritedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  InheritedHandle(const InheritedHandle&) = delete;
  InheritedHandle& operator=(const InheritedHandle&) = delete;
  [[nodiscard]] HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

/// Starts `command_line` in `folder` with the given standard handles and
/// waits for it. False, with GetLastError() set, when the program could
/// not be started; otherwise its exit code is in `exit_code` (all ones if
/// Windows cannot tell it).
inline bool start_and_wait(const std::filesystem::path& program, std::wstring command_line,
                           const std::filesystem::path& folder, HANDLE in, HANDLE out, HANDLE err,
                           DWORD& exit_code) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.c_str(), &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  if (!GetExitCodeProcess(process.hProcess, &exit_code)) exit_code = ~DWORD{0};
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace detail
#endif

/// Runs `program` with `args` (each in double quotes, read alike by sh and
/// by the Windows command-line rules) in `folder`. `shell_prefix` goes
/// before the program on Linux ("ulimit -f 20 && ").
inline ProgramRun run_executable(const std::filesystem::path& folder, const std::string& program,
                                 const std::vector<std::string>& args = {},
                                 const std::string& shell_prefix = "") {
  const TempFolder capture;
  ProgramRun run;
#ifdef _WIN32
  (void)shell_prefix;
  const std::filesystem::path executable = std::filesystem::absolute(program).make_preferred();
  std::wstring command_line = L"\"" + executable.wstring() + L"\"";
  for (const std::string& arg : args)
    command_line += L" \"" + std::filesystem::path(arg).wstring() + L"\"";
  // A program that could not be started has shown no behaviour to test: the
  // run says so on the error stream, with Windows' error code, and keeps
  // status -1.
  DWORD exit_code = 0;
  DWORD start_error = 0;
  bool started = false;
  {  // the files are closed before they are read
    const detail::InheritedHandle in(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const detail::InheritedHandle out(capture.path() / "out", GENERIC_WRITE, CREATE_ALWAYS);
    const detail::InheritedHandle err(capture.path() / "err", GENERIC_WRITE, CREATE_ALWAYS);
    started = detail::start_and_wait(executable, command_line, folder, in.get(), out.get(),
                                     err.get(), exit_code);
    if (!started) start_error = GetLastError();
  }
  if (started) {
    run.status = static_cast<int>(exit_code);
    // An exception that ends a process (an access violation, an abort)
    // shows as its NTSTATUS code, 0xC0000000 and above.
    run.signalled = exit_code >= 0xC0000000u;
  }
#else
  const auto quoted = [](const std::filesystem::path& path) {
    // Appended in place: GCC 12 warns falsely (-Wrestrict) on a literal
    // plus a temporary string.
    std::string text = "\"";
    text += std::filesystem::absolute(path).string();
    text += '"';
    return text;
  };
  std::string command = "cd " + quoted(folder) + " && " + shell_prefix + quoted(program);
  for (const std::string& arg : args) command += " \"" + arg + "\"";
  command += " </dev/null >" + quoted(capture.path() / "out") + " 2>" + quoted(capture.path() / "err");
  const int raw = std::system(command.c_str());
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
#ifdef _WIN32
  if (!started)
    run.err += "could not start " + executable.string() + " (Windows error " +
               std::to_string(start_error) + ")\n";
#endif
  return run;
}

}  // namespace zelk_test
