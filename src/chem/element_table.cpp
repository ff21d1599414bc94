#include "chem/element_table.h"

#include <algorithm>
#include <iterator>

#include "chem/element_table_storage.h"
#include "chem/scanning.h"

namespace kelsor {

namespace {

TElementRecord Table[MaxElements] = {};
std::uint8_t Count = 0;

/// The answer of SymbolToElement for every symbol it can be asked about, by SymbolPlace: made
/// again whenever the table changes.
constexpr std::size_t TwoCharacterPlaces = 1 << 16;
std::uint8_t ElementOfSymbol[TwoCharacterPlaces + 256 + 1] = {};

/// The place of a symbol of up to two characters in ElementOfSymbol.
std::size_t SymbolPlace(std::size_t length, std::uint8_t first, std::uint8_t second) {
  if (length == 2) return first | (std::size_t{second} << 8);
  if (length == 1) return TwoCharacterPlaces + first;
  return TwoCharacterPlaces + 256;
}

/// Fills ElementOfSymbol as the table reads now: the first valid entry with a symbol answers
/// for it, "Q" and "A" mark query atoms unless an entry has them.
void MakeSymbolLookup() {
  std::fill(std::begin(ElementOfSymbol), std::end(ElementOfSymbol), std::uint8_t{0});
  ElementOfSymbol[SymbolPlace(1, 'Q', 0)] = QueryAtomQ;
  ElementOfSymbol[SymbolPlace(1, 'A', 0)] = QueryAtomA;
  for (int k = Count - 1; k >= 0; --k) {
    const TElementSymbol& symbol = Table[k].Symbol;
    if (symbol.Length > 2) continue;
    const auto first = static_cast<std::uint8_t>(symbol.Length >= 1 ? symbol.Chars[0] : 0);
    const auto second = static_cast<std::uint8_t>(symbol.Length == 2 ? symbol.Chars[1] : 0);
    ElementOfSymbol[SymbolPlace(symbol.Length, first, second)] = Table[k].AtomicNumber;
  }
}

// Fills the table before main runs. Code running in another file's static
// initialiser must call LoadElementTable itself: the order is not defined.
struct TBuiltInTableLoader {
  TBuiltInTableLoader() { LoadElementTable(); }
} BuiltInTableLoader;

}  // namespace

const TElementRecord (&ElementTable)[MaxElements] = Table;
const std::uint8_t& ElementCount = Count;

void TElementTableStorage::Set(int number, const TElementRecord& record) {
  if (number < 1 || number > MaxElements) return;
  Table[number - 1] = record;
  MakeSymbolLookup();
}

void TElementTableStorage::SetCount(std::uint8_t count) {
  Count = count;
  MakeSymbolLookup();
}

void LoadElementTable() {
  std::copy(std::begin(ElementTableResource), std::end(ElementTableResource), std::begin(Table));
  Count = BuiltInElementCount;
  MakeSymbolLookup();
}

std::uint8_t SymbolToElement(std::string_view symbol) {
  // The first two characters count (a longer text is cut to them), the first made upper case;
  // the second is made upper case and then moved up by 32, as a letter comes out in lower case;
  // other characters move along with it. Looked up for every atom read: one read of the table
  // that MakeSymbolLookup keeps.
  const std::size_t length = std::min<std::size_t>(symbol.size(), 2);
  const auto first = static_cast<std::uint8_t>(length >= 1 ? AsciiUpper(symbol[0]) : 0);
  const auto second = static_cast<std::uint8_t>(length == 2 ? static_cast<std::uint8_t>(AsciiUpper(symbol[1])) + 32 : 0);
  return ElementOfSymbol[SymbolPlace(length, first, second)];
}

std::string ElementToSymbol(std::uint8_t atomicNumber) {
  for (int k = 0; k < ElementCount; ++k)
    if (ElementTable[k].AtomicNumber == atomicNumber) return ElementTable[k].Symbol.ToString();
  if (atomicNumber == QueryAtomQ) return "Q";
  if (atomicNumber == QueryAtomA) return "A";
  return "X";
}

int MainIsotopeMass(std::uint8_t atomicNumber) {
  for (int k = 0; k < ElementCount; ++k) {
    const TElementRecord& entry = ElementTable[k];
    if (entry.AtomicNumber != atomicNumber) continue;
    int best = 0;
    for (int i = 1; i < MaxIsotopes && entry.Abundance[i] > 0; ++i)
      if (entry.Abundance[i] > entry.Abundance[best]) best = i;
    return entry.MassNumber[best];
  }
  return 0;
}

}  // namespace kelsor
