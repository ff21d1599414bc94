#include "formats/lexiform_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "chem/element_table.h"
#include "chem/scanning.h"
#include "formats/reader_notes.h"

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
  TRecordState(TDataset& set, TLineSource& file, TReaderNotes* notes) : Set(set), File(file), Notes(notes) {}
  TDataset& Set;
  TLineSource& File;
  TReaderNotes* Notes = nullptr;
  std::int32_t Result = 0;
  bool Refused = false;
  std::size_t Bytes = 0;      ///< of the lines read so far; beyond MaxRecordBytes the record is refused
  bool TooLarge = false;
  bool CutShort = false;      ///< the file ends inside the data lines of a keyword
  int KeysRead = 0;           ///< key lines of this record read so far
  int ContentKeys = 0;        ///< of them, key lines other than "/EOR" and "/ENDE"
  // The data lines of the keyword being performed.
  int DataLines = 0;
  bool BlockEnded = false;    ///< ended before its count: at the end of the file or at a key line
  std::string EndingKey;      ///< the key line that ended it
};

/// The keyword of a line: its first seven characters without blanks.
std::string KeywordOf(const std::string& line) { return TrimBlanks(line.substr(0, std::min<std::size_t>(line.size(), 7))); }

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsKnownKeyword(const std::string& keyword) {
  static const char* const known[] = {"/IDENT", "/ORIGIN", "/CASNR",  "/NAME", "/MOLGEW", "/MOLWGT", "/SUMFOR",
                                      "/FORMUL", "/PEAKS", "/CTAB", "/CONTAB", "/EOR", "/ENDE"};
  for (const char* k : known)
    if (keyword == k) return true;
  return false;
}

void Note(TRecordState& r, std::int32_t line, std::string text) {
  if (r.Notes) r.Notes->Add(line, std::move(text));
}

/// Reads the next data line of the keyword being performed into Line. False, reading nothing, when
/// its data ends before the count of its key line: at the end of the file (the record is cut short)
/// or before a key line (the count is too high; the key line is read as a key line).
bool ReadData(TRecordState& r, std::string& line) {
  line.clear();
  if (r.BlockEnded) return false;
  const std::string* next = r.File.PeekNonBlank();
  if (next == nullptr || IsKnownKeyword(KeywordOf(*next)) || r.TooLarge) {
    if (next == nullptr) r.CutShort = true;
    else if (!r.TooLarge) r.EndingKey = *next;
    r.BlockEnded = true;
    return false;
  }
  line = r.File.ReadLine();
  r.Bytes += line.size() + 1;
  if (r.Bytes > MaxRecordBytes) r.TooLarge = true;
  ++r.DataLines;
  return true;
}

/// The number of data lines the key line announces.
int AnnouncedDataLines(const std::string& keyword, int n1, int n2) {
  if (keyword == "/NAME" || keyword == "/PEAKS") return std::max(n1, 0);
  if (keyword == "/SUMFOR" || keyword == "/FORMUL") return (std::max(n2, 1) + 4) / 5;
  if (keyword == "/CTAB") return std::max(n2, 0);
  if (keyword == "/CONTAB") return std::max(std::max(n1, 2 * n2), 0);
  if (keyword == "/EOR" || keyword == "/ENDE") return 0;
  return 1;
}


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
    if (k % FormulaGroupsPerLine == 0 && !ReadData(r, line)) break;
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
  std::string line;
  for (int l = 0; l < lines && ReadData(r, line); ++l) {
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
  r.Result |= LexiformHasStructure;
  TFileCoordinates c;
  std::string line;
  int atomsRead = 0;
  for (int i = 0; i < atoms && ReadData(r, line); ++i, ++atomsRead) {
    TAtom& atom = s.Atoms[i];
    int pos = 1;
    ReadAtomData(atom, line, pos, c, i);
    for (int k = 0; k < MaxListedNeighbours; ++k) atom.Neighbours[k] = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(line, pos), 0, MaxAtoms));
    for (int k = 0; k < MaxListedNeighbours; ++k) atom.Bonds[k] = static_cast<std::uint8_t>(InRangeOrZero(ScanInt(line, pos), 0, 8));
    int count = 0;
    while (count < MaxListedNeighbours && atom.Neighbours[count] != 0) ++count;
    atom.NeighbourCount = static_cast<std::int8_t>(count);
  }
  // A table cut short keeps the atoms whose lines were read.
  s.AtomCount = static_cast<std::uint8_t>(atomsRead);
  FitCoordinates(r, c);
}

// "/CONTAB": N1 - 2 x N2 name lines (when N1 is larger than 2 x N2), then two lines per atom:
//   from the second character: file atom number, element, mass number, unused, charge, x, y
//   from the first character: neighbour count, the neighbours' file atom numbers, the bond codes
void ReadContab(TRecordState& r, int lines, int atoms) {
  CheckAtomCount(r, atoms);
  TStructure& s = r.Set.Structure;
  r.Result |= LexiformHasStructure;
  std::string first;
  if (2 * atoms < lines) {
    r.Set.Name.clear();
    r.Result |= LexiformHasName;
    for (int l = 0; l < lines - 2 * atoms && ReadData(r, first); ++l) r.Set.Name += WithoutFirst(first);
  }
  TFileCoordinates c;
  std::uint8_t atomOfFileNumber[MaxAtoms + 1] = {};
  std::string second;
  int atomsRead = 0;
  for (int i = 0; i < atoms && ReadData(r, first) && ReadData(r, second); ++i, ++atomsRead) {
    TAtom& atom = s.Atoms[i];
    int pos = 1;
    const int fileNumber = ScanInt(first, pos);
    if (fileNumber >= 1 && fileNumber <= MaxAtoms) atomOfFileNumber[fileNumber] = static_cast<std::uint8_t>(i + 1);
    ReadAtomData(atom, first, pos, c, i);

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
  // A table cut short keeps the atoms whose two lines were read.
  s.AtomCount = static_cast<std::uint8_t>(atomsRead);
  for (int i = 0; i < atomsRead; ++i)
    for (int k = 0; k < s.Atoms[i].NeighbourCount; ++k) s.Atoms[i].Neighbours[k] = atomOfFileNumber[s.Atoms[i].Neighbours[k]];
  FitCoordinates(r, c);
}

/// The single data line of a keyword; empty when its data is missing.
std::string SingleDataLine(TRecordState& r) {
  std::string line;
  ReadData(r, line);
  return line;
}

/// Performs the action of Keyword; the key line's numbers are N1 and N2.
void PerformKeyword(TRecordState& r, const std::string& keyword, int n1, int n2) {
  TDataset& set = r.Set;
  if (keyword == "/IDENT") {
    r.Result = 0;
    set.ClearEntry();
    set.Ident = IdentOf(SingleDataLine(r));
  } else if (keyword == "/ORIGIN") {
    set.Ident = IdentOf(SingleDataLine(r));
  } else if (keyword == "/CASNR") {
    set.CasNumber = CasNumberOf(SingleDataLine(r));
  } else if (keyword == "/NAME") {
    set.Name.clear();
    std::string line;
    for (int l = 0; l < n1 && ReadData(r, line); ++l) set.Name += WithoutFirst(line);
    r.Result |= LexiformHasName;
  } else if (keyword == "/MOLGEW" || keyword == "/MOLWGT") {
    int pos = 0;
    set.MolWeight = static_cast<std::int16_t>(ScanInt(SingleDataLine(r), pos));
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

/// Reads the key line Line (number LineNumber) with its data lines, noting where the file departs
/// from the format.
void ReadKeyLine(TRecordState& r, const std::string& line, const std::string& keyword, std::int32_t lineNumber) {
  if (!IsKnownKeyword(keyword)) {
    std::string text = "the key " + QuotedLine(keyword) + " is unknown: the line is passed over";
    const std::string upper = UpperCase(keyword);
    const std::string firstWord = line.substr(0, line.find(' '));
    if (upper != keyword && IsKnownKeyword(upper))
      text += " (keywords are written in upper case: " + QuotedLine(upper) + ")";
    else if (IsKnownKeyword(firstWord))
      text = "the key line " + QuotedLine(line) + " has a number within columns 1-7, where only its keyword " +
             QuotedLine(firstWord) + " may stand (numbers follow column 8): the line is passed over";
    Note(r, lineNumber, text);
    return;
  }
  ++r.KeysRead;
  if (keyword != "/EOR" && keyword != "/ENDE") ++r.ContentKeys;
  int pos = 8;
  const int n1 = ScanInt(line, pos);
  const int n2 = ScanInt(line, pos);
  if (line.size() >= 8 && line[7] >= '0' && line[7] <= '9')
    Note(r, lineNumber, "column 8 of the key line holds a digit; the numbers are read from column 9 on: " +
                            std::to_string(n1) + " and " + std::to_string(n2));
  r.DataLines = 0;
  r.BlockEnded = false;
  PerformKeyword(r, keyword, n1, n2);
  if ((keyword == "/CTAB" || keyword == "/CONTAB") && n2 == 0)
    Note(r, lineNumber, QuotedLine(keyword) + " announces 0 atoms: the record's structure is empty");
  if (keyword == "/PEAKS" && n2 >= MaxPeaksOnKeyLine)
    Note(r, lineNumber, QuotedLine(keyword) + " announces " + std::to_string(n2) + " peaks, more than " +
                            std::to_string(MaxPeaksOnKeyLine - 1) + ": the key line is not read and its peak lines are passed over");
  if (r.BlockEnded && !r.CutShort && !r.TooLarge) {
    std::string text = QuotedLine(keyword) + " announces " + std::to_string(AnnouncedDataLines(keyword, n1, n2)) +
                       " data lines, but the key line " + QuotedLine(r.EndingKey) + " follows " +
                       std::to_string(r.DataLines) + ": the data missing is left out";
    if (keyword == "/CTAB" || keyword == "/CONTAB")
      text += "; " + std::to_string(r.Set.Structure.AtomCount) + " of " + std::to_string(n2) + " atoms read";
    Note(r, lineNumber, text);
  }
}

}  // namespace

// A key line starts with a keyword of up to seven characters beginning with "/"; its numbers N1
// and N2 stand after character 8. The data lines of a keyword follow it; other lines are passed over.
// A record ends with its "/EOR" or "/ENDE" line; one without either also ends before the "/IDENT"
// of the next record, so that a missing end line never makes a record vanish into the next.
std::int32_t ReadLexiformRecord(TDataset& set, TLineSource& file, TReaderNotes* notes) {
  if (file.AtEnd()) return ResultNoRecord | ResultEndOfFile;
  TRecordState r(set, file, notes);
  while (true) {
    if (r.KeysRead > 0 && !r.TooLarge) {
      const std::string* next = file.PeekNonBlank();
      if (next != nullptr && KeywordOf(*next) == "/IDENT") {
        Note(r, file.LineNumber(), "the record has no \"/EOR\" line: it ends here, before the next \"/IDENT\"");
        break;
      }
    }
    const std::string line = file.ReadLine();
    r.Bytes += line.size() + 1;
    if (r.Bytes > MaxRecordBytes) r.TooLarge = true;
    const std::string keyword = KeywordOf(line);
    if (r.TooLarge) {
      // The rest of the record is passed over unread, up to its end line.
    } else if (!keyword.empty() && keyword[0] == '/') {
      ReadKeyLine(r, line, keyword, file.LineNumber());
    } else if (!IsBlankLine(line)) {
      Note(r, file.LineNumber(), QuotedLine(line) + " follows no key line that reads it: passed over");
    }
    if (keyword == "/ENDE" || keyword == "/EOR" || file.AtEnd()) break;
  }
  if (r.TooLarge) {
    Note(r, 0, RecordTooLargeText());
    set.Structure.AtomCount = 0;
    return ResultRefused;
  }
  if (r.Refused) return ResultRefused;
  if (r.CutShort) r.Result |= LexiformCutShort;
  if (r.ContentKeys > 0 && (r.Result & LexiformPartsRead) == 0)
    Note(r, 0, "the record holds no name, weight, formula, spectrum or connection table: there is nothing to store");
  if (file.AtEnd()) r.Result |= ResultEndOfFile;
  return r.Result;
}

}  // namespace kelsor
