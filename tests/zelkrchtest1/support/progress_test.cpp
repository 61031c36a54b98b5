// The progress line: its text, drawn in place on a terminal (a pseudo-
// terminal on Linux, a console on Windows) and blanked out at the end,
// nothing at all on a pipe or the null device; and the program's
// delayed-recharge pass showing it when standard error is a terminal and not
// otherwise.
#include "zelkrchtest1/support/progress.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/model_folder.hpp"

namespace zelkrchtest1 {
namespace {

using std::chrono::seconds;
using zelk_test::TempFolder;

TEST(ProgressText, CountsPercentageElapsedAndRemainingTime) {
  struct Case {
    std::int64_t done, total;
    seconds elapsed;
    const char* line;
  };
  // Remaining time: elapsed x (total - done) / done, by hand.
  const Case cases[] = {
      {0, 480, seconds(0), "delayed recharge  0/480 cells    0.0%  0:00 elapsed"},
      // 3 s x 468 / 12 = 117 s
      {12, 480, seconds(3), "delayed recharge  12/480 cells    2.5%  0:03 elapsed  1:57 left"},
      // 10 s x 2 / 1 = 20 s
      {1, 3, seconds(10), "delayed recharge  1/3 cells   33.3%  0:10 elapsed  0:20 left"},
      // 10 s x 1 / 2 = 5 s
      {2, 3, seconds(10), "delayed recharge  2/3 cells   66.7%  0:10 elapsed  0:05 left"},
      // 3725 s = 1 h 2 min 5 s; 600 s x 1 / 1 = 10 min
      {480, 480, seconds(3725), "delayed recharge  480/480 cells  100.0%  1:02:05 elapsed"},
      {1, 2, seconds(600), "delayed recharge  1/2 cells   50.0%  10:00 elapsed  10:00 left"},
      {0, 0, seconds(0), "delayed recharge  0/0 cells  100.0%  0:00 elapsed"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressLine::text("delayed recharge", c.done, c.total, c.elapsed), c.line);
}

#ifndef _WIN32
/// Reads what is waiting on a descriptor without blocking.
std::string drain(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return out;
  }
}

/// What a terminal shows on the current line after these bytes: a carriage
/// return moves to the column 0 and characters overwrite.
std::string visible_line(const std::string& bytes) {
  std::string line;
  std::size_t column = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    EXPECT_NE(c, '\n') << "the progress line must stay on one line";
    if (column < line.size())
      line[column] = c;
    else
      line += c;
    ++column;
  }
  return line;
}

std::vector<std::string> split_at_returns(const std::string& bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\r', start)) != std::string::npos; start = end + 1)
    parts.push_back(bytes.substr(start, end - start));
  parts.push_back(bytes.substr(start));
  return parts;
}

TEST(ProgressLine, DrawnInPlaceOnATerminalAndBlankedAtTheEnd) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    // No interval between redraws: every step is drawn.
    ProgressLine progress("delayed recharge", 3, slave, std::chrono::milliseconds(0));
    EXPECT_TRUE(progress.shown());
    for (int n = 0; n < 3; ++n) progress.advance();
  }  // the destructor blanks the line out
  const std::string bytes = drain(master);
  ::close(slave);
  ::close(master);

  const std::vector<std::string> parts = split_at_returns(bytes);
  // "", four drawings (0 to 3 of 3), the blanking, "".
  ASSERT_EQ(parts.size(), 7u) << bytes;
  EXPECT_EQ(parts[0], "");
  const char* starts[] = {
      "delayed recharge  0/3 cells    0.0%  ", "delayed recharge  1/3 cells   33.3%  ",
      "delayed recharge  2/3 cells   66.7%  ", "delayed recharge  3/3 cells  100.0%  "};
  std::size_t widest = 0;
  for (int n = 0; n < 4; ++n) {
    EXPECT_TRUE(parts[1 + n].starts_with(starts[n])) << parts[1 + n];
    widest = std::max(widest, parts[1 + n].size());
  }
  EXPECT_EQ(parts[5], std::string(widest, ' '));
  EXPECT_EQ(parts[6], "");
  EXPECT_EQ(visible_line(bytes).find_first_not_of(' '), std::string::npos);
}

TEST(ProgressLine, NothingAtAllOnAPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    ProgressLine progress("delayed recharge", 3, fds[1], std::chrono::milliseconds(0));
    EXPECT_FALSE(progress.shown());
    for (int n = 0; n < 3; ++n) progress.advance();
    progress.finish();
  }
  ::close(fds[1]);
  EXPECT_EQ(drain(fds[0]), "");
  ::close(fds[0]);
}
#else
/// The characters of one row of the console screen buffer.
std::string console_row(HANDLE console, SHORT row, SHORT width) {
  std::string text(static_cast<std::size_t>(width), '?');
  DWORD read = 0;
  if (ReadConsoleOutputCharacterA(console, text.data(), static_cast<DWORD>(width), {0, row},
                                  &read) == 0)
    return "(unreadable)";
  text.resize(read);
  return text;
}

TEST(ProgressLine, DrawnInPlaceOnAConsoleAndBlankedAtTheEnd) {
  AllocConsole();  // fails harmlessly when the process has one
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (console == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(console, &info) == 0) {
    // Wine has a console only when started from a terminal; the Windows
    // test run starts this test once more that way and requires it.
    if (std::getenv("ZELK_REQUIRE_CONSOLE") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "no console to draw on here (Wine gives one when started from a terminal)";
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_BINARY);
  ASSERT_GE(fd, 0);
  const SHORT row = info.dwCursorPosition.Y;
  const SHORT width = info.dwSize.X;
  {
    ProgressLine progress("delayed recharge", 3, fd, std::chrono::milliseconds(0));
    EXPECT_TRUE(progress.shown());
    for (int n = 0; n < 3; ++n) progress.advance();
    // The last drawing overwrote the others on the same row.
    EXPECT_TRUE(console_row(console, row, width)
                    .starts_with("delayed recharge  3/3 cells  100.0%  0:00 elapsed"))
        << console_row(console, row, width);
    GetConsoleScreenBufferInfo(console, &info);
    EXPECT_EQ(info.dwCursorPosition.Y, row);
    progress.finish();
  }
  EXPECT_EQ(console_row(console, row, width).find_first_not_of(' '), std::string::npos)
      << console_row(console, row, width);
  GetConsoleScreenBufferInfo(console, &info);
  EXPECT_EQ(info.dwCursorPosition.Y, row);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  _close(fd);
}

TEST(ProgressLine, NothingAtAllOnAPipe) {
  int fds[2];
  ASSERT_EQ(_pipe(fds, 4096, _O_BINARY), 0);
  {
    ProgressLine progress("delayed recharge", 3, fds[1], std::chrono::milliseconds(0));
    EXPECT_FALSE(progress.shown());
    for (int n = 0; n < 3; ++n) progress.advance();
    progress.finish();
  }
  _close(fds[1]);
  char buffer[64];
  EXPECT_EQ(_read(fds[0], buffer, sizeof buffer), 0);  // end of file at once
  _close(fds[0]);
}
#endif

TEST(ProgressLine, NothingOnTheNullDevice) {
  // A character device, but no terminal: Windows' _isatty would say yes.
#ifdef _WIN32
  const int fd = _open("NUL", _O_WRONLY | _O_BINARY);
#else
  const int fd = ::open("/dev/null", O_WRONLY);
#endif
  ASSERT_GE(fd, 0);
  {
    ProgressLine progress("delayed recharge", 3, fd, std::chrono::milliseconds(0));
    EXPECT_FALSE(progress.shown());
  }
#ifdef _WIN32
  _close(fd);
#else
  ::close(fd);
#endif
}

// --- the program ---------------------------------------------------------

#ifndef _WIN32

struct ProgramRun {
  int status = -1;
  std::string stderr_bytes;
  std::string stdout_text;
};

/// Starts the program in `folder` with standard output to a file and
/// standard error on a new pseudo-terminal (or a pipe), and collects both.
ProgramRun run_program(const TempFolder& folder, bool stderr_on_terminal) {
  const TempFolder capture;
  const std::string out_path = (capture.path() / "out").string();
  const std::string folder_path = folder.path().string();
  const char* const app = ZELK_APP_PATH;
  ProgramRun run;

  int reader = -1;
  int pipe_fds[2] = {-1, -1};
  pid_t child;
  if (stderr_on_terminal) {
    child = ::forkpty(&reader, nullptr, nullptr, nullptr);
  } else {
    if (::pipe(pipe_fds) != 0) return run;
    child = ::fork();
    reader = pipe_fds[0];
  }
  if (child < 0) return run;
  if (child == 0) {
    // Standard output to the file, standard input empty; standard error
    // stays on the terminal (forkpty) or goes to the pipe.
    if (!stderr_on_terminal) {
      ::dup2(pipe_fds[1], 2);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    }
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(in, 0) < 0) ::_exit(126);
    if (::chdir(folder_path.c_str()) != 0) ::_exit(126);
    ::execl(app, app, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (!stderr_on_terminal) ::close(pipe_fds[1]);
  // Read until the other end is gone: end of file on a pipe, EIO on the
  // terminal once the child has exited.
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) {
      run.stderr_bytes.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(reader);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.stdout_text = capture.read("out");
  return run;
}

TEST(ProgressLine, ProgramShowsItOnATerminalOnly) {
  const TempFolder folder;
  zelk_test::TinyModel{}.write_to(folder);

  const ProgramRun terminal = run_program(folder, true);
  ASSERT_EQ(terminal.status, 0) << terminal.stderr_bytes;
  EXPECT_EQ(zelk_test::lines_of(terminal.stdout_text), zelk_test::tiny_model_console());
  // Four cells of the tiny model have a positive active-cell flag. The line
  // is drawn when the pass starts and blanked out when it ends.
  EXPECT_TRUE(terminal.stderr_bytes.starts_with("\rdelayed recharge  0/4 cells    0.0%  0:0"))
      << terminal.stderr_bytes;
  EXPECT_TRUE(terminal.stderr_bytes.ends_with("\r")) << terminal.stderr_bytes;
  EXPECT_EQ(visible_line(terminal.stderr_bytes).find_first_not_of(' '), std::string::npos);
  const std::string outputs = folder.read("TEV_test/1946P.RCH");

  const ProgramRun piped = run_program(folder, false);
  ASSERT_EQ(piped.status, 0) << piped.stderr_bytes;
  EXPECT_EQ(piped.stderr_bytes, "");
  EXPECT_EQ(zelk_test::lines_of(piped.stdout_text), zelk_test::tiny_model_console());
  EXPECT_EQ(folder.read("TEV_test/1946P.RCH"), outputs);
}

#else
TEST(ProgressLine, ProgramShowsItOnATerminalOnly) {
  GTEST_SKIP() << "needs a pseudo-terminal as the program's standard error; on Windows "
                  "DrawnInPlaceOnAConsoleAndBlankedAtTheEnd draws on a console in process";
}
#endif

}  // namespace
}  // namespace zelkrchtest1
