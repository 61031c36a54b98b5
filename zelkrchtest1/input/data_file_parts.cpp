// What the data-file readers share: the header line every data file starts
// with, and the year slots of the yearly files.
#include <string>

#include "quadrature/single.hpp"
#include "zelkrchtest1/input/data_files.hpp"

namespace zelkrchtest1 {

using quadrature::single;
using quadrature::wide;

std::string read_header_text(InputFile& file) { return file.read_text(header_length); }

void echo_header(const Console& console, InputFile& file) {
  std::string line = " ";
  line += read_header_text(file);
  console.say(line);
}

void store_in_year_slot(RealArray3& array, std::int32_t col, std::int32_t row, std::int32_t year,
                        double value) {
  if (year <= last_year_of_slot_one) {
    float& slot = array(col, row, 1);
    slot = single(wide(slot) + value / 3.0);
  } else {
    array(col, row, year_slot(year)) = single(value);
  }
}

}  // namespace zelkrchtest1
