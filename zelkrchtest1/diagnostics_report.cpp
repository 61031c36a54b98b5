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
  static_assert(header.size() == diagnostics_record_width);
  return header;
}

char* format_year_record(char* out, const YearRecord& r) noexcept {
  using textio::put_general;
  using textio::put_integer;
  out = put_integer(out, 6, -1, r.node);
  out = put_integer(out, 6, -1, r.row);
  out = put_integer(out, 6, -1, r.col);
  out = put_integer(out, 6, -1, r.kk);
  out = put_integer(out, 6, -1, r.irdt);
  for (const float value : {r.a, r.b, r.r0, r.rdt, r.drch, r.cumulative, r.abserr})
    out = put_general(out, 15, 8, value);
  out = put_integer(out, 7, -1, r.neval);
  out = put_integer(out, 5, -1, r.ier);
  out = put_general(out, 15, 8, r.abserr2);
  out = put_integer(out, 7, -1, r.neval2);
  out = put_integer(out, 5, -1, r.ier2);
  for (const float value : r.samples) out = put_general(out, 15, 8, value);
  return out;
}

DiagnosticsReport::DiagnosticsReport(const RunState& state)
    : file_(state, diagnostics_file_name()) {
  file_.writer().write_line(diagnostics_header());
}

void DiagnosticsReport::write(const YearRecord& record) {
  textio::TextFileWriter& writer = file_.writer();
  char* const start = writer.reserve(diagnostics_record_width);
  writer.commit(static_cast<std::size_t>(format_year_record(start, record) - start));
  writer.end_line();
}

}  // namespace zelkrchtest1
