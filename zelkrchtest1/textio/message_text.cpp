/*
 * Builds message text through std::to_chars, so the current locale has no effect on the digits.
 */
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1::textio {

std::string shortest(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string escaped(std::string_view text, Escape which) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would otherwise compare as negative.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain =
        which == Escape::control ? byte >= 0x20 && byte != 0x7f : byte >= 0x20 && byte <= 0x7e;
    if (plain) {
      shown += c;
      continue;
    }
    char hex[2] = {'0', '0'};
    // A byte below 16 gives one digit, placed second: 0x0a becomes 0a.
    std::to_chars(byte < 16 ? hex + 1 : hex, hex + 2, byte, 16);
    shown += "\\x";
    shown.append(hex, 2);
  }
  return shown;
}

}  // namespace zelkrchtest1::textio
