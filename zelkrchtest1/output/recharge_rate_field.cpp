#include "zelkrchtest1/output/recharge_rate_field.hpp"

#include <cmath>

#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

namespace {
constexpr int recharge_rate_decimals = 8;
}  // namespace

char* put_recharge_rate(char* out, float rate) noexcept {
  return textio::put_fixed(out, static_cast<int>(recharge_rate_width), recharge_rate_decimals,
                           rate);
}

void require_recharge_rates_fit(std::int32_t ncol, std::int32_t nrow, const RealArray2& drch,
                                const std::string& file_name) {
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      const float rate = drch(j, i);
      char field[recharge_rate_width];
      put_recharge_rate(field, rate);
      if (std::isfinite(rate) && field[0] != '*') continue;
      Stop stop("Recharge rate of row " + textio::decimal(i) + ", column " + textio::decimal(j) +
                    " is " + textio::shortest(rate) +
                    ", which does not fit the F10.8 field of file '" + file_name + "'",
                exit_input_error);
      stop.add_place("writing file '" + file_name + "'");
      throw stop;
    }
  }
}

}  // namespace zelkrchtest1
