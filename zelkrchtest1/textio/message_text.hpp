// Small texts of messages: integers and floats in decimal, and bytes that a
// terminal would not show as they are.
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace zelkrchtest1::textio {

/// Decimal text of an integer ("-12").
template <std::integral Integer>
std::string decimal(Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

/// Shortest text that reads back as the same float ("-1.5", "0", "inf",
/// "nan").
std::string shortest(float value);

/// Which bytes `escaped` writes as \xNN.
enum class Escape {
  control,       // below 0x20 and 0x7f (a file name: UTF-8 stays readable)
  non_printing,  // everything outside 0x20 ... 0x7e (a binary file's label)
};

/// `text` with the bytes of `which` written as \x and two lower-case hex
/// digits.
std::string escaped(std::string_view text, Escape which);

}  // namespace zelkrchtest1::textio
