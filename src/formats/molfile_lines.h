#pragma once
// The parts of a V2000 record the Molfile reader checks line by line: what an atom or bond line
// holds beyond what the structure keeps, and the properties block ("M  CHG", "M  RAD", "M  ISO")
// that overrides the atom block's charges and isotopes.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/reader_notes.h"
#include "structure/structure.h"

namespace kelsor {

/// Notes what the atom line Line (read into Atom) holds that the structure does not: a control
/// character, a symbol out of its columns or of no element, a field that is no number or out of
/// its range.
void NoteAtomLine(std::string_view line, std::int32_t lineNumber, const TAtom& atom, TReaderNotes* notes);

/// The bond type field of a bond line as a bond code (the query types and anything else give
/// "any bond"), noting a type that is not kept as it stands.
TBondCode ReadBondType(std::string_view line, std::int32_t lineNumber, TReaderNotes* notes);

/// "single bond", "any bond", ...
std::string BondCodeText(TBondCode code);

/// The line looks like an atom line (a coordinate with a decimal point, a symbol column).
bool LooksLikeAtomLine(std::string_view line);
/// The line looks like a bond line (two atom numbers and a type, no more than a bond line holds).
bool LooksLikeBondLine(std::string_view line);

/// Charges, radicals and isotopes of the properties block, per atom.
class TMolfileProperties {
 public:
  /// Takes one line after the bond block: "M  CHG", "M  RAD" and "M  ISO" lines are read, other
  /// property lines passed over. False when the line is no property line at all (neither "M  "
  /// nor one of the older "A  ", "G  ", "V  ", "S  SKP" lines, nor the text line after an "A  " or
  /// "G  " line).
  bool Take(std::string_view line, std::int32_t lineNumber, int atomCount, TReaderNotes* notes);

  /// Puts the properties into Structure: with any "M  CHG" or "M  RAD" line every atom takes its
  /// charge from those lines alone (the atom block's charges are superseded), with any "M  ISO"
  /// line its isotope from those lines alone. A value the structure cannot hold is noted.
  void Apply(TStructure& structure, TReaderNotes* notes) const;

 private:
  void TakeEntries(std::string_view line, std::int32_t lineNumber, int atomCount, TReaderNotes* notes, int kind);

  bool chargeLines_ = false;
  bool isotopeLines_ = false;
  bool textLineFollows_ = false;
  int charge_[MaxAtoms] = {};
  int radical_[MaxAtoms] = {};
  int mass_[MaxAtoms] = {};
  std::int32_t chargeLine_[MaxAtoms] = {};
  std::int32_t radicalLine_[MaxAtoms] = {};
  std::int32_t massLine_[MaxAtoms] = {};
};

}  // namespace kelsor
