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
#include <fstream>

#include "chem/element_table.h"
#include "chem/scanning.h"

namespace kelsor {

namespace {

enum class TLineResult { Line, End, Error };

// One line of the file, without its line end.
TLineResult ReadLine(std::istream& in, std::string& line) {
  if (in.peek() == std::char_traits<char>::eof()) return in.bad() ? TLineResult::Error : TLineResult::End;
  std::getline(in, line);
  if (in.bad()) return TLineResult::Error;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return TLineResult::Line;
}

bool HasMoreLines(std::istream& in) { return in.peek() != std::char_traits<char>::eof(); }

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

enum class TBlockResult { Valid, Invalid, ReadError };

// Reads the block after its header into Record. Invalid covers everything that
// makes the block unusable, a file that ends inside it included.
TBlockResult ReadBlock(std::istream& in, const std::string& header, TElementRecord& record) {
  record = TElementRecord{};
  const std::string symbol = SymbolOfHeader(header);
  if (symbol.empty()) return TBlockResult::Invalid;
  record.Symbol = TElementSymbol::FromText(symbol);

  std::string line;
  for (int skipped = 0; skipped < 3; ++skipped) {
    const TLineResult got = ReadLine(in, line);
    if (got != TLineResult::Line) return got == TLineResult::Error ? TBlockResult::ReadError : TBlockResult::Invalid;
  }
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
    const TLineResult got = ReadLine(in, line);
    if (got != TLineResult::Line) return got == TLineResult::Error ? TBlockResult::ReadError : TBlockResult::Invalid;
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

int ReadElementFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in.is_open()) return ElementFileNotOpened;

  ElementCount = 0;
  int blocksBegun = 0;
  std::string header;
  for (;;) {
    TLineResult got = ReadLine(in, header);
    while (got == TLineResult::Line && SkippedBeforeBlock(header) && HasMoreLines(in)) got = ReadLine(in, header);
    if (got == TLineResult::Error || in.bad()) return ElementFileReadError;
    if (got == TLineResult::End || !HasMoreLines(in)) {
      if (in.bad()) return ElementFileReadError;
      // A file without a single block would leave no element at all.
      if (blocksBegun == 0) {
        ElementCount = 1;
        return 1;
      }
      return ElementFileRead;
    }

    const int k = ++blocksBegun;
    if (k > MaxElements) return k;  // ElementCount stays 90: nothing is written past the table

    TElementRecord record;
    const TBlockResult block = ReadBlock(in, header, record);
    if (block == TBlockResult::ReadError) return ElementFileReadError;
    ElementCount = static_cast<std::uint8_t>(k);
    if (block == TBlockResult::Invalid) return k;
    ElementTable[k - 1] = record;
    if (!HasMoreLines(in)) return in.bad() ? ElementFileReadError : ElementFileRead;
  }
}

}  // namespace kelsor
