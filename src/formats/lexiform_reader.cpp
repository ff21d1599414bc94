#include "formats/lexiform_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "chem/element_table.h"
#include "chem/scanning.h"

namespace kelsor {
namespace {

constexpr int GridSpan = 60;
constexpr int MaxListedNeighbours = 8;  // neighbour slots of a "/CTAB" atom line
constexpr int MaxPeaksOnKeyLine = 1000;
constexpr int LastPeakPosition = 70;
constexpr int FormulaGroupsPerLine = 5;
constexpr int FormulaGroupWidth = 12;

/// Everything but the first character, which the format reserves.
std::string WithoutFirst(const std::string& line) { return line.empty() ? std::string() : line.substr(1); }

/// Rounds halves to even; values beyond a 32-bit integer (or not a number) are clamped (0).
std::int32_t RoundClamped(double value) {
  const double rounded = std::nearbyint(value);
  if (std::isnan(rounded)) return 0;
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

int InRangeOrZero(int value, int low, int high) { return (value < low || value > high) ? 0 : value; }

struct TRecordState {
  TDataset& Set;
  TLineSource& File;
  std::int32_t Result = 0;
  bool Refused = false;
};


std::int32_t IdentOf(const std::string& line) {
  int pos = 16;
  return ScanLong(line, pos);
}

/// '7732-18-5' gives 7732185: the parts joined, the check digit last.
std::int32_t CasNumberOf(const std::string& line) {
  if (TrimBlanks(line).empty()) return 0;
  int pos = 0;
  const std::int64_t a = std::llabs(ScanLong(line, pos));
  const std::int64_t b = std::abs(ScanInt(line, pos));
  const std::int64_t c = std::abs(ScanInt(line, pos));
  std::int64_t number = a * 100 + (b < 100 ? b : 0);
  number = number * 10 + (c < 10 ? c : 0);
  // A first part too long for the 32-bit field (or no number at all) gives no CAS number.
  return number <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(number) : 0;
}

// Formula groups, five to a line at columns 2, 14, 26, 38, 50; a group at column c holds
//   c..c+1 symbol, c+2..c+5 mass number, c+7..c+10 atom count.
void ReadFormula(TRecordState& r, int groups) {
  TFormula& formula = r.Set.Formula;
  const int toRead = std::max(groups, 1);
  std::string line;
  bool amountsFit = true;
  int groupsRead = 0;
  for (int k = 0; k < toRead; ++k, ++groupsRead) {
    if (k % FormulaGroupsPerLine == 0) {
      if (k > 0 && r.File.AtEnd()) break;
      line = r.File.ReadLine();
    }
    if (k >= MaxFormulaEntries) continue;
    const std::size_t c = 2 + static_cast<std::size_t>(k % FormulaGroupsPerLine) * FormulaGroupWidth;
    const std::uint8_t element = SymbolToElement(TrimBlanks(Columns(line, c, c + 1)));
    int pos = 0;
    const int mass = ScanInt(Columns(line, c + 2, c + 5), pos);
    pos = 0;
    const int amount = ScanInt(Columns(line, c + 7, c + 10), pos);
    formula.Elements[k] = element;
    // The field holds 1..255; anything else is no usable mass number.
    formula.Isotopes[k] = static_cast<std::uint8_t>((mass > 0 && mass <= 255) ? mass : MainIsotopeMass(element));
    if (amount < 0 || amount > 255) amountsFit = false;
    formula.Amounts[k] = static_cast<std::uint8_t>(amountsFit ? amount : 0);
  }
  // A count the amount field cannot hold makes the formula unusable rather than wrong. A file that
  // ends early gives only the groups read: the entries after them still hold an earlier formula.
  const int entries = std::clamp(std::min(groups, groupsRead), 0, MaxFormulaEntries);
  formula.EntryCount = amountsFit ? static_cast<std::uint8_t>(entries) : 0;
  if (amountsFit) r.Result |= LexiformHasFormula;
}

void ReadPeaks(TRecordState& r, int lines, int peaksAnnounced) {
  if (!r.Set.Spectrum) r.Set.Spectrum = std::make_unique<TMassPeaks>();
  TMassPeaks& spectrum = *r.Set.Spectrum;
  double values[MaxPeaks];
  int taken = 0;
  double greatest = 0;
  for (int l = 0; l < lines && !r.File.AtEnd(); ++l) {
    const std::string line = r.File.ReadLine();
    int pos = 0;
    std::uint8_t kind = 0;
    do {
      const double mass = std::nearbyint(ScanNumber(line, kind, pos));
      const double value = ScanNumber(line, kind, pos);
      // Masses are whole numbers of 1..65535; the spectrum holds MaxPeaks peaks, further ones are passed over.
      if (mass >= 1 && mass <= 65535 && value != 0 && taken < MaxPeaks) {
        spectrum.Masses[taken] = static_cast<std::int32_t>(mass);
        values[taken] = value;
        ++taken;
        greatest = std::max(greatest, value);
      }
    } while (pos < static_cast<int>(line.size()) && pos <= LastPeakPosition && taken < peaksAnnounced);
  }
  spectrum.PeakCount = taken;
  if (taken == 0) return;
  for (int k = 0; k < taken; ++k)
    spectrum.Intensities[k] = greatest > 0 ? RoundClamped(values[k] / greatest * 1000) : 0;
  SortPeaks(spectrum);
  r.Result |= LexiformHasSpectrum;
}

/// Coordinates of the atoms as the file gives them, with their bounds.
struct TFileCoordinates {
  int X[MaxAtoms] = {};
  int Y[MaxAtoms] = {};
  int MinX = 10000, MinY = 10000, MaxX = 0, MaxY = 0;
};

/// Element, mass number, an unused number, charge, x and y of atom I, scanned from Pos.
void ReadAtomData(TAtom& atom, const std::string& line, int& pos, TFileCoordinates& c, int i) {
  atom.Element = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(line, pos), 0, 255));
  const int massNumber = ScanInt(line, pos);
  atom.MassDiff = static_cast<std::int8_t>(massNumber - MainIsotopeMass(atom.Element));
  ScanInt(line, pos);  // carried by the format, not used
  int charge = ScanInt(line, pos);
  if (charge > 128) charge = 128 - charge;  // 129 is -1, 130 is -2, ...
  atom.Charge = static_cast<std::int8_t>(InRangeOrZero(charge, -8, 8));
  c.X[i] = ScanInt(line, pos);
  c.Y[i] = ScanInt(line, pos);
  c.MinX = std::min(c.MinX, c.X[i]);
  c.MaxX = std::max(c.MaxX, c.X[i]);
  c.MinY = std::min(c.MinY, c.Y[i]);
  c.MaxY = std::max(c.MaxY, c.Y[i]);
  atom.AtomFlags = 0;
}

/// Each axis on its own: a span above 60 is compressed onto 0..60, a shorter one only shifted to 0.
void FitCoordinates(TRecordState& r, TFileCoordinates& c) {
  TStructure& s = r.Set.Structure;
  s.MinX = static_cast<std::int16_t>(c.MinX);
  s.MinY = static_cast<std::int16_t>(c.MinY);
  if (c.MaxX - c.MinX == 0 && c.MaxY - c.MinY == 0) {
    for (int i = 0; i < s.AtomCount; ++i) s.Atoms[i].X = s.Atoms[i].Y = 0;
    return;
  }
  if (c.MaxX - c.MinX < GridSpan) c.MaxX = c.MinX + GridSpan;
  if (c.MaxY - c.MinY < GridSpan) c.MaxY = c.MinY + GridSpan;
  for (int i = 0; i < s.AtomCount; ++i) {
    s.Atoms[i].X = static_cast<std::int16_t>(RoundClamped(double(c.X[i] - c.MinX) / (c.MaxX - c.MinX) * GridSpan));
    s.Atoms[i].Y = static_cast<std::int16_t>(RoundClamped(double(c.Y[i] - c.MinY) / (c.MaxY - c.MinY) * GridSpan));
  }
  r.Result |= LexiformFitted;
}

void CheckAtomCount(TRecordState& r, int atoms) {
  if (atoms < 0 || atoms > MaxAtoms) throw r.File.Error("Illegal number of atoms (allowed 1 - %d).", MaxAtoms);
}

// "/CTAB" atom line, numbers from the second character: element, mass number, unused, charge
// (129 = -1, 130 = -2, ...), x, y, 8 neighbour atom numbers, 8 bond codes.
void ReadCtab(TRecordState& r, int atoms) {
  CheckAtomCount(r, atoms);
  TStructure& s = r.Set.Structure;
  s.AtomCount = static_cast<std::uint8_t>(atoms);
  r.Result |= LexiformHasStructure;
  TFileCoordinates c;
  for (int i = 0; i < atoms; ++i) {
    const std::string line = r.File.ReadLine();
    TAtom& atom = s.Atoms[i];
    int pos = 1;
    ReadAtomData(atom, line, pos, c, i);
    for (int k = 0; k < MaxListedNeighbours; ++k) atom.Neighbours[k] = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(line, pos), 0, MaxAtoms));
    for (int k = 0; k < MaxListedNeighbours; ++k) atom.Bonds[k] = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(line, pos), 0, 8));
    int count = 0;
    while (count < MaxListedNeighbours && atom.Neighbours[count] != 0) ++count;
    atom.NeighbourCount = static_cast<std::int8_t>(count);
  }
  FitCoordinates(r, c);
}

// "/CONTAB": N1 - 2 x N2 name lines (when N1 is larger than 2 x N2), then two lines per atom:
//   from the second character: file atom number, element, mass number, unused, charge, x, y
//   from the first character: neighbour count, the neighbours' file atom numbers, the bond codes
void ReadContab(TRecordState& r, int lines, int atoms) {
  CheckAtomCount(r, atoms);
  TStructure& s = r.Set.Structure;
  s.AtomCount = static_cast<std::uint8_t>(atoms);
  r.Result |= LexiformHasStructure;
  if (2 * atoms < lines) {
    r.Set.Name.clear();
    r.Result |= LexiformHasName;
    for (int l = 0; l < lines - 2 * atoms && !r.File.AtEnd(); ++l) r.Set.Name += WithoutFirst(r.File.ReadLine());
  }
  TFileCoordinates c;
  std::uint8_t atomOfFileNumber[MaxAtoms + 1] = {};
  for (int i = 0; i < atoms; ++i) {
    TAtom& atom = s.Atoms[i];
    const std::string first = r.File.ReadLine();
    int pos = 1;
    const int fileNumber = ScanInt(first, pos);
    if (fileNumber >= 1 && fileNumber <= MaxAtoms) atomOfFileNumber[fileNumber] = static_cast<std::uint8_t>(i + 1);
    ReadAtomData(atom, first, pos, c, i);

    const std::string second = r.File.ReadLine();
    pos = 0;
    int count = ScanInt(second, pos);
    if (count > MaxNeighbours) {
      count = MaxNeighbours;
      r.Refused = true;
    }
    count = std::max(count, 0);
    atom.NeighbourCount = static_cast<std::int8_t>(count);
    for (int k = 0; k < count; ++k) atom.Neighbours[k] = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(second, pos), 0, MaxAtoms));
    for (int k = 0; k < count; ++k) atom.Bonds[k] = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(second, pos), 0, 14));
  }
  for (int i = 0; i < atoms; ++i)
    for (int k = 0; k < s.Atoms[i].NeighbourCount; ++k) s.Atoms[i].Neighbours[k] = atomOfFileNumber[s.Atoms[i].Neighbours[k]];
  FitCoordinates(r, c);
}

/// Performs the action of Keyword; the key line's numbers are N1 and N2.
void PerformKeyword(TRecordState& r, const std::string& keyword, int n1, int n2) {
  TDataset& set = r.Set;
  if (keyword == "/IDENT") {
    r.Result = 0;
    set.ClearEntry();
    set.Ident = IdentOf(r.File.ReadLine());
  } else if (keyword == "/ORIGIN") {
    set.Ident = IdentOf(r.File.ReadLine());
  } else if (keyword == "/CASNR") {
    set.CasNumber = CasNumberOf(r.File.ReadLine());
  } else if (keyword == "/NAME") {
    set.Name.clear();
    for (int l = 0; l < n1 && !r.File.AtEnd(); ++l) set.Name += WithoutFirst(r.File.ReadLine());
    r.Result |= LexiformHasName;
  } else if (keyword == "/MOLGEW" || keyword == "/MOLWGT") {
    int pos = 0;
    set.MolWeight = static_cast<std::int16_t>(ScanInt(r.File.ReadLine(), pos));
    r.Result |= LexiformHasWeight;
  } else if (keyword == "/SUMFOR" || keyword == "/FORMUL") {
    ReadFormula(r, n2);
  } else if (keyword == "/PEAKS" && n2 < MaxPeaksOnKeyLine) {
    ReadPeaks(r, n1, n2);
  } else if (keyword == "/CTAB") {
    ReadCtab(r, n2);
  } else if (keyword == "/CONTAB") {
    ReadContab(r, n1, n2);
  }
}

}  // namespace

// A key line starts with a keyword of up to seven characters beginning with "/"; its numbers N1
// and N2 stand after character 8. The data lines of a keyword follow it; other lines are passed over.
std::int32_t ReadLexiformRecord(TDataset& set, TLineSource& file) {
  if (file.AtEnd()) return ResultNoRecord | ResultEndOfFile;
  TRecordState r{set, file};
  while (true) {
    const std::string line = file.ReadLine();
    const std::string keyword = TrimBlanks(line.substr(0, std::min<std::size_t>(line.size(), 7)));
    if (!keyword.empty() && keyword[0] == '/') {
      int pos = 8;
      const int n1 = ScanInt(line, pos);
      const int n2 = ScanInt(line, pos);
      PerformKeyword(r, keyword, n1, n2);
    }
    if (keyword == "/ENDE" || keyword == "/EOR" || file.AtEnd()) break;
  }
  if (r.Refused) return ResultRefused;
  if (file.AtEnd()) r.Result |= ResultEndOfFile;
  return r.Result;
}

}  // namespace kelsor
