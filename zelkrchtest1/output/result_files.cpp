#include "zelkrchtest1/output/result_files.hpp"

#include <cmath>
#include <cstdint>

#include "quadrature/single.hpp"
#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;
using textio::shortest;

using quadrature::single;
using quadrature::wide;
using textio::put_fixed;
using textio::put_general;
using textio::put_integer;

static_assert(summary_table_header.size() == 101);

std::string recharge_package_file_name() { return fixed_file_name({"TEV_test", "1946P.RCH"}); }
std::string summary_table_file_name() { return fixed_file_name({"TEV_test", "1946P.ACH"}); }
std::string delayed_years_file_name() {
  return fixed_file_name({"TEV_test", "1946P_zelkrdt.txt"});
}

namespace {

constexpr std::size_t summary_line_width = 101;
// The F10.8 field of a recharge rate.
constexpr int recharge_width = 10;
constexpr int recharge_decimals = 8;

}  // namespace

void write_recharge_package(RunState& s) {
  // MODFLOW reads each rate back with F10.8: a field of asterisks, Infinity
  // or NaN would be read as garbage or stop the flow model. The rates are
  // checked before the file is opened, so that no partial file is left.
  for (std::int32_t i = 1; i <= s.nrow; ++i) {
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      const float rate = s.drch(j, i);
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
  OutputFile file(s, recharge_package_file_name());
  textio::TextFileWriter& out = file.writer();
  for (const std::string_view line : recharge_package_header) out.write_line(line);
  for (std::int32_t i = 1; i <= s.nrow; ++i) {
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      char* const start = out.reserve(recharge_width);
      out.commit(static_cast<std::size_t>(
          put_fixed(start, recharge_width, recharge_decimals, s.drch(j, i)) - start));
      out.end_line();
    }
    file.check();
  }
  file.close();
}

namespace {

void write_summary_table(RunState& s) {
  OutputFile file(s, summary_table_file_name());
  textio::TextFileWriter& out = file.writer();
  out.write_line(summary_table_header);
  for (std::int32_t i = 1; i <= s.nrow; ++i) {
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      if (s.iac(j, i) != 1) continue;
      const std::int32_t node = (i - 1) * s.ncol + j;
      const float enhancement = single(wide(s.ifrc(j, i, 1)) / 2.0);
      const float return_flow = single(wide(s.rtrn(j, i, 1)) / 2.0);
      char* const start = out.reserve(summary_line_width);
      char* p = put_integer(start, 6, -1, node);
      p = put_integer(p, 5, -1, i);
      p = put_integer(p, 5, -1, j);
      p = put_fixed(p, 15, 10, s.trate(j, i, 1));
      p = put_fixed(p, 15, 10, enhancement);
      p = put_fixed(p, 15, 10, return_flow);
      p = put_integer(p, 10, -1, 0);  // no delayed storage release is carried here
      p = put_fixed(p, 15, 10, s.drch(j, i));
      p = put_fixed(p, 15, 10, s.dpth(j, i));
      out.commit(static_cast<std::size_t>(p - start));
      out.end_line();
    }
    file.check();
  }
  file.close();
}

void write_delayed_years(RunState& s) {
  OutputFile file(s, delayed_years_file_name());
  textio::TextFileWriter& out = file.writer();
  for (std::int32_t i = 1; i <= s.nrow; ++i) {
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      char* const start = out.reserve(15);
      out.commit(static_cast<std::size_t>(put_general(start, 15, 8, s.zelkrdt(j, i, 1)) - start));
      out.end_line();
    }
    file.check();
  }
  file.close();
}

}  // namespace

void write_result_files(RunState& state) {
  write_recharge_package(state);
  write_summary_table(state);
  write_delayed_years(state);
}

}  // namespace zelkrchtest1
