// Everything that differs between the operating systems the program runs on
// (Linux and Windows): the CPUs the process may use, whether a stream is a
// terminal, writing the progress line, the file-size signal, opening,
// renaming and removing files and the standard streams' line ends. No other part of the program includes
// a system header.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace zelkrchtest1::platform {

/// CPUs this process may run on (its affinity mask), at least 1.
int available_cpus() noexcept;

/// Whether the descriptor (2 for standard error) is an interactive terminal:
/// a terminal on Linux, a console on Windows. Files, pipes and the NUL
/// device are not.
bool is_terminal(int fd) noexcept;

/// Writes all of `bytes` to the descriptor, unbuffered and untranslated (a
/// carriage return reaches the terminal as it is). Errors are ignored: the
/// caller only draws a progress line.
void write_raw(int fd, std::string_view bytes) noexcept;

/// A write past a file-size limit (ulimit -f) raises SIGXFSZ on Linux,
/// which would kill the process halfway through an output file; ignored,
/// the write fails with EFBIG instead. Nothing to do where no such signal
/// exists.
void ignore_file_size_signal() noexcept;

/// Opens a file with a stdio mode that includes "b" (no line-end
/// translation anywhere), taking the path in the system's own encoding.
std::FILE* open_file(const std::filesystem::path& path, const char* mode) noexcept;

/// Renames the file `from` to `to` in the same folder, replacing a file of
/// that name (Linux's rename does so by itself; Windows needs
/// MOVEFILE_REPLACE_EXISTING). Returns 0, or the reason of the failure as an
/// errno value (EACCES for a file that another program holds open, as
/// Windows reports it), so that the message reads the same on both.
int replace_file(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

/// Removes the file `path` (not a folder). Returns 0, ENOENT when there is
/// no such file, or the reason of the failure as an errno value (EACCES for
/// a file that another program holds open, as Windows reports it), so that
/// the message reads the same on both.
int remove_file(const std::filesystem::path& path) noexcept;

/// Puts standard output and standard error in binary mode, so that a line
/// feed is written as it is and the console output has the same bytes on
/// every system. Nothing to do on Linux.
void use_binary_standard_streams() noexcept;

}  // namespace zelkrchtest1::platform
