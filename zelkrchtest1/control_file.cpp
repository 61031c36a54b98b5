/*
 * Opens the control file under its fixed name and reads length-limited names, each inside in_entry
 * with its entry's label.
 */
#include "zelkrchtest1/control_file.hpp"

namespace zelkrchtest1 {

ControlFile ControlFile::open(const RunState& state) {
  return ControlFile(InputFile::open(state, std::string(file_name)));
}

std::string ControlFile::read_name(std::string_view entry) {
  std::string name;
  in_entry(entry, [&] { name = file_.read_text(name_length); });
  return name;
}

}  // namespace zelkrchtest1
