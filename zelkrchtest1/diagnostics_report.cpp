/*
 * Writes the diagnostics table of the delayed-recharge pass: one header line when the report is
 * constructed, then one fixed-width line for each year record. The formatter lays the fields
 * straight into the writer's buffer, so header, field widths and reserved width have to agree.
 */
#include "zelkrchtest1/diagnostics_report.hpp"

#include "zelkrchtest1/textio/format.hpp"

namespace zelkrchtest1 {

std::string diagnostics_file_name() { return fixed_file_name({"TEV_test", "QAG_integration.txt"}); }

std::string_view diagnostics_header() {
  static constexpr std::string_view header =
      "  Node   row   col    kk  irdt              a              b             r0"
      "            rdt      drch(j,i) zelkrdt_jikk+2         abserr  neval  ier"
      "        abserr2 neval2 ier2    fun(a days)   fun(a+91.25)   fun(a+182.5)"
      "  fun(a+273.75)    fun(b days)";
  // The five parts of the header add up to 249 characters; a changed column stops the build here
  // until the width constant follows.
  static_assert(header.size() == diagnostics_record_width);
  return header;
}

// Writes without a bounds check and returns the position past the last character, so the caller
// must provide room for a full record.
char* format_year_record(char* out, const YearRecord& r) noexcept {
  using textio::put_general_field;
  using textio::put_integer_field;
  out = put_integer_field<6>(out, r.node);
  out = put_integer_field<6>(out, r.row);
  out = put_integer_field<6>(out, r.col);
  out = put_integer_field<6>(out, r.kk);
  out = put_integer_field<6>(out, r.irdt);
  for (const float value : {r.a, r.b, r.r0, r.rdt, r.drch, r.cumulative, r.abserr})
    out = put_general_field<15, 8>(out, value);
  out = put_integer_field<7>(out, r.neval);
  out = put_integer_field<5>(out, r.ier);
  out = put_general_field<15, 8>(out, r.abserr2);
  out = put_integer_field<7>(out, r.neval2);
  out = put_integer_field<5>(out, r.ier2);
  for (const float value : r.samples) out = put_general_field<15, 8>(out, value);
  return out;
}

DiagnosticsReport::DiagnosticsReport(const RunState& state)
    : file_(state, diagnostics_file_name()) {
  file_.writer().write_line(diagnostics_header());
}

void DiagnosticsReport::write(const YearRecord& record) {
  textio::TextFileWriter& writer = file_.writer();
  // Room for the whole record is reserved before formatting; the pointer difference then commits
  // just what was written.
  char* const start = writer.reserve(diagnostics_record_width);
  writer.commit(static_cast<std::size_t>(format_year_record(start, record) - start));
  writer.end_line();
}

}  // namespace zelkrchtest1
