/*
 * Fills a table with the ready text of all 256 byte values, then writes a row by walking its
 * 64-bit words from the low byte up and copying one entry for each byte.
 */
#include "app/bit_text.h"

#include <stdexcept>

namespace kelsor {

TBitText::TBitText(const std::string& delimiter) : step_(1 + delimiter.size()) {
  if (delimiter.size() > 1) throw std::logic_error("a value delimiter of more than one character");
  for (int byte = 0; byte < 256; ++byte) {
    char* p = table_[byte];
    // The delimiter fills the entry first and the digits then go over it at every step_-th place:
    // with ";", byte 5 begins "1;0;1;0;".
    std::memset(p, delimiter.empty() ? '0' : delimiter[0], Slack);
    for (int r = 0; r < 8; ++r) p[static_cast<std::size_t>(r) * step_] = ((byte >> r) & 1) ? '1' : '0';
  }
}

char* TBitText::PutRow(char* out, const std::uint64_t* words, std::size_t count) const {
  if (count == 0) return out;
  for (std::size_t first = 0; first < count; first += 64) {
    const std::uint64_t word = words[first / 64];
    const std::size_t inWord = count - first < 64 ? count - first : 64;
    for (std::size_t b = 0; b < inWord; b += 8) {
      const std::size_t values = inWord - b < 8 ? inWord - b : 8;
      out = Put(out, static_cast<std::uint8_t>(word >> b), static_cast<int>(values));
    }
  }
  // No delimiter after the last value.
  return out - DelimiterLength();
}

}  // namespace kelsor
