// The lines of a text whose every line must end with CR LF, as the
// program's output files do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelk_test {

/// Lines of a CR LF text, without their line ends; a line without CR LF
/// fails the test.
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at byte " << start;
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace zelk_test
