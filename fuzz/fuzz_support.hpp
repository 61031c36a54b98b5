// Helpers shared by the fuzz targets: splitting an input into parts, a
// scratch folder that lives as long as the process, and the check that turns
// a broken invariant into a crash the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk_fuzz {

/// Aborts with `what` on the error stream when `condition` is false, so that
/// libFuzzer records the input as a crash.
void require(bool condition, std::string_view what);

/// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Splits `text` at every occurrence of `separator` into at most `max_parts`
/// parts (the last part keeps any further separators).
std::vector<std::string_view> split(std::string_view text, std::string_view separator,
                                    std::size_t max_parts);

/// Separator of the files of a whole-run input (see run_fuzz.cpp).
inline constexpr std::string_view file_separator = "\n%%%%\n";

/// A folder under the temporary directory, created on first use and removed
/// at process exit; each call empties it.
const std::filesystem::path& scratch_folder();
void empty_folder(const std::filesystem::path& folder);

/// Writes `bytes` to `folder / name`, creating parent folders.
void write_file(const std::filesystem::path& folder, const std::filesystem::path& name,
                std::string_view bytes);

/// Takes values from the front of an input, then gives the rest.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  /// The next byte, or 0 once the input is used up.
  std::uint8_t byte();
  /// The next four bytes as a little-endian word (zero-filled past the end).
  std::uint32_t word();
  [[nodiscard]] std::string_view rest() const { return as_text(data_ + pos_, size_ - pos_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace zelk_fuzz
