// The diagnostics table of the delayed-recharge pass: one fixed-column
// record of 249 characters per integrated year of every processed cell,
// "(5i6,6g15.8,g15.8,i7,i5,g15.8,i7,i5,5g15.8)", below a header line whose
// labels end in the last column of their fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// "./TEV_test/QAG_integration.txt" (see fixed_file_name).
std::string diagnostics_file_name();

/// Width of the header and of every record.
inline constexpr std::size_t diagnostics_record_width = 249;
/// A record with its CR LF line end.
inline constexpr std::size_t diagnostics_line_length = diagnostics_record_width + 2;

/// The header line (249 characters).
std::string_view diagnostics_header();

/// Formats one record (249 characters, no line end) at `out`; returns the
/// end of the characters written.
char* format_year_record(char* out, const YearRecord& record) noexcept;
/// The same, for the record that follows `previous` in a series, whose
/// text (249 characters) is at `previous_text`: fields equal to fields of
/// that record are copied from its text.
char* format_year_record(char* out, const YearRecord& record, const YearRecord& previous,
                         const char* previous_text) noexcept;

/// The diagnostics records of a series, each followed by CR LF, at `out`
/// (room for records.size() * diagnostics_line_length characters); returns
/// the end of the characters written.
char* format_series(char* out, const CellSeries& series) noexcept;

/// The diagnostics file, written cell by cell.
class DiagnosticsTable {
 public:
  /// Creates the file and writes the header line.
  explicit DiagnosticsTable(const ModelFolder& folder);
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
