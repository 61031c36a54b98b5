// The precipitation file.
#include <cmath>
#include <cstdint>

#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/input/reading_end.hpp"

namespace zelkrchtest1 {

using textio::decimal;

void read_precipitation_file(const Console& console, InputFile& file, RealArray3& prcp) {
  echo_header(console, file);
  // The count includes the read that ends the loop.
  std::int32_t count = 0;
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t k = 0;
  ReadingEnd end;
  file.guard([&] {
    for (;;) {
      textio::ListRead list(file.lines());
      ++count;
      if (!end.at(list.read(row), file) || !end.at(list.read(col), file) ||
          !end.at(list.read(k), file))
        break;
      float& precipitation = prcp(col, row, static_cast<std::int64_t>(k) + 1);
      if (!end.at(list.read(precipitation), file)) break;
      // An infinite amount (the word Infinity, or a number beyond the
      // largest 4-byte real) would give the cell an infinite recharge and
      // an infinite or NaN delayed recharge in the result files.
      if (std::isinf(precipitation))
        stop_not_finite("Precipitation of row " + decimal(row) + ", column " + decimal(col) +
                            ", period " + decimal(k),
                        precipitation);
    }
  });
  console.notice(end.check_rest(file, [](InputFile& f) {
    std::int32_t row_read = 0;
    std::int32_t col_read = 0;
    std::int32_t k_read = 0;
    float amount_read = 0.0f;
    return free_format_record(f, row_read, col_read, k_read, amount_read);
  }));
  file.close();
  // The element named by the last row, column and period read. When no
  // record was read, or the failing read left an index outside the grid,
  // there is no such element and 0.0 is shown.
  const std::int64_t period = static_cast<std::int64_t>(k) + 1;
  const float value = prcp.contains({col, row, period}) ? prcp(col, row, period) : 0.0f;
  console.say(textio::list_write({count, row, col, k, value}));
}

}  // namespace zelkrchtest1
