/*
 * Backs the fuzz targets with input slicing, scratch files and a check that aborts the process. A
 * target that needs files gets the folder, empties it, then writes into it, so one input's files
 * don't reach the next.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace zelk_fuzz {

void require(bool condition, std::string_view what) {
  if (condition) return;
  // The precision bounds the print because a string_view need not end in NUL.
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator,
                                    std::size_t max_parts) {
  std::vector<std::string_view> parts;
  // One slot is kept for the remainder: "a,b,c" split at "," with max_parts 2 gives "a" and "b,c".
  // The parts view the caller's text, which must outlive them.
  while (parts.size() + 1 < max_parts) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  parts.push_back(text);
  return parts;
}

namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelk-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so path is taken from pattern only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& scratch_folder() {
  // Built once, on the first call; the destructor runs at normal exit but not after std::abort,
  // which leaves the folder on disk.
  static const Scratch scratch;
  return scratch.path;
}

void empty_folder(const std::filesystem::path& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

void write_file(const std::filesystem::path& folder, const std::filesystem::path& name,
                std::string_view bytes) {
  const std::filesystem::path full = folder / name;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  require(static_cast<bool>(out), "cannot write a scratch file");
}

std::uint8_t ByteSource::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

std::uint32_t ByteSource::word() {
  std::uint32_t w = 0;
  // The first byte lands lowest: 01 02 then end of input gives 0x0201, or 513.
  for (int b = 0; b < 4; ++b) w |= std::uint32_t{byte()} << (8 * b);
  return w;
}

}  // namespace zelk_fuzz
