#include "zelkrchtest1/output/modflow6_recharge.hpp"

#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/output/recharge_rate_field.hpp"

namespace zelkrchtest1 {

std::string modflow6_recharge_file_name() { return fixed_file_name({"TEV_test", "1946P.rcha"}); }

void write_modflow6_recharge(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                             const RealArray2& drch) {
  require_recharge_rates_fit(ncol, nrow, drch, modflow6_recharge_file_name());
  OutputFile file(folder, modflow6_recharge_file_name());
  textio::TextFileWriter& out = file.writer();
  for (const std::string_view line : modflow6_recharge_head) out.write_line(line);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      char* const start = out.reserve(recharge_rate_width);
      out.commit(static_cast<std::size_t>(put_recharge_rate(start, drch(j, i)) - start));
      out.end_line();
    }
    file.check();
  }
  out.write_line(modflow6_recharge_tail);
  file.close();
}

}  // namespace zelkrchtest1
