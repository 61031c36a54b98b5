// A program started in the background, so that a test can look at what it
// does while it runs and kill it as a user or a run manager does (Linux:
// SIGKILL; Windows: TerminateProcess, what the task manager's End task and
// a killed job do). Its standard streams go nowhere.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zelk_test {

class ChildProcess {
 public:
  /// Starts `program` with `args` in `folder`; started() tells whether it
  /// could be.
  ChildProcess(const std::filesystem::path& folder, const std::filesystem::path& program,
               const std::vector<std::string>& args) {
#ifdef _WIN32
    const std::filesystem::path executable = std::filesystem::absolute(program).make_preferred();
    std::wstring command_line = L"\"" + executable.wstring() + L"\"";
    for (const std::string& arg : args)
      command_line += L" \"" + std::filesystem::path(arg).wstring() + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    nul_ = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul_;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.c_str(), &startup, &process)) {
      CloseHandle(process.hThread);
      process_ = process.hProcess;
    }
#else
    const std::string directory = folder.string();
    const std::string path = std::filesystem::absolute(program).string();
    std::vector<std::string> words = {path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only what may be called between fork and exec in a process with
      // threads.
      const int null = ::open("/dev/null", O_RDWR);
      if (null < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
#endif
  }
  ~ChildProcess() {
    if (running()) kill();
#ifdef _WIN32
    if (process_ != nullptr) CloseHandle(process_);
    if (nul_ != INVALID_HANDLE_VALUE) CloseHandle(nul_);
#endif
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] bool started() const {
#ifdef _WIN32
    return process_ != nullptr;
#else
    return pid_ > 0;
#endif
  }

  /// Whether it has not ended yet.
  bool running() {
#ifdef _WIN32
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
#else
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    ended_ = true;
    return false;
#endif
  }

  /// Kills it at once, with no chance to clean up, and waits until it is
  /// gone.
  void kill() {
#ifdef _WIN32
    if (process_ == nullptr) return;
    TerminateProcess(process_, 137);
    WaitForSingleObject(process_, INFINITE);
#else
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE process_ = nullptr;
  HANDLE nul_ = INVALID_HANDLE_VALUE;
#else
  pid_t pid_ = -1;
  bool ended_ = false;
#endif
};

}  // namespace zelk_test
