// Format strings of field codes, parsed once.
//
// A format string such as "(i6,2i5,3f15.10,i10,2f15.10)" is parsed into a
// Format: the list of its field codes with repeat counts expanded. Records
// are then written (field_writer.hpp) or read (field_reader.hpp) field by
// field. Codes: Iw, Iw.m, Fw.d, Gw.d, A, Aw, nX, with repeat counts and
// letters in either case.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

}  // namespace zelkrchtest1::textio
