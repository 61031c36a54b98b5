// Field readers: fixed-column records read into targets by a Format, and
// the single integer and real fields they are made of.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "zelkrchtest1/textio/format_spec.hpp"
#include "zelkrchtest1/textio/read_status.hpp"

namespace zelkrchtest1::textio {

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
