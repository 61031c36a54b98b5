#include "zelkrchtest1/output/recharge_package.hpp"

#include <cmath>
#include <cstdint>

#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;
using textio::put_fixed;
using textio::shortest;

std::string recharge_package_file_name() { return fixed_file_name({"TEV_test", "1946P.RCH"}); }

namespace {

// The F10.8 field of a recharge rate.
constexpr int recharge_width = 10;
constexpr int recharge_decimals = 8;

}  // namespace

void write_recharge_package(const ModelFolder& folder, std::int32_t ncol, std::int32_t nrow,
                            const RealArray2& drch) {
  // MODFLOW reads each rate back with F10.8: a field of asterisks, Infinity
  // or NaN would be read as garbage or stop the flow model. The rates are
  // checked before the file is opened, so that no partial file is left.
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      const float rate = drch(j, i);
      char field[recharge_width];
      put_fixed(field, recharge_width, recharge_decimals, rate);
      if (std::isfinite(rate) && field[0] != '*') continue;
      const std::string name = recharge_package_file_name();
      Stop stop("Recharge rate of row " + decimal(i) + ", column " + decimal(j) + " is " +
                    shortest(rate) + ", which does not fit the F10.8 field of file '" + name + "'",
                exit_input_error);
      stop.add_place("writing file '" + name + "'");
      throw stop;
    }
  }
  OutputFile file(folder, recharge_package_file_name());
  textio::TextFileWriter& out = file.writer();
  for (const std::string_view line : recharge_package_header) out.write_line(line);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      char* const start = out.reserve(recharge_width);
      out.commit(static_cast<std::size_t>(
          put_fixed(start, recharge_width, recharge_decimals, drch(j, i)) - start));
      out.end_line();
    }
    file.check();
  }
  file.close();
}

}  // namespace zelkrchtest1
