// The model folder a run reads and writes: every file name of the run is
// relative to it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelkrchtest1 {

struct ModelFolder {
  explicit ModelFolder(std::filesystem::path folder) : path(std::move(folder)) {}

  /// The folder itself ("." for the working directory).
  std::filesystem::path path;
  /// Opens an output file for writing in binary mode; null opens the named
  /// file. Tests hand in a stream whose writes fail, a fault every system
  /// has, where Linux alone has a device that is always full.
  std::FILE* (*open_output)(const std::filesystem::path& path) = nullptr;

  /// Full path of a file name relative to the model folder.
  [[nodiscard]] std::filesystem::path path_of(std::string_view name) const {
    return path / std::filesystem::path(name);
  }
};

/// A fixed relative file name such as "./trans/1946P.HDS", with the leading
/// "." kept. The slash separates folders on Linux and on Windows alike, so
/// the name, and every message that shows it, reads the same on both.
std::string fixed_file_name(std::initializer_list<std::string_view> parts);

}  // namespace zelkrchtest1
