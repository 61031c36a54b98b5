/*
 * Builds relative file names by joining the parts with slashes behind a leading dot.
 */
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

std::string fixed_file_name(std::initializer_list<std::string_view> parts) {
  std::string name = ".";
  for (const std::string_view part : parts) {
    name += '/';
    name += part;
  }
  return name;
}

}  // namespace zelkrchtest1
