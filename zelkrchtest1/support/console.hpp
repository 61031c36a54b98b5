// Where a run writes its console lines and its notices.
#pragma once

#include <ostream>
#include <string_view>

namespace zelkrchtest1 {

struct Console {
  explicit Console(std::ostream& lines) : out(&lines) {}

  /// Console lines go here, one per write.
  std::ostream* out;
  /// Notices go here (the error stream of the program): a run that goes on
  /// but has left input lines unread says so. Null: notices are dropped.
  std::ostream* notices = nullptr;

  /// Writes one console line (the line end is added here).
  void say(std::string_view line) const { *out << line << '\n'; }
  /// Writes one notice line, after "zelkrchtest1: "; an empty text says
  /// nothing.
  void notice(std::string_view line) const {
    if (notices != nullptr && !line.empty()) *notices << "zelkrchtest1: " << line << '\n';
  }
};

}  // namespace zelkrchtest1
