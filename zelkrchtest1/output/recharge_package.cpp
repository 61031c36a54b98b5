#include "zelkrchtest1/output/recharge_package.hpp"

#include <cstdint>

#include "zelkrchtest1/output/recharge_rate_field.hpp"

namespace zelkrchtest1 {

std::string recharge_package_file_name() { return fixed_file_name({"TEV_test", "1946P.RCH"}); }

void write_recharge_package(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                            const RealArray2& drch) {
  // MODFLOW reads each rate back with F10.8: a field of asterisks, Infinity
  // or NaN would be read as garbage or stop the flow model, so the rates are
  // checked before the file is opened.
  write_recharge_rate_file(folder, recharge_package_file_name(), ncol, nrow, drch,
                           recharge_package_header, {});
}

}  // namespace zelkrchtest1
