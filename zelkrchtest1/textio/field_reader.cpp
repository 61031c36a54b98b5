// Field readers of fixed-column records: every number goes through the
// text layer's parsing (number_text.hpp), blanks are ignored wherever they
// stand, and a line shorter than its record reads as padded with blanks.
#include "zelkrchtest1/textio/field_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "zelkrchtest1/textio/number_text.hpp"

namespace zelkrchtest1::textio {

namespace {

// A field of a fixed-column line: the w characters from `position`, or a
// blank-padded copy when the line ends earlier.
class FieldText {
 public:
  FieldText(std::string_view line, std::size_t position, std::size_t width) {
    if (position + width <= line.size()) {
      view_ = line.substr(position, width);
      return;
    }
    const std::string_view present =
        position < line.size() ? line.substr(position) : std::string_view{};
    char* buffer = local_.data();
    if (width > local_.size()) {
      heap_.assign(width, ' ');
      buffer = heap_.data();
    } else {
      std::memset(buffer, ' ', width);
    }
    if (!present.empty()) std::memcpy(buffer, present.data(), present.size());
    view_ = std::string_view(buffer, width);
  }
  FieldText(const FieldText&) = delete;
  FieldText& operator=(const FieldText&) = delete;
  [[nodiscard]] std::string_view view() const noexcept { return view_; }

 private:
  std::array<char, 64> local_;
  std::string heap_;
  std::string_view view_;
};

[[noreturn]] void item_mismatch(const char* what) { throw std::invalid_argument(what); }

}  // namespace

ReadStatus read_integer_field(std::string_view field, std::int32_t& value) noexcept {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) {
    value = 0;
    return {};
  }
  bool negative = false;
  if (field[i] == '+' || field[i] == '-') {
    // A sign in the last column is a bad value; a sign followed by blanks is 0.
    if (i + 1 == field.size()) return {ReadError::bad_integer_field, 0};
    negative = field[i] == '-';
    ++i;
  }
  // Blanks are ignored wherever they stand: gather the digits, leading
  // zeros dropped; more than 10 significant digits cannot fit 32 bits.
  std::array<char, 11> digits;
  std::size_t count = 0;
  bool too_long = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return {ReadError::bad_integer_field, 0};
    if (count == 0 && c == '0') continue;
    if (count == digits.size()) {
      too_long = true;
      continue;
    }
    digits[count++] = c;
  }
  if (too_long) return {ReadError::integer_field_overflow, 0};
  std::int64_t magnitude = 0;
  if (count > 0) std::from_chars(digits.data(), digits.data() + count, magnitude);
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > std::numeric_limits<std::int32_t>::max() ||
      signed_value < std::numeric_limits<std::int32_t>::min()) {
    return {ReadError::integer_field_overflow, 0};
  }
  value = static_cast<std::int32_t>(signed_value);
  return {};
}

ReadStatus read_real_field(std::string_view field, int d, float& value) noexcept {
  // Blanks are ignored wherever they stand; the rest is the number's text.
  std::array<char, 128> local;
  std::string heap;
  char* text = local.data();
  if (field.size() > local.size()) {
    try {
      heap.resize(field.size());
    } catch (...) {
      return {ReadError::bad_real_field, 0};
    }
    text = heap.data();
  }
  std::size_t length = 0;
  for (const char c : field) {
    if (c != ' ') text[length++] = c;
  }
  float result = 0.0f;
  if (length > 0 && detail::parse_real(std::string_view(text, length), d, true, result) !=
                        detail::NumberParse::ok) {
    return {ReadError::bad_real_field, 0};
  }
  value = result;
  return {};
}

ReadStatus parse_record(const Format& format, std::string_view line,
                        std::span<const Target> targets) {
  std::size_t position = 0;
  std::size_t next = 0;
  for (const FieldCode& code : format.codes()) {
    if (code.kind == FieldCode::Kind::skip) {
      position += static_cast<std::size_t>(code.width);
      continue;
    }
    if (next == targets.size()) return {};
    const Target& target = targets[next++];
    const int item = static_cast<int>(next);
    switch (code.kind) {
      case FieldCode::Kind::integer: {
        auto* const* destination = std::get_if<std::int32_t*>(&target);
        if (destination == nullptr) item_mismatch("parse_record: I field needs an integer target");
        const FieldText field(line, position, static_cast<std::size_t>(code.width));
        ReadStatus status = read_integer_field(field.view(), **destination);
        if (!status) {
          status.item = item;
          return status;
        }
        position += static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::fixed:
      case FieldCode::Kind::general: {
        auto* const* destination = std::get_if<float*>(&target);
        if (destination == nullptr)
          item_mismatch("parse_record: F and G fields need a real target");
        const FieldText field(line, position, static_cast<std::size_t>(code.width));
        ReadStatus status = read_real_field(field.view(), code.digits, **destination);
        if (!status) {
          status.item = item;
          return status;
        }
        position += static_cast<std::size_t>(code.width);
        break;
      }
      case FieldCode::Kind::text: {
        const auto* destination = std::get_if<TextTarget>(&target);
        if (destination == nullptr) item_mismatch("parse_record: A field needs a text target");
        const std::size_t length = static_cast<std::size_t>(std::max(destination->length, 0));
        const std::size_t width = code.width == 0 ? length : static_cast<std::size_t>(code.width);
        const FieldText field(line, position, width);
        // Aw wider than the target keeps the rightmost characters; a
        // narrower one is padded with blanks on the right.
        const std::string_view taken =
            width > length ? field.view().substr(width - length) : field.view();
        destination->text->assign(taken);
        destination->text->append(length - taken.size(), ' ');
        position += width;
        break;
      }
      case FieldCode::Kind::skip:
        break;
    }
  }
  if (next != targets.size()) item_mismatch("parse_record: more targets than field codes");
  return {};
}

}  // namespace zelkrchtest1::textio
