// Format strings of arbitrary text. A malformed string is rejected with
// std::invalid_argument (format strings are the program's own literals, so
// that is a programming error, not an input error); a string that parses is
// used to write a record and to read that record back.
//
// Input: the format string, then optionally a NUL byte and the bytes that
// supply the items of the record.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_support.hpp"
#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"

namespace {

using zelk_fuzz::require;
namespace textio = zelkrchtest1::textio;
using textio::FieldCode;
using textio::Format;

/// Records wider than this are not written: the check is on what the codes
/// parse to, not on the writer.
constexpr std::size_t widest_record = std::size_t{1} << 16;

void write_and_read_back(const Format& format, zelk_fuzz::ByteSource& values) {
  std::size_t width = 0;
  for (const FieldCode& code : format.codes()) {
    require(code.width >= 0, "a field code with a negative width");
    width += static_cast<std::size_t>(code.width) + 8;  // A without width: 8 characters
    if (width > widest_record) return;
  }
  std::vector<std::int32_t> integers;
  std::vector<float> reals;
  std::vector<std::string> texts;
  integers.reserve(format.codes().size());
  reals.reserve(format.codes().size());
  texts.reserve(format.codes().size());
  std::vector<textio::Item> items;
  for (const FieldCode& code : format.codes()) {
    switch (code.kind) {
      case FieldCode::Kind::integer:
        integers.push_back(static_cast<std::int32_t>(values.word()));
        items.emplace_back(integers.back());
        break;
      case FieldCode::Kind::fixed:
      case FieldCode::Kind::general:
        reals.push_back(static_cast<float>(static_cast<std::int32_t>(values.word())) / 64.0f);
        items.emplace_back(reals.back());
        break;
      case FieldCode::Kind::text:
        texts.push_back(std::string(8, static_cast<char>('a' + values.byte() % 26)));
        items.emplace_back(std::string_view(texts.back()));
        break;
      case FieldCode::Kind::skip:
        break;
    }
  }
  std::string line;
  textio::format_record(format, items, line);

  std::vector<std::int32_t> integers_back(integers.size(), 0);
  std::vector<float> reals_back(reals.size(), 0.0f);
  std::vector<std::string> texts_back(texts.size());
  std::vector<textio::Target> targets;
  std::size_t ni = 0, nr = 0, nt = 0;
  for (const FieldCode& code : format.codes()) {
    if (code.kind == FieldCode::Kind::integer) targets.emplace_back(&integers_back[ni++]);
    if (code.kind == FieldCode::Kind::fixed || code.kind == FieldCode::Kind::general)
      targets.emplace_back(&reals_back[nr++]);
    if (code.kind == FieldCode::Kind::text)
      targets.emplace_back(textio::TextTarget{&texts_back[nt++], 8});
  }
  const textio::ReadStatus status = textio::parse_record(format, line, targets);
  // Only a field of asterisks (a value too wide for it) reads back as bad.
  if (line.find('*') == std::string::npos)
    require(status.ok(), "a written record does not read back");
  if (!status.ok()) return;
  ni = 0;
  std::size_t position = 0;
  for (const FieldCode& code : format.codes()) {
    const auto w = static_cast<std::size_t>(code.width);
    if (code.kind == FieldCode::Kind::integer) {
      if (line.compare(position, w, std::string(w, '*')) != 0)
        require(integers_back[ni] == integers[ni], "an integer field reads back as another");
      ++ni;
    }
    position += code.kind == FieldCode::Kind::text && w == 0 ? 8 : w;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zelk_fuzz::as_text(data, size);
  const std::size_t nul = text.find('\0');
  const std::string_view spec = text.substr(0, nul);
  const std::size_t rest = nul == std::string_view::npos ? size : nul + 1;
  zelk_fuzz::ByteSource values(data + rest, size - rest);
  try {
    const Format format = Format::parse(spec);
    write_and_read_back(format, values);
  } catch (const std::invalid_argument&) {
    // A malformed format string: rejected as designed.
  }
  return 0;
}
