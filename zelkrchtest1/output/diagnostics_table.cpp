/*
 * Turns the year records of a cell's series into fixed-column text and writes them through an
 * OutputFile. format_series walks the records and hands each one, after the first, its predecessor
 * and that predecessor's text. Fields known to repeat are copied from that text, and format_fields
 * then fills the others around them. Both steps rely on the same fixed column offsets, so a change
 * of field width or order must be made in the constants, the header and format_fields together.
 */
#include "zelkrchtest1/output/diagnostics_table.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "zelkrchtest1/textio/field_writer.hpp"

namespace zelkrchtest1 {

std::string diagnostics_file_name() { return fixed_file_name({"TEV_test", "QAG_integration.txt"}); }

std::string_view diagnostics_header() {
  static constexpr std::string_view header =
      "  Node   row   col    kk  irdt              a              b             r0"
      "            rdt      drch(j,i) zelkrdt_jikk+2         abserr  neval  ier"
      "        abserr2 neval2 ier2    fun(a days)   fun(a+91.25)   fun(a+182.5)"
      "  fun(a+273.75)    fun(b days)";
  static_assert(header.size() == diagnostics_record_width);
  return header;
}

namespace {

// Columns of the record's fields (0-based) that the records of one series
// often share with the record before.
constexpr std::size_t cell_column = 0;  // node, row and column: 18 characters
// Offsets are sums of the widths before them: five 6-wide integers put a at 30, b at 45 and r0 at
// 60. The first sample starts at 30 + 7*15 + 7 + 5 + 15 + 7 + 5 = 174 and the fifth at 174 + 4*15
// = 234.
constexpr std::size_t cell_width = 18;
constexpr std::size_t a_column = 30;
constexpr std::size_t b_column = 45;
constexpr std::size_t r0_column = 60;
constexpr std::size_t first_sample_column = 174;
constexpr std::size_t last_sample_column = 234;
constexpr std::size_t general_width = 15;

// Compares bit patterns because == treats 0.0 and -0.0 as equal though their text may differ, and
// never matches a NaN with itself.
bool same_bits(float x, float y) noexcept {
  return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}

// The record's fields; those marked in `reused` are already in place.
struct Reused {
  bool cell = false, a = false, r0 = false, first_sample = false;
};

char* format_fields(char* out, const YearRecord& r, const Reused& reused) noexcept {
  using textio::put_general_field;
  using textio::put_integer_field;
  char* const line = out;
  if (!reused.cell) {
    out = put_integer_field<6>(out, r.node);
    out = put_integer_field<6>(out, r.row);
    out = put_integer_field<6>(out, r.col);
  }
  // Restarts from the line's beginning because out has not moved when the cell fields were reused.
  out = put_integer_field<6>(line + cell_width, r.kk);
  out = put_integer_field<6>(out, r.irdt);
  if (!reused.a) put_general_field<15, 8>(out, r.a);
  // Positioned by column for the same reason: a may have been skipped.
  out = put_general_field<15, 8>(line + b_column, r.b);
  if (!reused.r0) put_general_field<15, 8>(out, r.r0);
  // Steps over r0 whether it was written here or copied earlier.
  out += general_width;
  for (const float value : {r.rdt, r.drch, r.cumulative, r.abserr})
    out = put_general_field<15, 8>(out, value);
  out = put_integer_field<7>(out, r.neval);
  out = put_integer_field<5>(out, r.ier);
  out = put_general_field<15, 8>(out, r.abserr2);
  out = put_integer_field<7>(out, r.neval2);
  out = put_integer_field<5>(out, r.ier2);
  if (!reused.first_sample) put_general_field<15, 8>(out, r.samples[0]);
  out += general_width;
  for (std::size_t n = 1; n < r.samples.size(); ++n)
    out = put_general_field<15, 8>(out, r.samples[n]);
  return out;
}

}  // namespace

char* format_year_record(char* out, const YearRecord& r) noexcept {
  return format_fields(out, r, {});
}

char* format_year_record(char* out, const YearRecord& r, const YearRecord& previous,
                         const char* previous_text) noexcept {
  // Equal values give equal text: within a series the cell stays the same,
  // a year begins where the one before ended (a, and the kernel sample
  // there), and past the ramp the yearly rate is constant.
  Reused reused;
  reused.cell = r.node == previous.node && r.row == previous.row && r.col == previous.col;
  // Compares with the previous b, not the previous a: after a year from 10 to 11, the next a of 11
  // takes its text from the old b column.
  reused.a = same_bits(r.a, previous.b);
  reused.r0 = same_bits(r.r0, previous.r0);
  reused.first_sample = same_bits(r.samples[0], previous.samples[4]);
  // The copies must use exactly the flags passed on to format_fields, as a field marked but not
  // copied would keep whatever the buffer held.
  if (reused.cell) std::memcpy(out + cell_column, previous_text + cell_column, cell_width);
  if (reused.a) std::memcpy(out + a_column, previous_text + b_column, general_width);
  if (reused.r0) std::memcpy(out + r0_column, previous_text + r0_column, general_width);
  if (reused.first_sample)
    std::memcpy(out + first_sample_column, previous_text + last_sample_column, general_width);
  return format_fields(out, r, reused);
}

char* format_series(char* out, const CellSeries& series) noexcept {
  const YearRecord* previous = nullptr;
  const char* previous_text = nullptr;
  for (const YearRecord& record : series.records) {
    char* const line = out;
    out = previous == nullptr ? format_year_record(out, record)
                              : format_year_record(out, record, *previous, previous_text);
    *out++ = '\r';
    *out++ = '\n';
    previous = &record;
    // The next record copies from this line, so the buffer must stay in place and unchanged until
    // the series is finished.
    previous_text = line;
  }
  return out;
}

DiagnosticsTable::DiagnosticsTable(const ModelFolder& folder)
    : file_(folder, diagnostics_file_name()) {
  file_.writer().write_line(diagnostics_header());
}

}  // namespace zelkrchtest1
