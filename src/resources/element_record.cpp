/*
 * Converts between text and the fixed two-character symbol of an element record, and compares such
 * symbols.
 */
#include "resources/element_record.h"

#include <algorithm>
#include <cstring>

namespace kelsor {

std::string TElementSymbol::ToString() const {
  // The length byte may exceed 2 in a raw record; the clamp keeps the read inside Chars.
  return std::string(Chars, std::min<std::size_t>(Length, sizeof Chars));
}

TElementSymbol TElementSymbol::FromText(const std::string& text) {
  TElementSymbol symbol{};
  // Longer text is cut: "Chl" becomes "Ch" with length 2.
  symbol.Length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), sizeof symbol.Chars));
  std::memcpy(symbol.Chars, text.data(), symbol.Length);
  return symbol;
}

bool TElementSymbol::operator==(const TElementSymbol& other) const {
  if (Length != other.Length) return false;
  const std::size_t n = std::min<std::size_t>(Length, sizeof Chars);
  return std::memcmp(Chars, other.Chars, n) == 0;
}

}  // namespace kelsor
