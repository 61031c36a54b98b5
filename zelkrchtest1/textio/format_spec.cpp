// The parser of format strings.
#include "zelkrchtest1/textio/format_spec.hpp"

#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zelkrchtest1::textio {

namespace {

// Repeat counts are expanded into the list of codes and a field's width is
// allocated when it is written or read, so both are bounded: the program's
// own formats stay far below (22 codes, fields of at most 80 characters),
// while "(2000000000i9)" or "(i2000000000)" would ask for gigabytes.
constexpr int largest_format_number = 1 << 16;
// This bounds the expanded list: 300(300i5) asks for 90000 codes and is refused, although each
// number in it is within its own limit.
constexpr std::size_t most_field_codes = std::size_t{1} << 16;
// Groups are parsed recursively; the depth bounds the stack.
constexpr int deepest_group = 64;

// Recursive-descent parser over one format string. parse_list and parse_item call each other for
// nested groups and share the cursor pos_, which only moves forward. Errors leave by exception, so
// a partial list is never returned. It keeps only a view, so the text must outlive the parser.
class FormatParser {
 public:
  explicit FormatParser(std::string_view text) : text_(text) {}

  // The outer parentheses are optional: "i5,f8.3" and "(i5,f8.3)" give the same two codes. "()"
  // gives an empty list, but an empty string fails, since a bare list needs at least one item.
  std::vector<FieldCode> parse() {
    std::vector<FieldCode> codes;
    skip_blanks();
    const bool parenthesised = peek() == '(';
    if (parenthesised) ++pos_;
    parse_list(codes, parenthesised);
    skip_blanks();
    // Catches text after the outer closing parenthesis, as in "(i5)i3", and a NUL inside the text,
    // which ends a bare list just as the real end does.
    if (pos_ != text_.size()) fail("unexpected text after the format");
    return codes;
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument(std::string("format \"") + std::string(text_) + "\": " + what);
  }
  char peek() const noexcept { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip_blanks() noexcept {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  static bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
  // An unsigned number, or -1 when none stands here.
  int number() {
    skip_blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    if (pos_ == start) return -1;
    int value = 0;
    const auto converted = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    // For a number beyond int, from_chars reports an error and leaves value at 0, so the limit
    // test alone would let it pass.
    if (converted.ec != std::errc{} || value > largest_format_number) fail("number too large");
    return value;
  }

  // How many more codes this list may take. A group is collected in a list of its own, so its size
  // is tested again, times the repeat count, when it is copied into the enclosing list.
  static std::size_t room(const std::vector<FieldCode>& codes) noexcept {
    return codes.size() < most_field_codes ? most_field_codes - codes.size() : 0;
  }

  // Items up to the closing parenthesis (or the end of an unparenthesised list).
  void parse_list(std::vector<FieldCode>& codes, bool closed) {
    skip_blanks();
    // An empty list may close only here; after a comma parse_item must find an item, so "(i5,)"
    // fails.
    if (closed && peek() == ')') {
      ++pos_;
      return;
    }
    for (;;) {
      parse_item(codes);
      skip_blanks();
      const char c = peek();
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (closed && c == ')') {
        ++pos_;
        return;
      }
      if (!closed && c == '\0') return;
      fail(closed ? "expected ',' or ')'" : "expected ','");
    }
  }

  void parse_item(std::vector<FieldCode>& codes) {
    const int count = number();
    if (count == 0) fail("zero repeat count");
    skip_blanks();
    // Setting bit 0x20 turns an ASCII capital into its small letter. The parenthesis is tested on
    // the raw character, because the bit alters other characters too.
    const char letter = static_cast<char>(peek() | 0x20);
    if (peek() == '(') {
      ++pos_;
      if (++depth_ > deepest_group) fail("groups nested too deeply");
      std::vector<FieldCode> group;
      parse_list(group, true);
      --depth_;
      const int copies = std::max(count, 1);
      if (group.size() * static_cast<std::size_t>(copies) > room(codes))
        fail("too many field codes");
      for (int r = 0; r < copies; ++r) codes.insert(codes.end(), group.begin(), group.end());
      return;
    }
    if (letter == 'x') {
      ++pos_;
      if (room(codes) == 0) fail("too many field codes");
      // The count before X is its width, not a repeat: 5x becomes one code of width 5, while 5i3
      // becomes five codes.
      codes.push_back({FieldCode::Kind::skip, count < 0 ? 1 : count, -1});
      return;
    }
    FieldCode code{};
    ++pos_;
    switch (letter) {
      case 'i': {
        code.kind = FieldCode::Kind::integer;
        code.width = number();
        if (code.width <= 0) fail("I needs a width");
        code.digits = -1;
        skip_blanks();
        if (peek() == '.') {
          ++pos_;
          code.digits = number();
          if (code.digits < 0) fail("I w.m needs m");
        }
        break;
      }
      case 'f':
      case 'g': {
        code.kind = letter == 'f' ? FieldCode::Kind::fixed : FieldCode::Kind::general;
        code.width = number();
        if (code.width <= 0) fail("F and G need a width");
        skip_blanks();
        if (peek() != '.') fail("F and G need .d");
        ++pos_;
        code.digits = number();
        if (code.digits < 0 || (letter == 'g' && code.digits == 0)) fail("bad d");
        break;
      }
      case 'a': {
        code.kind = FieldCode::Kind::text;
        code.width = number();
        if (code.width == 0) fail("A needs a positive width");
        // number() gives -1 for a bare A, stored as width 0; a written a0 has just been refused,
        // so 0 can only mean no width.
        if (code.width < 0) code.width = 0;
        code.digits = -1;
        break;
      }
      default:
        fail("unknown field code");
    }
    const int copies = std::max(count, 1);
    if (static_cast<std::size_t>(copies) > room(codes)) fail("too many field codes");
    for (int r = 0; r < copies; ++r) codes.push_back(code);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

Format Format::parse(std::string_view spec) {
  Format format;
  format.codes_ = FormatParser(spec).parse();
  return format;
}

}  // namespace zelkrchtest1::textio
