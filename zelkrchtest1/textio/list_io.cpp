// Free-format (list-directed) reads and console lines.
#include "zelkrchtest1/textio/list_io.hpp"

#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/number_text.hpp"

namespace zelkrchtest1::textio {

namespace {

// Integers of a free-format line are right-justified in this many characters.
constexpr int list_integer_width = 11;

bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }
bool ends_value(char c) noexcept { return is_blank(c) || c == ',' || c == ';' || c == '/'; }

}  // namespace

std::string list_write(std::span<const Item> items) {
  std::string line;
  line.reserve(1 + items.size() * (list_real_width + 1));
  line.push_back(' ');
  bool first = true;
  bool previous_text = false;
  for (const Item& item : items) {
    if (const auto* text = std::get_if<std::string_view>(&item)) {
      if (!first && !previous_text) line.push_back(' ');
      line.append(*text);
      previous_text = true;
    } else {
      if (!first) line.push_back(' ');
      const std::size_t start = line.size();
      if (const auto* integer = std::get_if<std::int32_t>(&item)) {
        line.resize(start + list_integer_width);
        put_integer(line.data() + start, list_integer_width, -1, *integer);
      } else {
        line.resize(start + list_real_width);
        put_list_real(line.data() + start, std::get<float>(item));
      }
      previous_text = false;
    }
    first = false;
  }
  return line;
}

std::string list_write(std::initializer_list<Item> items) {
  return list_write(std::span<const Item>(items.begin(), items.size()));
}

ListRead::ListRead(LineReader& in) : in_(&in) {}

ListRead::~ListRead() { finish(); }

void ListRead::finish() {
  if (finished_) return;
  // A read statement consumes at least one line, even with no item.
  if (!used_a_line_) {
    std::string_view skipped;
    in_->next_line(skipped);
  }
  finished_ = true;
  have_line_ = false;
  repeat_left_ = 0;
}

ReadStatus ListRead::fail(ReadError error) {
  failure_ = {error, item_};
  return failure_;
}

ReadStatus ListRead::next_value(std::string_view& token, bool& null) {
  ++item_;
  null = true;
  if (slash_ || finished_) return {};
  if (repeat_left_ > 0) {
    --repeat_left_;
    null = repeat_null_;
    token = repeat_value_;
    return {};
  }
  for (;;) {
    if (!have_line_) {
      if (!in_->next_line(line_)) return fail(ReadError::end_of_file);
      // On a later line, a comma that comes first after anything but a
      // comma is a separator, not a null value, as gfortran reads it (also
      // after blank lines at the start of the read, and again on the next
      // line when nothing followed it).
      if (used_a_line_ && !comma_seen_) separator_pending_ = true;
      value_on_line_ = false;
      have_line_ = true;
      used_a_line_ = true;
      pos_ = 0;
    }
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    if (pos_ == line_.size()) {  // a line end separates like a blank
      have_line_ = false;
      continue;
    }
    const char c = line_[pos_];
    if (c == ',' || c == ';') {
      ++pos_;
      if (separator_pending_) {
        separator_pending_ = false;
        if (value_on_line_) comma_seen_ = true;
        continue;
      }
      comma_seen_ = true;
      return {};  // null value; this comma is its separator
    }
    if (c == '/') {
      slash_ = true;
      return {};
    }
    break;
  }
  const std::size_t start = pos_;
  std::size_t star = std::string_view::npos;
  for (; pos_ < line_.size() && !ends_value(line_[pos_]); ++pos_) {
    if (line_[pos_] == '*' && star == std::string_view::npos) star = pos_ - start;
  }
  token = line_.substr(start, pos_ - start);
  separator_pending_ = true;
  comma_seen_ = false;
  value_on_line_ = true;
  null = false;

  // r*v: r copies of v; r*: r null values. r is a positive integer written
  // with digits only; a token whose part before the star is anything else
  // is a bad value of the item's type.
  if (star == std::string_view::npos) return {};
  const std::string_view count_text = token.substr(0, star);
  if (count_text.empty() || count_text.find_first_not_of("0123456789") != std::string_view::npos) {
    return {};
  }
  std::int32_t count = 0;
  if (detail::parse_integer(count_text, count) != detail::NumberParse::ok) {
    return fail(ReadError::bad_repeat_count);  // beyond the 4-byte range
  }
  if (count == 0) return fail(ReadError::zero_repeat_count);
  token = token.substr(star + 1);
  null = token.empty();
  repeat_left_ = count - 1;
  repeat_null_ = null;
  repeat_value_ = token;
  return {};
}

ReadStatus ListRead::read(std::int32_t& target) {
  if (!failure_.ok()) return failure_;
  std::string_view token;
  bool null = false;
  if (const ReadStatus status = next_value(token, null); !status) return status;
  if (null) return {};
  std::int32_t value = 0;
  switch (detail::parse_integer(token, value)) {
    case detail::NumberParse::ok:
      target = value;
      return {};
    case detail::NumberParse::overflow:
      return fail(ReadError::list_integer_overflow);
    case detail::NumberParse::bad:
      break;
  }
  return fail(ReadError::bad_list_integer);
}

ReadStatus ListRead::read(float& target) {
  if (!failure_.ok()) return failure_;
  std::string_view token;
  bool null = false;
  if (const ReadStatus status = next_value(token, null); !status) return status;
  if (null) return {};
  float value = 0.0f;
  if (detail::parse_real(token, 0, false, value) != detail::NumberParse::ok) {
    return fail(ReadError::bad_list_real);
  }
  target = value;
  return {};
}

}  // namespace zelkrchtest1::textio
