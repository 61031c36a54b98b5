#include "zelkrchtest1/input/data_files.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "quadrature/single.hpp"
#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;

using quadrature::single;
using quadrature::wide;

namespace {

/// Reads the header line and, when `echo`, writes it as one blank and the
/// header text without trailing blanks.
void read_header(RunState& state, InputFile& file, bool echo) {
  const std::string header = file.read_text(header_length);
  if (echo) state.say(" " + header);
}

bool fits_integer(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

/// The console line of the return-flow reader: 70, " yrs rf data ", nodes,
/// " nodes ", nrecs, " nrecs".
std::string return_flow_line(std::int32_t nyrs2, std::int64_t nodes, std::int64_t nrecs) {
  if (fits_integer(nodes) && fits_integer(nrecs))
    return textio::list_write({nyrs2, " yrs rf data ", static_cast<std::int32_t>(nodes), " nodes ",
                               static_cast<std::int32_t>(nrecs), " nrecs"});
  // Counts beyond the 4-byte range (only from absurd grid dimensions) keep
  // the layout of free-format integers: right-justified in 11 characters.
  const auto field = [](std::int64_t value) {
    std::string text = decimal(value);
    if (text.size() < 11) text.insert(0, 11 - text.size(), ' ');
    return text;
  };
  return textio::list_write({nyrs2, " yrs rf data "}) + " " + field(nodes) + "  nodes  " +
         field(nrecs) + "  nrecs";
}

/// The record layout of the irrigation fraction file.
const textio::Format& fraction_record() {
  static const textio::Format record = textio::Format::parse("(i6,3i5,f10.7)");
  return record;
}

/// What the look at the rest of a file finds at its next record.
enum class RecordAhead {
  none,        // the end of the file
  readable,    // a record that reads
  unreadable,  // a line that does not read as a record (or a blank one)
};

/// One free-format record read into `items` (the lines it takes are
/// consumed; a record cut short by the end of the file counts as none).
template <class... Items>
RecordAhead free_format_record(InputFile& file, Items&... items) {
  textio::ListRead list(file.lines());
  textio::ReadStatus status;
  // After a failure every further item gives the same failure.
  ((status = list.read(items)), ...);
  if (status) return RecordAhead::readable;
  return status.error == textio::ReadError::end_of_file ? RecordAhead::none
                                                        : RecordAhead::unreadable;
}

/// The end of the reading loop of a file that is read "until the first read
/// that fails" (zones, precipitation, irrigation fraction).
///
/// A plain end of the file ends the reading silently. A record that does
/// not parse ends it too, but data after it would be lost without a word:
/// so the rest of the file is read ahead, record by record, resuming on the
/// line after each one that does not read. When a readable record follows,
/// the run stops at the damaged line; when none does (a footer, trailing
/// notes), the reading ends there and one notice line says how many lines
/// were not read.
class ReadingEnd {
 public:
  /// Passes `status` through; a failure is remembered with the line where
  /// it happened (the first failure counts).
  bool at(const textio::ReadStatus& status, const InputFile& file) {
    if (!status && failure_.ok()) {
      failure_ = status;
      line_ = file.line_number();
    }
    return status.ok();
  }

  /// After the reading loop (and after the failing read has given up its
  /// line): `next` reads one record ahead and tells what it found.
  /// Returns the notice line for a reading that ended before unreadable
  /// lines only, and an empty text when nothing is to be said.
  template <class Next>
  [[nodiscard]] std::string check_rest(InputFile& file, Next&& next) const {
    // Reading that ended at the end of the file (also inside a record) lost
    // nothing that could be read.
    if (failure_.ok() || failure_.error == textio::ReadError::end_of_file) return {};
    std::int64_t readable = 0;
    for (RecordAhead found = next(file); found != RecordAhead::none; found = next(file))
      if (found == RecordAhead::readable) ++readable;
    const std::string why = " does not parse as a record (" + failure_.message() + ")";
    if (readable > 0) {
      Stop stop("Line " + decimal(line_) + " of file '" + file.name() + "'" + why + ", but " +
                    decimal(readable) +
                    (readable == 1 ? " readable record follows it" : " readable records follow it"),
                exit_input_error);
      stop.add_place(place_at_line(file.name(), line_));
      throw stop;
    }
    const std::int64_t unread = file.line_number() - line_ + 1;
    return "reading of file '" + file.name() + "' ended at line " + decimal(line_) + ", which" +
           why + "; lines not read: " + decimal(unread) + ", none of them a readable record";
  }

 private:
  textio::ReadStatus failure_;
  std::int64_t line_ = 0;
};

}  // namespace

void read_zone_file(RunState& s, InputFile& file) {
  read_header(s, file, true);
  std::int32_t row = 0;
  std::int32_t col = 0;
  ReadingEnd end;
  file.guard([&] {
    for (;;) {
      textio::ListRead list(file.lines());
      if (!end.at(list.read(row), file) || !end.at(list.read(col), file)) break;
      if (!end.at(list.read(s.izone(col, row)), file)) break;
    }
  });
  s.notice(end.check_rest(file, [](InputFile& f) {
    std::int32_t row_read = 0;
    std::int32_t col_read = 0;
    float zone_read = 0.0f;
    return free_format_record(f, row_read, col_read, zone_read);
  }));
  file.close();
}

void read_precipitation_file(RunState& s, InputFile& file) {
  read_header(s, file, true);
  // The count includes the read that ends the loop.
  std::int32_t count = 0;
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t k = 0;
  ReadingEnd end;
  file.guard([&] {
    for (;;) {
      textio::ListRead list(file.lines());
      ++count;
      if (!end.at(list.read(row), file) || !end.at(list.read(col), file) ||
          !end.at(list.read(k), file))
        break;
      float& precipitation = s.prcp(col, row, static_cast<std::int64_t>(k) + 1);
      if (!end.at(list.read(precipitation), file)) break;
      // An infinite amount (the word Infinity, or a number beyond the
      // largest 4-byte real) would give the cell an infinite recharge and
      // an infinite or NaN delayed recharge in the result files.
      if (std::isinf(precipitation))
        stop_not_finite("Precipitation of row " + decimal(row) + ", column " + decimal(col) +
                            ", period " + decimal(k),
                        precipitation);
    }
  });
  s.notice(end.check_rest(file, [](InputFile& f) {
    std::int32_t row_read = 0;
    std::int32_t col_read = 0;
    std::int32_t k_read = 0;
    float amount_read = 0.0f;
    return free_format_record(f, row_read, col_read, k_read, amount_read);
  }));
  file.close();
  // The element named by the last row, column and period read. When no
  // record was read, or the failing read left an index outside the grid,
  // there is no such element and 0.0 is shown.
  const std::int64_t period = static_cast<std::int64_t>(k) + 1;
  const float value = s.prcp.contains({col, row, period}) ? s.prcp(col, row, period) : 0.0f;
  s.say(textio::list_write({count, row, col, k, value}));
}

std::string read_header_text(InputFile& file) { return file.read_text(header_length); }

void announce_return_flow(RunState& s, const std::string& header) {
  s.say(" " + header);
  s.nyrs2 = return_flow_years;
  s.say(return_flow_line(s.nyrs2, s.nodes, return_flow_records(s)));
}

std::int64_t return_flow_records(const RunState& s) noexcept {
  return std::int64_t{return_flow_years} * s.nodes;
}

void read_return_flow_records(RunState& s, InputFile& file, const std::atomic<bool>* cancel) {
  const std::int64_t nrecs = return_flow_records(s);
  // Only the fourth real, the return-flow amount, is used.
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t year = 0;
  float unused1 = 0.0f;
  float unused2 = 0.0f;
  float unused3 = 0.0f;
  float amount = 0.0f;
  file.guard([&] {
    for (std::int64_t n = 0; n < nrecs; ++n) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return;
      textio::ListRead list(file.lines());
      file.require(list.read(row));
      file.require(list.read(col));
      file.require(list.read(year));
      file.require(list.read(unused1));
      file.require(list.read(unused2));
      file.require(list.read(unused3));
      file.require(list.read(amount));
      // An infinite or NaN amount would reach the recharge rates of the
      // result files.
      if (!std::isfinite(amount))
        stop_not_finite("Return flow of row " + decimal(row) + ", column " + decimal(col) +
                            ", year " + decimal(year),
                        amount);
      if (year <= last_year_of_slot_one) {
        // The early years average into slot 1.
        float& slot = s.rtrn(col, row, 1);
        slot = single(wide(slot) + wide(amount) * wide(return_flow_factor) / 3.0);
      } else {
        s.rtrn(col, row, year_slot(year)) = single(wide(amount) * wide(return_flow_factor));
      }
    }
  });
  file.close();
}

void read_return_flow_file(RunState& s, InputFile& file) {
  announce_return_flow(s, read_header_text(file));
  read_return_flow_records(s, file);
}

void read_fraction_file(RunState& s, InputFile& file) {
  const FractionRecords read = read_fraction_records(s, file);
  s.notice(read.notice);
  s.say(fraction_line(read.irec, file.name()));
}

std::string fraction_line(std::int32_t irec, const std::string& name) {
  return textio::list_write({"irec=", irec, " file " + name});
}

FractionRecords read_fraction_records(RunState& s, InputFile& file) {
  read_header(s, file, false);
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
      if (!end.at(textio::parse_record(fraction_record(), line, targets), file)) break;
      ++read.irec;
      if (!std::isfinite(fraction))
        stop_not_finite("Irrigation fraction of row " + decimal(row) + ", column " + decimal(col) +
                            ", year " + decimal(year),
                        fraction);
      if (year <= last_year_of_slot_one) {
        float& slot = s.ifrc(col, row, 1);
        slot = single(wide(slot) + wide(fraction) / 3.0);
      } else {
        s.ifrc(col, row, year_slot(year)) = fraction;
      }
    }
  });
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

namespace {

/// Reads exactly one record per grid cell (row, column, value) straight into
/// the cell's element of `array`; a record that fails stops the run, and so
/// does a real value that is infinite or not a number (`what` names it).
template <class Array>
void read_one_value_per_cell(RunState& s, InputFile& file, Array& array,
                             std::string_view what = {}) {
  read_header(s, file, false);
  std::int32_t row = 0;
  std::int32_t col = 0;
  file.guard([&] {
    for (std::int64_t n = 0; n < s.nodes; ++n) {
      textio::ListRead list(file.lines());
      file.require(list.read(row));
      file.require(list.read(col));
      auto& value = array(col, row);
      file.require(list.read(value));
      if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(value)>>) {
        if (!std::isfinite(value))
          stop_not_finite(
              std::string(what) + " of row " + decimal(row) + ", column " + decimal(col), value);
      }
    }
  });
  file.close();
}

}  // namespace

void read_land_surface_file(RunState& s, InputFile& file) {
  read_one_value_per_cell(s, file, s.surf, "Land-surface elevation");
}

void read_active_cells_file(RunState& s, InputFile& file) {
  read_one_value_per_cell(s, file, s.iac);
}

}  // namespace zelkrchtest1
