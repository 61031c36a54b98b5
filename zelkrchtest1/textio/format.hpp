// Format strings of field codes and fixed-column records.
//
// A format string such as "(i6,2i5,3f15.10,i10,2f15.10)" is parsed once into
// a Format; records are then written or read field by field. Codes: Iw, Iw.m,
// Fw.d, Gw.d, A, Aw, nX, with repeat counts and letters in either case.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkrchtest1/textio/read_status.hpp"

namespace zelkrchtest1::textio {

struct FieldCode {
  enum class Kind : std::uint8_t { integer, fixed, general, text, skip };
  Kind kind;
  int width;   // w (0 for A without width); n for nX
  int digits;  // m of Iw.m (-1 if absent), d of Fw.d / Gw.d
};

class Format {
 public:
  /// Parses a format string; repeat counts are expanded. Throws
  /// std::invalid_argument for a malformed string (a programming error),
  /// also for a repeat count, width or digit count above 65536, an
  /// expansion to more than 65536 codes or groups nested over 64 deep.
  static Format parse(std::string_view spec);
  [[nodiscard]] std::span<const FieldCode> codes() const noexcept { return codes_; }

 private:
  std::vector<FieldCode> codes_;
};

/// One data item of a written record.
using Item = std::variant<std::int32_t, float, std::string_view>;

/// Appends the characters of one record (no line end) to `line`.
void format_record(const Format& format, std::span<const Item> items, std::string& line);

// Field writers: each writes exactly w characters at `out` and returns out + w.
// They are the building blocks of format_record and of the hot output loops.
char* put_integer(char* out, int w, int m, std::int32_t value) noexcept;  // Iw, Iw.m (m < 0: none)
char* put_fixed(char* out, int w, int d, float value) noexcept;           // Fw.d
char* put_general(char* out, int w, int d, float value) noexcept;         // Gw.d

/// One target of a fixed-column read.
struct TextTarget {
  std::string* text;
  int length;  // the target's length in characters
};
using Target = std::variant<std::int32_t*, float*, TextTarget>;

/// Reads one line into the targets. On failure the failing target and the
/// ones after it are left unchanged.
ReadStatus parse_record(const Format& format, std::string_view line,
                        std::span<const Target> targets);

// Field readers for the fixed-column codes (the field text is exactly the w
// characters taken from the line, blank-padded when the line ended earlier).
ReadStatus read_integer_field(std::string_view field, std::int32_t& value) noexcept;
ReadStatus read_real_field(std::string_view field, int d, float& value) noexcept;

}  // namespace zelkrchtest1::textio
