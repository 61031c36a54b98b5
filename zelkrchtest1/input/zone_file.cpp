// The recharge zone file.
#include <cstdint>

#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/input/reading_end.hpp"

namespace zelkrchtest1 {

// Loads free-format records of row, column and zone into izone until a read reports the end, using
// the column as the first index.
void read_zone_file(const Console& console, InputFile& file, RealArray2& izone) {
  echo_header(console, file);
  std::int32_t row = 0;
  std::int32_t col = 0;
  ReadingEnd end;
  file.guard([&] {
    for (;;) {
      textio::ListRead list(file.lines());
      if (!end.at(list.read(row), file) || !end.at(list.read(col), file)) break;
      // Needs row and col from the reads above, since they select the element filled here.
      if (!end.at(list.read(izone(col, row)), file)) break;
    }
  });
  console.notice(end.check_rest(file, [](InputFile& f) {
    std::int32_t row_read = 0;
    std::int32_t col_read = 0;
    float zone_read = 0.0f;
    return free_format_record(f, row_read, col_read, zone_read);
  }));
  file.close();
}

}  // namespace zelkrchtest1
