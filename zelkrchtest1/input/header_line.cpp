// The header line every data file starts with.
#include <string>

#include "zelkrchtest1/input/data_files.hpp"

namespace zelkrchtest1 {

std::string read_header_text(InputFile& file) { return file.read_text(header_length); }

void echo_header(const Console& console, InputFile& file) {
  std::string line = " ";
  line += read_header_text(file);
  console.say(line);
}

}  // namespace zelkrchtest1
