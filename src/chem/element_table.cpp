#include "chem/element_table.h"

#include <algorithm>
#include <iterator>

#include "chem/element_table_storage.h"
#include "chem/scanning.h"

namespace kelsor {

namespace {

TElementRecord Table[MaxElements] = {};
std::uint8_t Count = 0;

/// The length and the characters up to it in one number; a symbol longer than two characters
/// (equal to none that FromText makes) gets a number of its own.
std::uint32_t SymbolKey(const TElementSymbol& symbol) {
  if (symbol.Length > 2) return 0xFFFFFFFFu;
  std::uint32_t key = std::uint32_t{symbol.Length} << 16;
  if (symbol.Length >= 1) key |= static_cast<std::uint8_t>(symbol.Chars[0]);
  if (symbol.Length == 2) key |= std::uint32_t{static_cast<std::uint8_t>(symbol.Chars[1])} << 8;
  return key;
}

/// SymbolKey of each entry of Table, written together with it.
std::uint32_t SymbolKeys[MaxElements] = {};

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
  SymbolKeys[number - 1] = SymbolKey(record.Symbol);
}

void TElementTableStorage::SetCount(std::uint8_t count) { Count = count; }

void LoadElementTable() {
  std::copy(std::begin(ElementTableResource), std::end(ElementTableResource), std::begin(Table));
  for (int k = 0; k < MaxElements; ++k) SymbolKeys[k] = SymbolKey(Table[k].Symbol);
  Count = BuiltInElementCount;
}

std::uint8_t SymbolToElement(std::string_view symbol) {
  // The first two characters count (a longer text is cut to them), the first made upper case;
  // the second is made upper case and then moved up by 32, as a letter comes out in lower case;
  // other characters move along with it.
  const std::size_t length = std::min<std::size_t>(symbol.size(), 2);
  TElementSymbol wanted{static_cast<std::uint8_t>(length), {0, 0}};
  if (length >= 1) wanted.Chars[0] = AsciiUpper(symbol[0]);
  if (length == 2) wanted.Chars[1] = static_cast<char>(static_cast<std::uint8_t>(AsciiUpper(symbol[1])) + 32);
  // Looked up for every atom read: the symbols are compared as one number each, which equals
  // that of another symbol exactly when the two are equal.
  const std::uint32_t wantedKey = SymbolKey(wanted);
  for (int k = 0; k < ElementCount; ++k)
    if (SymbolKeys[k] == wantedKey) return ElementTable[k].AtomicNumber;
  if (wanted == TElementSymbol::FromText("Q")) return QueryAtomQ;
  if (wanted == TElementSymbol::FromText("A")) return QueryAtomA;
  return 0;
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
