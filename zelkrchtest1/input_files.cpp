#include "zelkrchtest1/input_files.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "quadrature/single.hpp"
#include "zelkrchtest1/textio/format.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace zelkrchtest1 {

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

}  // namespace

void read_zone_file(RunState& s, InputFile& file) {
  read_header(s, file, true);
  std::int32_t row = 0;
  std::int32_t col = 0;
  file.guard([&] {
    for (;;) {
      textio::ListRead list(file.lines());
      if (!list.read(row) || !list.read(col)) break;
      if (!list.read(s.izone(col, row))) break;
    }
  });
  file.close();
}

void read_precipitation_file(RunState& s, InputFile& file) {
  read_header(s, file, true);
  // The count includes the read that ends the loop.
  std::int32_t count = 0;
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t k = 0;
  file.guard([&] {
    for (;;) {
      textio::ListRead list(file.lines());
      ++count;
      if (!list.read(row) || !list.read(col) || !list.read(k)) break;
      float& precipitation = s.prcp(col, row, static_cast<std::int64_t>(k) + 1);
      if (!list.read(precipitation)) break;
      // An infinite amount (the word Infinity, or a number beyond the
      // largest 4-byte real) would give the cell an infinite recharge and
      // an infinite or NaN delayed recharge in the result files.
      if (std::isinf(precipitation))
        stop_input("Precipitation of row " + decimal(row) + ", column " + decimal(col) +
                   ", period " + decimal(k) + " is infinite");
    }
  });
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
  static const textio::Format record = textio::Format::parse("(i6,3i5,f10.7)");
  read_header(s, file, false);
  std::int32_t node = 0;
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t year = 0;
  float fraction = 0.0f;
  const textio::Target targets[] = {&node, &row, &col, &year, &fraction};
  // Counts the records read successfully.
  std::int32_t irec = 0;
  file.guard([&] {
    std::string_view line;
    while (file.lines().next_line(line)) {
      if (!textio::parse_record(record, line, targets)) break;
      ++irec;
      if (year <= last_year_of_slot_one) {
        float& slot = s.ifrc(col, row, 1);
        slot = single(wide(slot) + wide(fraction) / 3.0);
      } else {
        s.ifrc(col, row, year_slot(year)) = fraction;
      }
    }
  });
  file.close();
  s.say(textio::list_write({"irec=", irec, " file " + file.name()}));
}

namespace {

/// Reads exactly one record per grid cell (row, column, value) straight into
/// the cell's element of `array`; a record that fails stops the run.
template <class Array>
void read_one_value_per_cell(RunState& s, InputFile& file, Array& array) {
  read_header(s, file, false);
  std::int32_t row = 0;
  std::int32_t col = 0;
  file.guard([&] {
    for (std::int64_t n = 0; n < s.nodes; ++n) {
      textio::ListRead list(file.lines());
      file.require(list.read(row));
      file.require(list.read(col));
      file.require(list.read(array(col, row)));
    }
  });
  file.close();
}

}  // namespace

void read_land_surface_file(RunState& s, InputFile& file) {
  read_one_value_per_cell(s, file, s.surf);
}

void read_active_cells_file(RunState& s, InputFile& file) {
  read_one_value_per_cell(s, file, s.iac);
}

}  // namespace zelkrchtest1
