/*
 * Writes plane 1 of zelkrdt through an OutputFile, so the result takes its final name only when
 * close() succeeds.
 */
#include "zelkrchtest1/output/delayed_years_file.hpp"

#include <cstdint>

#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"

namespace zelkrchtest1 {

std::string delayed_years_file_name() { return fixed_file_name({"TEV_test", "1946P_zelkrdt.txt"}); }

void write_delayed_years(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                         const RealArray3& zelkrdt) {
  OutputFile file(folder, delayed_years_file_name());
  textio::TextFileWriter& out = file.writer();
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      char* const start = out.reserve(15);
      out.commit(
          static_cast<std::size_t>(textio::put_general(start, 15, 8, zelkrdt(j, i, 1)) - start));
      out.end_line();
    }
    // Checking after each grid row stops the run on a failed write without formatting the
    // remaining rows.
    file.check();
  }
  file.close();
}

}  // namespace zelkrchtest1
