/*
 * Turns control bytes into hexadecimal escapes and passes other bytes through; the quoting form
 * only wraps the escaped text.
 */
#include "chem/quoted_text.h"

namespace kelsor {

std::string EscapedForMessage(const std::string& text) {
  static const char* const hexDigits = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      escaped += "\\x";
      escaped += hexDigits[byte >> 4];
      escaped += hexDigits[byte & 0x0F];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string QuotedForMessage(const std::string& text) { return "\"" + EscapedForMessage(text) + "\""; }

}  // namespace kelsor
