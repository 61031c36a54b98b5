/*
 * Wraps the system calls that differ between Windows and Linux behind one set of functions, with
 * an implementation for each chosen at compile time. CPU counting asks for the process's affinity
 * first and falls back to a shared hardware count. File replacement and removal report failures as
 * errno values on both systems, while raw writes give up silently. The signal and stream-mode
 * functions, where they do anything, change process-wide state and so affect only output written
 * after the call.
 */
#include "zelkrchtest1/support/platform.hpp"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <bit>
#include <cerrno>
#include <cwchar>
#else
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#endif

namespace zelkrchtest1::platform {

namespace {

int hardware_cpus() noexcept {
  // hardware_concurrency returns 0 when the count is unknown; 1 keeps the result usable as a
  // thread count.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace

#ifdef _WIN32

int available_cpus() noexcept {
  DWORD_PTR process = 0, system = 0;
  // Each set bit is one usable CPU: mask 0b1011 gives 3. A process spanning several processor
  // groups can get a zero mask, which leads to the fallback.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    const int count = std::popcount(static_cast<unsigned long long>(process));
    if (count > 0) return count;
  }
  return hardware_cpus();
}

bool is_terminal(int fd) noexcept {
  // _isatty is true for every character device, the NUL device included;
  // only a console has a console mode.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

void write_raw(int fd, std::string_view bytes) noexcept {
  // WriteFile on the console handle: a carriage return moves to column 0
  // of the current line, as on a terminal, and no line feed is added.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    // A successful write of nothing also ends the loop, which might otherwise never finish.
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return;
    bytes.remove_prefix(written);
  }
}

void ignore_file_size_signal() noexcept {}

std::FILE* open_file(const std::filesystem::path& path, const char* mode) noexcept {
  // Zero-filled and given at most seven characters, so the last element always terminates the wide
  // string.
  wchar_t wide_mode[8] = {};
  for (std::size_t i = 0; i + 1 < std::size(wide_mode) && mode[i] != '\0'; ++i)
    wide_mode[i] = static_cast<wchar_t>(mode[i]);
  return _wfopen(path.c_str(), wide_mode);
}

namespace {

/// The errno value whose C library text says what the last failed file
/// operation's Windows error does.
int last_error_as_errno() noexcept {
  // Must run directly after the failed call, since another system call may overwrite the thread's
  // last error. Codes not listed become EIO.
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

int replace_file(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return 0;
  return last_error_as_errno();
}

int remove_file(const std::filesystem::path& path) noexcept {
  if (DeleteFileW(path.c_str()) != 0) return 0;
  return last_error_as_errno();
}

void use_binary_standard_streams() noexcept {
  // Flushed first so that text already buffered goes out under the old translation mode.
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

#else

int available_cpus() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  // This fails when the kernel's CPU mask is larger than cpu_set_t, and then the hardware count is
  // used.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  return hardware_cpus();
}

bool is_terminal(int fd) noexcept { return ::isatty(fd) == 1; }

void write_raw(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal that arrives before any byte is written is no error, so the write is tried again; a
    // partial write just advances the view.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ignore_file_size_signal() noexcept { std::signal(SIGXFSZ, SIG_IGN); }

std::FILE* open_file(const std::filesystem::path& path, const char* mode) noexcept {
  return std::fopen(path.c_str(), mode);
}

int replace_file(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::filesystem::path& path) noexcept {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

void use_binary_standard_streams() noexcept {}

#endif

}  // namespace zelkrchtest1::platform
