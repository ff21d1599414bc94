// Reading an element file into the element table.
//
// An element file is a text file of blocks, one per element:
//   header     its first two characters, blanks trimmed, are the symbol (case kept)
//   2 lines    not read
//   line 4     atomic number, number of isotopes n (0..10), mean atomic mass
//   n lines    mass number, abundance in percent, exact mass minus mass number
//              in millionths of a mass unit
// The next block follows directly. Where a block may begin, comment lines
// (first character "*") and empty or blank lines are skipped. A last line is
// never taken as a header. Lines may end in LF or CR LF.

#include <cmath>

#include "chem/element_table.h"
#include "chem/element_table_storage.h"
#include "chem/line_source.h"
#include "chem/scanning.h"

namespace kelsor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SkippedBeforeBlock(const std::string& line) {
  if (!line.empty() && line[0] == '*') return true;
  for (char c : line)
    if (!IsBlank(c)) return false;
  return true;
}

std::string SymbolOfHeader(const std::string& header) {
  std::string symbol = header.substr(0, 2);
  while (!symbol.empty() && IsBlank(symbol.back())) symbol.pop_back();
  while (!symbol.empty() && IsBlank(symbol.front())) symbol.erase(0, 1);
  return symbol;
}

bool IsByte(int value) { return value >= 0 && value <= 255; }

enum class TBlockResult { Valid, Invalid };

// Reads the block after its header into Record. Invalid covers everything that
// makes the block unusable, a file that ends inside it included.
TBlockResult ReadBlock(TLineSource& in, const std::string& header, TElementRecord& record) {
  record = TElementRecord{};
  const std::string symbol = SymbolOfHeader(header);
  if (symbol.empty()) return TBlockResult::Invalid;
  record.Symbol = TElementSymbol::FromText(symbol);

  // A file that ends inside the block gives empty lines, whose fields hold no number.
  std::string line;
  for (int skipped = 0; skipped < 3; ++skipped) line = in.ReadLine();
  int p = 0;
  const int atomicNumber = ScanInt(line, p);
  const int isotopes = ScanInt(line, p);
  std::uint8_t kind = 0;
  const double declaredMass = ScanNumber(line, kind, p);
  // The fields are bytes, and the mass check divides by the declared mass.
  if (!IsByte(atomicNumber) || isotopes < 0 || isotopes > MaxIsotopes || !(declaredMass > 0))
    return TBlockResult::Invalid;
  record.AtomicNumber = static_cast<std::uint8_t>(atomicNumber);

  double abundanceSum = 0;
  double computedMass = 0;
  int previousMassNumber = 0;
  for (int i = 0; i < isotopes; ++i) {
    line = in.ReadLine();
    p = 0;
    const int massNumber = ScanInt(line, p);
    const double abundance = ScanNumber(line, kind, p);
    const int difference = ScanLong(line, p);
    if (!IsByte(massNumber) || massNumber <= previousMassNumber) return TBlockResult::Invalid;
    previousMassNumber = massNumber;
    abundanceSum += abundance;
    computedMass += (massNumber + difference / 1000000.0) * abundance;
    record.MassNumber[i] = static_cast<std::uint8_t>(massNumber);
    record.Abundance[i] = abundance;
  }
  computedMass /= 100;
  // Written so that a sum or mass that is not a number fails too.
  const bool massAgrees = std::fabs(computedMass - declaredMass) / declaredMass < 0.002;
  const bool abundancesAddUp = std::fabs(abundanceSum - 100) <= 0.2;
  return (massAgrees && abundancesAddUp) ? TBlockResult::Valid : TBlockResult::Invalid;
}

}  // namespace

namespace {

/// Reads the blocks of In into Table; answers as ReadElementFile, with Count the number of blocks
/// read.
int ReadBlocks(TLineSource& in, TElementRecord (&table)[MaxElements], int& count) {
  count = 0;
  int blocksBegun = 0;
  for (;;) {
    std::string header;
    bool headerFound = false;
    while (!in.AtEnd() && !headerFound) {
      header = in.ReadLine();
      headerFound = !SkippedBeforeBlock(header);
    }
    // A last line is never taken as a header.
    if (!headerFound || in.AtEnd()) {
      // A file without a single block would leave no element at all.
      return blocksBegun == 0 ? 1 : ElementFileRead;
    }

    const int k = ++blocksBegun;
    if (k > MaxElements) return k;

    if (ReadBlock(in, header, table[k - 1]) == TBlockResult::Invalid) return k;
    count = k;
  }
}

}  // namespace

int ReadElementFile(const std::string& fileName) {
  TLineSource in(fileName);
  if (!in.IsOpen()) return ElementFileNotOpened;

  // The file is read into a table of its own, which replaces the current one only when the whole
  // file was read: a file that fails half-way leaves the elements as they were.
  TElementRecord table[MaxElements] = {};
  int count = 0;
  int result = ElementFileRead;
  try {
    result = ReadBlocks(in, table, count);
  } catch (const EStructureImportError&) {
    // Not a text file of lines (UTF-16, an endless line) or an input error.
    result = ElementFileReadError;
  }
  if (result != ElementFileRead) return result;
  for (int k = 1; k <= count; ++k) TElementTableStorage::Set(k, table[k - 1]);
  TElementTableStorage::SetCount(static_cast<std::uint8_t>(count));
  return ElementFileRead;
}

}  // namespace kelsor
