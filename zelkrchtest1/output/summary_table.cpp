/*
 * Walks the grid row by row and writes one fixed-width line for each cell whose iac is 1, from
 * values computed beforehand. Each line is built in space reserved from the writer, then committed
 * at the length actually written. Closing the file explicitly lets a failure at that point stop
 * the run too.
 */
#include "zelkrchtest1/output/summary_table.hpp"

#include <cstdint>

#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"

namespace zelkrchtest1 {

using textio::put_fixed;
using textio::put_integer;

static_assert(summary_table_header.size() == 101);

std::string summary_table_file_name() { return fixed_file_name({"TEV_test", "1946P.ACH"}); }

namespace {
// Sum of the field widths put below, 6 + 2*5 + 3*15 + 10 + 2*15 = 101; it must change with them.
constexpr std::size_t summary_line_width = 101;
}  // namespace

void write_summary_table(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                         const SurfaceRecharge& surface, const WaterTable& water,
                         const DelayedResult& delayed) {
  OutputFile file(folder, summary_table_file_name());
  textio::TextFileWriter& out = file.writer();
  out.write_line(summary_table_header);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      if (water.iac(j, i) != 1) continue;
      // Inactive cells are counted too: with ncol = 10, row 3 and column 4 give 2 * 10 + 4 = 24.
      const std::int32_t node = (i - 1) * ncol + j;
      const float enhancement = surface.year_one_enhancement_share(j, i);
      const float return_flow = surface.year_one_return_flow_share(j, i);
      char* const start = out.reserve(summary_line_width);
      char* p = put_integer(start, 6, -1, node);
      p = put_integer(p, 5, -1, i);
      p = put_integer(p, 5, -1, j);
      p = put_fixed(p, 15, 10, surface.trate(j, i, 1));
      p = put_fixed(p, 15, 10, enhancement);
      p = put_fixed(p, 15, 10, return_flow);
      p = put_integer(p, 10, -1, 0);  // no delayed storage release is carried here
      p = put_fixed(p, 15, 10, delayed.drch(j, i));
      p = put_fixed(p, 15, 10, water.dpth(j, i));
      out.commit(static_cast<std::size_t>(p - start));
      out.end_line();
    }
    // Checked once per row, so a failed write ends the run without formatting the remaining rows.
    file.check();
  }
  file.close();
}

}  // namespace zelkrchtest1
