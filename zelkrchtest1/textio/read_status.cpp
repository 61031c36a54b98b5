/*
 * Turns a read failure into its message: the error picks a fixed template, and the item number
 * replaces the %d if there is one.
 */
#include "zelkrchtest1/textio/read_status.hpp"

#include <charconv>
#include <string_view>

namespace zelkrchtest1::textio {

namespace {

// Message templates; "%d" stands for the item number.
std::string_view message_template(ReadError error) noexcept {
  // Without a default label, compilers can warn about an enumerator that has no case here.
  switch (error) {
    case ReadError::none:
      return {};
    case ReadError::end_of_file:
      return "End of file";
    case ReadError::bad_integer_field:
      return "Bad value during integer read";
    case ReadError::integer_field_overflow:
      return "Value overflowed during integer read";
    case ReadError::bad_real_field:
      return "Bad value during floating point read";
    case ReadError::bad_list_integer:
      return "Bad integer for item %d in list input";
    case ReadError::bad_list_real:
      return "Bad real number in item %d of list input";
    case ReadError::bad_repeat_count:
      return "Bad repeat count in item %d of list input";
    case ReadError::zero_repeat_count:
      return "Zero repeat count in item %d of list input";
    case ReadError::list_integer_overflow:
      return "Integer overflow while reading item %d";
  }
  return {};
}

}  // namespace

std::string ReadStatus::message() const {
  const std::string_view text = message_template(error);
  const std::size_t slot = text.find("%d");
  // End of file and the fixed-field errors have no slot, so their item number is not shown.
  if (slot == std::string_view::npos) return std::string(text);
  std::string result(text.substr(0, slot));
  // A 32-bit int takes at most 11 characters with its sign, so the conversion cannot run out of
  // room.
  char digits[16];
  const auto converted = std::to_chars(digits, digits + sizeof digits, item);
  result.append(digits, converted.ptr);
  // Skips the two characters of %d: item 3 gives "Bad integer for item 3 in list input".
  result += text.substr(slot + 2);
  return result;
}

}  // namespace zelkrchtest1::textio
