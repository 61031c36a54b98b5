// The diagnostics table of the delayed-recharge pass: one fixed-column
// record of 249 characters per integrated year of every processed cell,
// "(5i6,6g15.8,g15.8,i7,i5,g15.8,i7,i5,5g15.8)", below a header line whose
// labels end in the last column of their fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/run/run_state.hpp"

namespace zelkrchtest1 {

/// "./TEV_test/QAG_integration.txt" (see fixed_file_name).
std::string diagnostics_file_name();

/// Width of the header and of every record.
inline constexpr std::size_t diagnostics_record_width = 249;
/// A record with its CR LF line end.
inline constexpr std::size_t diagnostics_line_length = diagnostics_record_width + 2;

/// The header line (249 characters).
std::string_view diagnostics_header();

/// Everything one record shows about one year of a cell's series.
struct YearRecord {
  std::int32_t node = 0, row = 0, col = 0, kk = 0, irdt = 0;
  float a = 0, b = 0, r0 = 0, rdt = 0, drch = 0, cumulative = 0, abserr = 0;
  std::int32_t neval = 0, ier = 0;
  float abserr2 = 0;
  std::int32_t neval2 = 0, ier2 = 0;
  // The kernel at a, a + 91.25, a + 182.5, a + 273.75 and b.
  std::array<float, 5> samples{};
};

/// Formats one record (249 characters, no line end) at `out`; returns the
/// end of the characters written.
char* format_year_record(char* out, const YearRecord& record) noexcept;
/// The same, for the record that follows `previous` in a series, whose
/// text (249 characters) is at `previous_text`: fields equal to fields of
/// that record are copied from its text.
char* format_year_record(char* out, const YearRecord& record, const YearRecord& previous,
                         const char* previous_text) noexcept;

class DiagnosticsReport {
 public:
  /// Creates the file and writes the header line.
  explicit DiagnosticsReport(const RunState& state);
  void write(const YearRecord& record);
  /// Writes records already formatted, line ends included.
  void write_lines(std::string_view lines) { file_.writer().append(lines); }
  /// Room for `n` characters of records formatted in place; commit() the
  /// number written.
  char* reserve(std::size_t n) { return file_.writer().reserve(n); }
  void commit(std::size_t n) noexcept { file_.writer().commit(n); }
  /// Stops the run if a write has failed so far.
  void check() { file_.check(); }
  void close() { file_.close(); }

 private:
  OutputFile file_;
};

}  // namespace zelkrchtest1
