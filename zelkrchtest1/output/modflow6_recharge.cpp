/*
 * Supplies the file name and the lines around the values; range checks, number format and writing
 * come from write_recharge_rate_file.
 */
#include "zelkrchtest1/output/modflow6_recharge.hpp"

#include "zelkrchtest1/output/recharge_rate_field.hpp"

namespace zelkrchtest1 {

std::string modflow6_recharge_file_name() { return fixed_file_name({"TEV_test", "1946P.rcha"}); }

void write_modflow6_recharge(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                             const RealArray2& drch) {
  // The shared writer takes a span of lines, so the single closing line is put in an array.
  const std::string_view tail[] = {modflow6_recharge_tail};
  write_recharge_rate_file(folder, modflow6_recharge_file_name(), ncol, nrow, drch,
                           modflow6_recharge_head, tail);
}

}  // namespace zelkrchtest1
