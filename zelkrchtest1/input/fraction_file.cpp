// The irrigation fraction file.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "quadrature/single.hpp"
#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/input/reading_end.hpp"
#include "zelkrchtest1/textio/field_reader.hpp"

namespace zelkrchtest1 {

using quadrature::wide;
using textio::decimal;

namespace {

/// The record layout of the irrigation fraction file.
const textio::Format& fraction_record() {
  // Parsed on the first call, then shared by the reading loop and the look-ahead. The fields span
  // 6 + 3 x 5 + 10 = 31 characters.
  static const textio::Format record = textio::Format::parse("(i6,3i5,f10.7)");
  return record;
}

}  // namespace

std::string fraction_line(std::int32_t irec, const std::string& name) {
  return textio::list_write({"irec=", irec, " file " + name});
}

FractionRecords read_fraction_records(InputFile& file, RealArray3& ifrc) {
  // Moves past the header, which would otherwise be taken as the first record.
  read_header_text(file);
  std::int32_t node = 0;
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t year = 0;
  float fraction = 0.0f;
  const textio::Target targets[] = {&node, &row, &col, &year, &fraction};
  FractionRecords read;
  ReadingEnd end;
  file.guard([&] {
    std::string_view line;
    while (file.lines().next_line(line)) {
      // A failing line leaves the loop before it is counted or stored: five good records and a bad
      // sixth give irec 5.
      if (!end.at(textio::parse_record(fraction_record(), line, targets), file)) break;
      ++read.irec;
      if (!std::isfinite(fraction))
        stop_not_finite("Irrigation fraction of row " + decimal(row) + ", column " + decimal(col) +
                            ", year " + decimal(year),
                        fraction);
      // Slot 1 accumulates, so whatever it holds on entry stays in the sum: 0.3, 0.6 and 0.9 for
      // 1944 to 1946 add 0.1 + 0.2 + 0.3 = 0.6. A value for 1950 replaces slot 5.
      store_in_year_slot(ifrc, col, row, year, wide(fraction));
    }
  });
  // Must come before the close, since it reads on after the failed line. It parses into its own
  // variables and stores nothing in ifrc.
  read.notice = end.check_rest(file, [](InputFile& f) {
    std::string_view line;
    if (!f.lines().next_line(line)) return RecordAhead::none;
    // A blank line reads as a record of zeros, but it holds no data.
    if (line.find_first_not_of(" \t") == std::string_view::npos) return RecordAhead::unreadable;
    std::int32_t integers[4] = {};
    float fraction_read = 0.0f;
    const textio::Target record_targets[] = {&integers[0], &integers[1], &integers[2], &integers[3],
                                             &fraction_read};
    return textio::parse_record(fraction_record(), line, record_targets) ? RecordAhead::readable
                                                                         : RecordAhead::unreadable;
  });
  file.close();
  return read;
}

}  // namespace zelkrchtest1
