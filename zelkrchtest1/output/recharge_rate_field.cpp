/*
 * Checks, formats and writes recharge rates for the recharge files. write_recharge_rate_file first
 * runs the whole grid through the check, then opens the output and writes head, values and tail.
 * The check and the writer both format with put_recharge_rate, so a rate accepted by the first
 * gets the same text in the second.
 */
#include "zelkrchtest1/output/recharge_rate_field.hpp"

#include <cmath>

#include "zelkrchtest1/output/output_file.hpp"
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
      // With eight decimals, 9.5 fills the ten characters as 9.50000000, while 10.0 would need
      // eleven and shows as asterisks. Infinity and NaN are rejected by isfinite, whatever text
      // they produce.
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

void write_recharge_rate_file(const ModelFolder& folder, const std::string& file_name,
                              std::int32_t ncol, std::int32_t nrow, const RealArray2& drch,
                              std::span<const std::string_view> head,
                              std::span<const std::string_view> tail) {
  // Must come before the OutputFile is constructed, so that a rejected rate leaves no temporary
  // behind.
  require_recharge_rates_fit(ncol, nrow, drch, file_name);
  OutputFile file(folder, file_name);
  textio::TextFileWriter& out = file.writer();
  for (const std::string_view line : head) out.write_line(line);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      char* const start = out.reserve(recharge_rate_width);
      out.commit(static_cast<std::size_t>(put_recharge_rate(start, drch(j, i)) - start));
      out.end_line();
    }
    file.check();
  }
  for (const std::string_view line : tail) out.write_line(line);
  // Renames the finished temporary; leaving without this call would discard it.
  file.close();
}

}  // namespace zelkrchtest1
