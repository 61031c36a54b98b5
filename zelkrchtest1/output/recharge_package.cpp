#include "zelkrchtest1/output/recharge_package.hpp"

#include <cstdint>

#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/output/recharge_rate_field.hpp"

namespace zelkrchtest1 {

std::string recharge_package_file_name() { return fixed_file_name({"TEV_test", "1946P.RCH"}); }

void write_recharge_package(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                            const RealArray2& drch) {
  // MODFLOW reads each rate back with F10.8: a field of asterisks, Infinity
  // or NaN would be read as garbage or stop the flow model. The rates are
  // checked before the file is opened.
  require_recharge_rates_fit(ncol, nrow, drch, recharge_package_file_name());
  OutputFile file(folder, recharge_package_file_name());
  textio::TextFileWriter& out = file.writer();
  for (const std::string_view line : recharge_package_header) out.write_line(line);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      char* const start = out.reserve(recharge_rate_width);
      out.commit(static_cast<std::size_t>(put_recharge_rate(start, drch(j, i)) - start));
      out.end_line();
    }
    file.check();
  }
  file.close();
}

}  // namespace zelkrchtest1
