#include "zelkrchtest1/input/control_file.hpp"

#include <cmath>

namespace zelkrchtest1 {

ControlFile ControlFile::open(const RunState& state) {
  return ControlFile(InputFile::open(state, std::string(file_name)));
}

std::string ControlFile::read_name(std::string_view entry) {
  std::string name;
  in_entry(entry, [&] { name = file_.read_text(name_length); });
  return name;
}

void ControlFile::require_finite(std::string_view entry, std::string_view what, float value) {
  if (std::isfinite(value)) return;
  Stop stop(not_finite_message(std::string(what), value), exit_input_error);
  stop.add_place(file_.place_here() + ", control entry " + std::string(entry));
  throw stop;
}

}  // namespace zelkrchtest1
