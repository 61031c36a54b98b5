/*
 * Reads the model's text files into CellGrid objects, one value and one state per cell. The grid
 * size from the control file fixes how many lines the per-cell files must have and which rows and
 * columns the summary table may name. The delayed-years grid has to be read before the recharge
 * rates, since it decides which of their cells are inactive. Faults in a file's structure throw
 * MapInputError, while a single value field that does not read only marks its cell as unreadable.
 */
#include "rchmap/model_outputs.hpp"

#include <charconv>
#include <string_view>

#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace rchmap {

using zelkrchtest1::textio::decimal;

namespace textio = zelkrchtest1::textio;

namespace {

/// Marker of a cell that the delayed-recharge pass skipped.
constexpr float skipped_cell_marker = -1.0f;
// The last of these lines is the array control record that read_recharge checks.
constexpr std::size_t recharge_header_lines = 3;

std::string where(const std::filesystem::path& file, long line) {
  return file.string() + ", line " + decimal(line) + ": ";
}

textio::LineReader open(const std::filesystem::path& file) {
  textio::LineReader reader(file);
  if (!reader.opened()) throw MapInputError("cannot open " + file.string());
  return reader;
}

/// Columns [first, first + width) of a line (1-based first column), the
/// part beyond the line's end as blanks, as a fixed-column read takes them.
std::string field(std::string_view line, std::size_t first, std::size_t width) {
  // Starting from blanks means a short line needs no special case: columns 2 to 6 of "abc" give
  // "bc" and three blanks. The size test also keeps substr from throwing when the line ends before
  // the field.
  std::string text(width, ' ');
  if (line.size() >= first) {
    const std::string_view part = line.substr(first - 1, width);
    text.replace(0, part.size(), part);
  }
  return text;
}

std::string grid_text(GridSize grid) {
  return decimal(grid.nrow) + " rows x " + decimal(grid.ncol) + " columns";
}

/// Reads one value per cell, a line each, from a field at the start of the
/// line; a field that does not read (asterisks) makes the cell unreadable.
CellGrid read_cell_lines(textio::LineReader& in, const std::filesystem::path& file, GridSize grid,
                         std::size_t width, int decimals) {
  CellGrid cells(grid);
  const std::size_t count = cells.values.size();
  std::string_view line;
  // Line order is storage order, with columns running fastest. In a grid of 3 columns the fifth
  // cell line has n = 4, which is row 2, column 2.
  for (std::size_t n = 0; n < count; ++n) {
    if (!in.next_line(line))
      throw MapInputError(file.string() + " ends after " + decimal(in.line_number()) +
                          " lines; the grid of " + control_file_name + " (" + grid_text(grid) +
                          ") needs one line for each of its " +
                          decimal(static_cast<long long>(count)) + " cells");
    float value = 0.0f;
    const bool read = textio::read_real_field(field(line, 1, width), decimals, value).ok();
    cells.values[n] = value;
    // The state decides whether the value counts; the number stored beside an unreadable state has
    // no meaning.
    cells.states[n] = read ? CellState::value : CellState::unreadable;
  }
  // A surplus line is an error because it means the file belongs to another grid, and its values
  // would land in the wrong cells.
  if (in.next_line(line))
    throw MapInputError(file.string() + " has more lines than the grid of " + control_file_name +
                        " (" + grid_text(grid) + ") has cells");
  return cells;
}

}  // namespace

GridSize read_grid_size(const std::filesystem::path& control_file) {
  textio::LineReader in = open(control_file);
  const char* const names[] = {"ntrs", "nrow", "ncol"};
  // The first entry is read just to reach the two after it, but it too must read as an integer.
  std::int32_t entries[3] = {0, 0, 0};
  for (int e = 0; e < 3; ++e) {
    textio::ListRead read(in);
    const textio::ReadStatus status = read.read(entries[e]);
    if (!status)
      throw MapInputError(control_file.string() + ", entry " + decimal(e + 1) + " (" + names[e] +
                          "): " + status.message());
  }
  const GridSize grid{entries[1], entries[2]};
  // CellGrid converts both numbers to an unsigned size, where a negative one would become huge, so
  // they are checked before any grid is made.
  if (grid.nrow < 1 || grid.ncol < 1)
    throw MapInputError(control_file.string() + " gives a grid of " + grid_text(grid) +
                        "; a map needs at least one row and one column");
  return grid;
}

CellGrid read_delayed_years(const std::filesystem::path& file, GridSize grid) {
  textio::LineReader in = open(file);
  CellGrid years = read_cell_lines(in, file, grid, 15, 8);
  // The exact comparison works because -1 has an exact float form. Unreadable cells are left out,
  // as their stored value means nothing.
  for (std::size_t n = 0; n < years.values.size(); ++n)
    if (years.states[n] == CellState::value && years.values[n] == skipped_cell_marker)
      years.states[n] = CellState::inactive;
  return years;
}

CellGrid read_recharge(const std::filesystem::path& file, const CellGrid& delayed_years) {
  textio::LineReader in = open(file);
  std::string_view line;
  for (std::size_t n = 0; n < recharge_header_lines; ++n) {
    if (!in.next_line(line))
      throw MapInputError(file.string() + " ends within its " +
                          decimal(static_cast<long long>(recharge_header_lines)) + " header lines");
  }
  // After the loop, line still holds the third header line. A shorter line is no problem for
  // substr, which returns what there is and so fails the comparison.
  if (line.substr(0, 8) != "INTERNAL")
    throw MapInputError(where(file, 3) +
                        "not a recharge package file: the array control record should begin "
                        "with INTERNAL");
  CellGrid rates = read_cell_lines(in, file, delayed_years.size, 10, 8);
  // Runs after the read so that inactive wins over both a value and an unreadable field.
  for (std::size_t n = 0; n < rates.values.size(); ++n)
    if (delayed_years.states[n] == CellState::inactive) rates.states[n] = CellState::inactive;
  return rates;
}

CellGrid read_depth_to_water(const std::filesystem::path& file, GridSize grid) {
  textio::LineReader in = open(file);
  // A new grid has each cell inactive, so cells that the table does not list need no further step.
  CellGrid depth(grid);
  std::string_view line;
  if (!in.next_line(line) || line.substr(0, 5) != " Node")
    throw MapInputError(where(file, 1) + "not a summary table: the header should begin with Node");
  // Columns of "(i6,2i5,3f15.10,i10,2f15.10)": row 7-11, column 12-16,
  // depth to water 87-101.
  while (in.next_line(line)) {
    // A row or column that does not read stops the whole file, since the line could not be placed;
    // a bad depth below costs only its own cell.
    std::int32_t row = 0, col = 0;
    if (!textio::read_integer_field(field(line, 7, 5), row).ok() ||
        !textio::read_integer_field(field(line, 12, 5), col).ok())
      throw MapInputError(where(file, in.line_number()) + "row and column do not read");
    // index() does no range check of its own, so this test must come before it to keep the writes
    // inside the vectors.
    if (row < 1 || row > grid.nrow || col < 1 || col > grid.ncol)
      throw MapInputError(where(file, in.line_number()) + "row " + decimal(row) + ", column " +
                          decimal(col) + " is outside the grid of " + control_file_name + " (" +
                          grid_text(grid) + ")");
    // With 10 columns, row 2, column 3 gives 1 * 10 + 2 = 12. If a cell is listed twice, the later
    // line replaces the earlier one.
    const std::size_t n = depth.index(row, col);
    float value = 0.0f;
    const bool read = textio::read_real_field(field(line, 87, 15), 10, value).ok();
    depth.values[n] = value;
    depth.states[n] = read ? CellState::value : CellState::unreadable;
  }
  return depth;
}

}  // namespace rchmap
