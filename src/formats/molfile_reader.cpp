#include "formats/molfile_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "chem/element_table.h"
#include "chem/scanning.h"
#include "formats/line_text.h"
#include "formats/molfile_grid.h"
#include "formats/molfile_lines.h"
#include "formats/molfile_usual_lines.h"

namespace kelsor {
namespace {

constexpr int MaxAtomLists = 30;

[[gnu::always_inline]] inline int IntField(std::string_view line, std::size_t first, std::size_t last) {
  return ColumnInt(line, first, last);
}

[[gnu::always_inline]] inline double RealField(std::string_view line, std::size_t first, std::size_t last) {
  return ColumnReal(line, first, last);
}

template <std::size_t N>
bool StartsWith(std::string_view line, const char (&prefix)[N]) {
  return LineStartsWith(line, prefix);
}

/// MinX and MinY: the smallest grid coordinates of the atoms (32000 for a structure without any).
void SetGridOrigin(TStructure& structure) {
  structure.MinX = 32000;
  structure.MinY = 32000;
  for (int i = 1; i <= structure.AtomCount; ++i) {
    // Copies: the atom record is packed, so its fields cannot be bound to references.
    const std::int16_t x = structure.Atom(i).X;
    const std::int16_t y = structure.Atom(i).Y;
    if (x < structure.MinX) structure.MinX = x;
    if (y < structure.MinY) structure.MinY = y;
  }
}

/// The charge field: 1, 2, 3 give +3, +2, +1; 4 marks a doublet radical; 5..8 give -1..-4.
std::int8_t ChargeFromCode(int code) {
  if (code == NoIntValue || code < -8 || code > 8 || code == 0) return 0;
  if (code == 4) return RadicalCharge;
  return static_cast<std::int8_t>(4 - code);
}

/// The next line ends the atom, bond or atom list block before its count is reached: a property
/// line, "M  END", "$$$$" or a data item. No atom, bond or atom list line starts so.
template <class TSource>
[[gnu::always_inline]] inline bool BlockEndsBefore(TSource& file) {
  const auto* next = file.PeekNonBlank();
  if (next == nullptr) return false;
  // Told apart by the first character: nearly every line of a block starts with a blank.
  switch ((*next)[0]) {  // a line that is not blank is not empty
    case 'M':
      return StartsWith(*next, "M  ");
    case '$':
      return StartsWith(*next, "$$$$");
    case '>':
      return true;
    default:
      return false;
  }
}

/// "line 19 (\"M  END\")": where a block ended early.
template <class TSource>
std::string NextLineText(TSource& file) {
  const auto* next = file.PeekNonBlank();
  return next ? QuotedLine(*next) : std::string("the end of the file");
}

/// After "M  END" an SD record goes on with data items ("> <NAME>" lines and their values) and ends
/// with "$$$$". A file of plain Molfiles goes on with the next header instead.
template <class TSource>
bool SdTrailerFollows(TSource& file) {
  const auto* next = file.PeekNonBlank();
  return next != nullptr && (StartsWith(*next, "$$$$") || StartsWith(*next, "> ") || *next == ">");
}

/// Notes a bond line that names an atom outside 1..Atoms.
[[gnu::cold, gnu::noinline]] void NoteBondOutside(int a, int b, int atoms, std::string_view line,
                                                  std::int32_t lineNumber, TReaderNotes& notes) {
  const int outside = (a < 1 || a > atoms) ? a : b;
  std::string text = "the bond line names atom " +
                     (outside == NoIntValue ? QuotedLine(Columns(line, a == outside ? 1 : 4, a == outside ? 3 : 6))
                                            : std::to_string(outside)) +
                     ", outside 1.." + std::to_string(atoms) + ": the bond is left out";
  if (LooksLikeAtomLine(line)) text += " (the line looks like an atom line: the counts line may announce too few atoms)";
  notes.Add(lineNumber, text);
}

/// Notes a bond line for a bond listed before with code First.
[[gnu::cold, gnu::noinline]] void NoteBondListedTwice(int a, int b, TBondCode code, TBondCode first,
                                                      std::int32_t lineNumber, TReaderNotes& notes) {
  notes.Add(lineNumber, "the bond " + std::to_string(a) + "-" + std::to_string(b) +
                            " is listed a second time: this line is left out" +
                            (first == code ? std::string()
                                           : " (it gives " + BondCodeText(code) + ", the first " + BondCodeText(first) + ")"));
}

/// Stores the bond of one bond line, or notes why it is not stored. False when it would give an
/// atom a twelfth neighbour (the record is refused).
[[gnu::always_inline]] inline bool AddBondLine(TStructure& structure, int a, int b, TBondCode code,
                                               std::string_view line, std::int32_t lineNumber, TReaderNotes* notes) {
  const int atoms = structure.AtomCount;
  if (a < 1 || a > atoms || b < 1 || b > atoms) {
    if (notes) NoteBondOutside(a, b, atoms, line, lineNumber, *notes);
    return true;
  }
  TAtom& first = structure.Atom(a);
  // As TStructure::FindNeighbour and TStructure::AddBond, written out: this runs for every bond.
  for (int k = 0; k < first.NeighbourCount; ++k) {
    if (first.Neighbours[k] == b) {
      if (notes) NoteBondListedTwice(a, b, code, first.Bonds[k], lineNumber, *notes);
      return true;
    }
  }
  TAtom& second = structure.Atom(b);
  // A bond from an atom to itself takes two slots of that atom.
  const int slotsOfA = (a == b) ? 2 : 1;
  // The record is refused: its callers name it.
  if (first.NeighbourCount + slotsOfA > MaxNeighbours || second.NeighbourCount >= MaxNeighbours) return false;
  first.Neighbours[first.NeighbourCount] = static_cast<std::uint8_t>(b);
  first.Bonds[first.NeighbourCount] = code;
  ++first.NeighbourCount;
  second.Neighbours[second.NeighbourCount] = static_cast<std::uint8_t>(a);
  second.Bonds[second.NeighbourCount] = code;
  ++second.NeighbourCount;
  return true;
}

std::string PassedOverText(std::string_view line) {
  std::string text = QuotedLine(line) + " after the bond block is no property line: passed over";
  if (LooksLikeBondLine(line)) text += " (it looks like a bond line: the counts line may announce too few bonds)";
  else if (LooksLikeAtomLine(line)) text += " (it looks like an atom line: the counts line may announce too few atoms)";
  return text;
}

}  // namespace

// V2000 connection table, fixed columns (1-based, inclusive):
//   header   line 1 molecule name; line 2 program line, ident in its last five characters when it is
//            longer than 51; line 3 comment
//   counts   1-3 atoms, 4-6 bond lines, 7-9 atom lists
//   atom     1-10 x, 11-20 y, 21-30 z (unused), 32-34 symbol, 35-36 mass difference,
//            37-39 charge code, 40-42 stereo parity
//   bond     1-3 first atom, 4-6 second atom, 7-9 bond type, 10-12 bond stereo
// then atom list lines, property lines ("M  CHG", "M  RAD", "M  ISO" are read, see
// TMolfileProperties) and "M  END"; in an SD file data items and "$$$$".
// A property line, "M  END", "$$$$" or a data item ends the atom, bond or atom list block also
// before its count is reached, so that a count one too high never takes in the next record.
namespace {

/// The next line of File: a line source hands out a new string, kept in Holder; a cursor the line
/// where it stands.
std::string_view TakeLine(TLineSource& file, std::string& holder) {
  holder = file.ReadLine();
  return holder;
}
std::string_view TakeLine(TRecordLineCursor& file, std::string&) { return file.ReadLine(); }

template <class TSource>
std::int32_t ReadRecord(TStructure& structure, TSource& file, std::int32_t& ident, TMolfileRecordHeader* header,
                        TReaderNotes* notes) {
  ident = 0;
  if (header) *header = TMolfileRecordHeader();
  structure.AtomCount = 0;
  if (file.AtEnd()) return ResultNoRecord | ResultEndOfFile;

  std::int32_t result = 0;
  bool ok = true;
  // Every line of the record counts against MaxRecordBytes.
  std::size_t recordBytes = 0;
  auto take = [&file, &recordBytes](std::string& holder) -> std::string_view {
    const std::string_view line = TakeLine(file, holder);
    recordBytes += line.size() + 1;
    return line;
  };

  std::string nameHolder, programHolder, countsHolder, lineHolder;
  const std::string_view name = take(nameHolder);
  if (!name.empty()) result |= MolfileHasName;
  if (header) header->Name = std::string(name);
  const std::string_view programLine = take(programHolder);
  if (programLine.size() > 51) {
    int pos = static_cast<int>(programLine.size()) - 5;
    ident = ScanLong(std::string(programLine), pos);
    if (ident == NoLongValue) ident = 0;
  }
  take(lineHolder);

  const std::string_view counts = take(countsHolder);
  const std::int32_t countsLine = file.LineNumber();
  NoteControlCharacter(notes, countsLine, counts);
  const int atoms = IntField(counts, 1, 3);
  if (header) header->AtomCount = atoms;
  // A V3000 record holds 0 atoms in its counts line and its connection table in "M  V30" lines.
  if (counts.find("V3000") != std::string_view::npos)
    throw file.Error("V3000 Molfiles are not supported; save the structures as V2000 Molfiles.", 0);
  if (atoms < 1 || atoms > MaxAtoms) throw file.Error("Illegal number of atoms (allowed 1 - %d).", MaxAtoms);
  const int bondLines = IntField(counts, 4, 6);
  if (bondLines > MaxBonds) throw file.Error("Illegal number of bonds (allowed 1 - %d).", MaxBonds);
  int atomLists = IntField(counts, 7, 9);
  if (atomLists > MaxAtomLists) {
    atomLists = 0;
    ok = false;
  }

  double xs[MaxAtoms] = {};
  double ys[MaxAtoms] = {};
  std::int8_t parity[MaxAtoms] = {};
  double minX = 30000, maxX = -30000, minY = 30000, maxY = -30000;
  int atomsRead = 0;
  while (atomsRead < atoms && !file.AtEnd() && ok && !BlockEndsBefore(file)) {
    const std::string_view line = take(lineHolder);
    TAtom& atom = structure.Atoms[atomsRead];
    atom.NeighbourCount = 0;
    atom.AtomFlags = 0;
    double x = 0, y = 0;
    TUsualAtomLine usual;
    std::uint8_t element = 0;
    if (ReadUsualAtomLine(line, usual) && (element = SymbolToElement(usual.Symbol)) != 0) {
      // Such a line of a known element holds nothing to note but a control character.
      x = usual.X;
      y = usual.Y;
      atom.Element = element;
      atom.MassDiff = static_cast<std::int8_t>(usual.MassDifference);
      atom.Charge = ChargeFromCode(usual.ChargeCode);
      parity[atomsRead] = static_cast<std::int8_t>(usual.Parity);
      NoteControlCharacter(notes, file.LineNumber(), line);
    } else {
      x = RealField(line, 1, 10);
      y = RealField(line, 11, 20);
      // Columns 32-34 without the blanks around them.
      std::string_view symbol = "X";
      if (line.size() >= 32) {
        symbol = line.substr(31, 3);
        const std::size_t first = symbol.find_first_not_of(' ');
        if (first == std::string_view::npos)
          symbol = {};
        else
          symbol = symbol.substr(first, symbol.find_last_not_of(' ') - first + 1);
      }
      atom.Element = SymbolToElement(symbol);
      const int massDiff = IntField(line, 35, 36);
      atom.MassDiff =
          (massDiff == NoIntValue || massDiff < -15 || massDiff > 15) ? 0 : static_cast<std::int8_t>(massDiff);
      atom.Charge = ChargeFromCode(IntField(line, 37, 39));
      parity[atomsRead] = static_cast<std::int8_t>(IntField(line, 40, 42));
      NoteAtomLine(line, file.LineNumber(), atom, notes);
    }
    xs[atomsRead] = x;
    ys[atomsRead] = y;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    ++atomsRead;
  }
  // Atoms the counts line announced but the file cut off are not part of the structure.
  structure.AtomCount = static_cast<std::uint8_t>(atomsRead);
  if (atomsRead < atoms && ok && file.AtEnd()) {
    result |= ResultEndOfFile | MolfileCutShort;
  } else if (atomsRead < atoms && ok && notes) {
    notes->Add(countsLine, "the counts line announces " + std::to_string(atoms) + " atoms, but " + NextLineText(file) +
                               " follows " + std::to_string(atomsRead) + " atom lines: " + std::to_string(atomsRead) +
                               " atoms read");
  }

  // One step for both axes, so that the grid keeps the drawing's shape: the longer side spans
  // up to 63 steps, the shorter one less. The y axis keeps its direction: a larger y is drawn
  // higher up. All atoms at one point: the range is taken as 2 so that the step is not 0.
  double range = std::max(maxX - minX, maxY - minY);
  if (range == 0) range = 2;
  const TGridFit fit = FitGrid(xs, ys, atomsRead, minX, minY, range);
  if (fit.Step > 0) {
    result |= MolfileScaled;
    for (int i = 0; i < atomsRead; ++i) {
      structure.Atoms[i].X = ToGrid((xs[i] - minX) / fit.Step + fit.OffsetX);
      structure.Atoms[i].Y = ToGrid((ys[i] - minY) / fit.Step + fit.OffsetY);
    }
  }

  int bondsRead = 0;
  while (bondsRead < bondLines && !file.AtEnd() && ok && !BlockEndsBefore(file)) {
    const std::string_view line = take(lineHolder);
    ++bondsRead;
    const std::int32_t lineNumber = file.LineNumber();
    NoteControlCharacter(notes, lineNumber, line);
    TUsualBondLine bond;
    if (!ReadUsualBondLine(line, bond)) {
      bond.First = IntField(line, 1, 3);
      bond.Second = IntField(line, 4, 6);
      bond.Code = ReadBondType(line, lineNumber, notes);
    }
    if (!AddBondLine(structure, bond.First, bond.Second, bond.Code, line, lineNumber, notes)) {
      ok = false;
      break;
    }
  }
  if (!ok) structure.AtomCount = 0;
  if (bondsRead >= bondLines) {
    result |= MolfileBondsComplete;
  } else if (ok && file.AtEnd()) {
    result |= ResultEndOfFile | MolfileCutShort;
  } else if (ok && notes) {
    notes->Add(countsLine, "the counts line announces " + std::to_string(bondLines) + " bond lines, but " +
                               NextLineText(file) + " follows " + std::to_string(bondsRead) + " bond lines: " +
                               std::to_string(bondsRead) + " read");
  }

  for (int k = 1; k <= structure.AtomCount; ++k) {
    TAtom& atom = structure.Atom(k);
    if (parity[k - 1] != 1 && parity[k - 1] != 2) continue;
    if (parity[k - 1] == 1 && (atom.NeighbourCount == 3 || atom.NeighbourCount == 4)) {
      std::swap(atom.Neighbours[0], atom.Neighbours[1]);
      std::swap(atom.Bonds[0], atom.Bonds[1]);
    }
    atom.AtomFlags |= StereoFlag;
  }

  int atomListsRead = 0;
  while (atomListsRead < atomLists && !file.AtEnd() && !BlockEndsBefore(file)) {
    take(lineHolder);
    ++atomListsRead;
  }
  if (atomListsRead < atomLists && !file.AtEnd() && notes)
    notes->Add(countsLine, "the counts line announces " + std::to_string(atomLists) + " atom lists, but " +
                               NextLineText(file) + " follows " + std::to_string(atomListsRead));

  // The properties block up to "M  END" (or the "$$$$" of a record without it); data items of a
  // record without "M  END" stand before its "$$$$" and are passed over.
  TMolfileProperties properties;
  bool dataItems = false;
  std::string_view line = file.AtEnd() ? std::string_view() : take(lineHolder);
  while (!StartsWith(line, "$$$$") && !StartsWith(line, "M  END")) {
    if (StartsWith(line, ">")) dataItems = true;
    if (!dataItems && ok && recordBytes <= MaxRecordBytes) {
      NoteControlCharacter(notes, file.LineNumber(), line);
      if (!properties.Take(line, file.LineNumber(), structure.AtomCount, notes) && !IsBlankText(line) && notes)
        notes->Add(file.LineNumber(), PassedOverText(line));
    }
    if (file.AtEnd()) break;
    line = take(lineHolder);
  }
  const bool endLine = StartsWith(line, "$$$$") || StartsWith(line, "M  END");
  if (!endLine && ok && !(result & MolfileCutShort) && notes)
    notes->Add(file.LineNumber(), "the file ends before the record's \"M  END\" line: its properties block may be cut short");
  if (StartsWith(line, "M  END") && SdTrailerFollows(file)) {
    // The record's "$$$$" belongs to it, not to the next record's header.
    do line = take(lineHolder);
    while (!StartsWith(line, "$$$$") && !file.AtEnd());
  }
  if (recordBytes > MaxRecordBytes) {
    if (notes) notes->Add(0, MolfileRecordTooLargeText());
    structure.AtomCount = 0;
    return ResultRefused;
  }
  properties.Apply(structure, notes);

  SetGridOrigin(structure);
  if (!ok) return ResultRefused;
  if (file.AtEnd()) result |= ResultEndOfFile;
  return result;
}

}  // namespace

std::int32_t ReadMolfileRecord(TStructure& structure, TLineSource& file, std::int32_t& ident,
                               TMolfileRecordHeader* header, TReaderNotes* notes) {
  return ReadRecord(structure, file, ident, header, notes);
}

std::int32_t ReadMolfileRecord(TStructure& structure, TRecordLineCursor& file, std::int32_t& ident,
                               TMolfileRecordHeader* header, TReaderNotes* notes) {
  return ReadRecord(structure, file, ident, header, notes);
}

std::string_view TRecordLineCursor::ReadLine() {
  return next_ < count_ ? lines_[next_++] : std::string_view();
}

void TRecordLineCursor::FindNonBlank() {
  // Each line is looked at once.
  nonBlank_ = next_;
  while (nonBlank_ < count_ && IsBlankText(lines_[nonBlank_])) ++nonBlank_;
  checked_ = true;
}

EStructureImportError TRecordLineCursor::Error(const std::string& format, int value) const {
  EStructureImportError error(format, value);
  error.FileName = fileName_;
  error.LineNumber = LineNumber();
  return error;
}

void SkipMolfileRecord(TLineSource& file) {
  std::string line;
  do line = file.ReadLine();
  while (!file.AtEnd() && !StartsWith(line, "$$$$") && !StartsWith(line, "M  END"));
  if (StartsWith(line, "M  END") && SdTrailerFollows(file)) {
    do line = file.ReadLine();
    while (!StartsWith(line, "$$$$") && !file.AtEnd());
  }
}

}  // namespace kelsor
