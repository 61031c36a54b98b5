// Readers of the six data files. Each takes the opened file, reads its
// header and records into the arrays it fills, and closes it; the readers
// of the zone and precipitation files also write their console lines.
//
// Every record names its cell by row first and column second and goes to
// element (column, row). Free-format records are read item by item, so that
// once a record's row and column are read its value is read straight into
// the array element they select: a null value or a slash leaves that element
// as it was. A row or column outside the grid stops the run with the array's
// bounds message, located at the record's line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "zelkrchtest1/input/input_file.hpp"
#include "zelkrchtest1/input/run_dimensions.hpp"
#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/console.hpp"

namespace zelkrchtest1 {

/// Length of the text a header line is read into.
inline constexpr int header_length = 80;

/// Year slot of a calendar year in the return-flow and fraction files: years
/// up to 1946 share slot 1, later years Y go to slot Y - 1945.
inline constexpr std::int32_t last_year_of_slot_one = 1946;
inline constexpr std::int64_t year_slot(std::int32_t year) noexcept {
  return year <= last_year_of_slot_one ? 1 : static_cast<std::int64_t>(year) - 1945;
}

/// Stores a cell's value of a calendar year in its year slot of `array`
/// (return-flow recharge, irrigation fraction): a year up to 1946 adds a
/// third of it to slot 1, where those years average; a later year replaces
/// its slot. `value` is the formula's unrounded value, rounded once here.
void store_in_year_slot(RealArray3& array, std::int32_t col, std::int32_t row, std::int32_t year,
                        double value);

/// Return-flow amounts are multiplied by 1/29200 (as the nearest float) to
/// give a recharge rate.
inline constexpr float return_flow_factor = 3.4246575e-05f;

/// Number of year slots of return-flow data in every run.
inline constexpr std::int32_t return_flow_years = 70;

/// The header line of a data file (its first 80 characters, trailing
/// blanks removed); stops the run at end of file.
std::string read_header_text(InputFile& file);
/// Reads the header line and echoes it: one blank and the header text.
void echo_header(const Console& console, InputFile& file);

/// Recharge zones: "row column zone" records into izone until the first read
/// that fails. Echoes the header.
void read_zone_file(const Console& console, InputFile& file, RealArray2& izone);

/// Precipitation: "row column k precipitation" records into prcp(j, i, k + 1)
/// until the first read that fails. Echoes the header, then the read count
/// (failing read included) and the last record's row, column, period and
/// value.
void read_precipitation_file(const Console& console, InputFile& file, RealArray3& prcp);

// Irrigation return flow: exactly 70 x nodes records "row column year x x x
// amount". Its reading is in two parts, so that the records can be read on
// another thread while the precipitation file is read (the run sequence then
// replays the console lines and any stop in order): read_header_text and
// read_return_flow_records, then announce_return_flow at the file's step.

/// Echoes the header, sets nyrs2 to 70 and writes the record-count line.
void announce_return_flow(const Console& console, RunDimensions& dimensions,
                          const std::string& header);
/// Number of return-flow records: 70 x nodes.
std::int64_t return_flow_records(std::int64_t nodes) noexcept;
/// Reads the records after the header into rtrn (no console line), then
/// closes the file; returns early, with the file partly read, once `cancel`
/// is set. A missing or bad record stops the run.
void read_return_flow_records(InputFile& file, std::int64_t nodes, RealArray3& rtrn,
                              const std::atomic<bool>* cancel = nullptr);

/// What reading the irrigation fraction file found: the number of records
/// read and the notice of a reading that ended before unreadable lines
/// (empty when there is none). The run sequence shows both at the file's
/// step.
struct FractionRecords {
  std::int32_t irec = 0;
  std::string notice;
};
/// Irrigation fraction: "(i6,3i5,f10.7)" records node, row, column, year,
/// fraction into ifrc until the first read that fails.
FractionRecords read_fraction_records(InputFile& file, RealArray3& ifrc);
/// The "irec=" line of a fraction file of `irec` records.
std::string fraction_line(std::int32_t irec, const std::string& name);

/// Land-surface elevation: exactly `nodes` records "row column elevation".
void read_land_surface_file(InputFile& file, std::int64_t nodes, RealArray2& surf);

/// Active cells: exactly `nodes` records "row column flag".
void read_active_cells_file(InputFile& file, std::int64_t nodes, IntArray2& iac);

}  // namespace zelkrchtest1
