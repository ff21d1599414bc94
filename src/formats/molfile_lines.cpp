/*
 * Turns the fixed-column atom, bond and property lines of a Molfile into stored values, and words
 * a note wherever the stored value differs from what the line says. FieldForm classifies a field
 * for the note functions, while the bond code itself comes from the column scanners, so notes
 * never alter what is stored. Property lines work in two stages: Take collects charges, radicals
 * and masses per atom, and Apply then writes them over the values of the atom block. Apply
 * therefore belongs after the last property line, with the structure's atoms and their elements
 * already filled in.
 */
#include "formats/molfile_lines.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "chem/element_table.h"
#include "chem/line_source.h"
#include "chem/scanning.h"
#include "formats/line_text.h"

namespace kelsor {
namespace {

// Searching backwards from position 0 can only match at the start, so the rest of the line is not
// scanned.
bool StartsWith(std::string_view line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

/// What a fixed-column field holds: nothing, a whole number (of short range), or anything else.
enum class TFieldForm { Blank, Whole, Other };

// Columns count from 1 and Last is included. Value is 0 unless the answer is Whole, so callers
// must look at the form to tell a blank field from a written 0. A blank between digits, as in "1
// 2", makes the field Other.
TFieldForm FieldForm(std::string_view line, std::size_t first, std::size_t last, int& value) {
  value = 0;
  // Columns First..Last without the blanks around them, read in place.
  std::size_t begin = first - 1;
  // A line that ends before Last is read as far as it goes; one that ends before First leaves
  // begin past end, which gives Blank.
  std::size_t end = std::min(last, line.size());
  while (begin < end && line[begin] == ' ') ++begin;
  while (end > begin && line[end - 1] == ' ') --end;
  if (begin >= end) return TFieldForm::Blank;
  std::size_t pos = begin;
  const bool negative = line[pos] == '-';
  if (line[pos] == '+' || line[pos] == '-') ++pos;
  // A sign without digits is no number.
  if (pos == end) return TFieldForm::Other;
  long magnitude = 0;
  for (; pos < end; ++pos) {
    if (line[pos] < '0' || line[pos] > '9') return TFieldForm::Other;
    magnitude = magnitude * 10 + (line[pos] - '0');
    // Tested after each digit, so a long run of digits stops here before magnitude can overflow:
    // "99999" ends at its fifth digit.
    if (magnitude > 32767) return TFieldForm::Other;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return TFieldForm::Whole;
}

std::string Field(std::string_view line, std::size_t first, std::size_t last) {
  return QuotedLine(Columns(line, first, last));
}

std::string SignedText(int value) { return value > 0 ? "+" + std::to_string(value) : std::to_string(value); }

/// A stored charge in words: the radical mark is no charge.
std::string ChargeText(int charge) {
  return charge == RadicalCharge ? "a doublet radical" : "charge " + SignedText(charge);
}

std::string AtomText(int atom) { return "atom " + std::to_string(atom); }

// Notes may be null, and the text is then dropped. Callers have already built it by that time, so
// code that runs for each line should return early when there is nothing to note.
void Note(TReaderNotes* notes, std::int32_t line, std::string text) {
  if (notes) notes->Add(line, std::move(text));
}

// Types 0 to 4 are cast unchanged, so those enumerators must keep the format's numbers. The stereo
// value counts only as 6 on a single bond: type 1 with stereo 6 gives BondStereoDown, type 2 with
// stereo 6 stays type 2. Type 5 and above, like a negative type, becomes BondAny.
TBondCode BondFromType(int type, int stereo) {
  if (type < 0 || type > 4) return BondAny;
  if (type == 1 && stereo == 6) return BondStereoDown;
  return static_cast<TBondCode>(type);
}

}  // namespace

// A guess from the layout: both the x and the y field must show a decimal point, and the line must
// reach the end of the symbol columns.
bool LooksLikeAtomLine(std::string_view line) {
  return line.size() >= 34 && Columns(line, 1, 10).find('.') != std::string::npos &&
         Columns(line, 11, 20).find('.') != std::string::npos;
}

// Three whole numbers in the first nine columns, on a line of at most 21 characters. The length
// limit keeps this apart from LooksLikeAtomLine, which needs at least 34.
bool LooksLikeBondLine(std::string_view line) {
  int value = 0;
  return line.size() <= 21 && FieldForm(line, 1, 3, value) == TFieldForm::Whole &&
         FieldForm(line, 4, 6, value) == TFieldForm::Whole && FieldForm(line, 7, 9, value) == TFieldForm::Whole;
}

std::string BondCodeText(TBondCode code) {
  switch (code) {
    case BondNone:
      return "a bond without order (code 0)";
    case BondSingle:
      return "a single bond";
    case BondDouble:
      return "a double bond";
    case BondTriple:
      return "a triple bond";
    case BondAromatic:
      return "an aromatic bond";
    case BondStereoDown:
      return "a single bond marked stereo down";
    case BondAny:
      return "any bond (code 8, which matches every bond)";
    default:
      return "bond code " + std::to_string(code);
  }
}

// Only reports and changes nothing: Atom must already hold what was read from Line, as the notes
// quote its element and charge as the stored ones. It has to run before Apply, which may replace
// the charge.
void NoteAtomLine(std::string_view line, std::int32_t lineNumber, const TAtom& atom, TReaderNotes* notes) {
  if (!notes) return;
  NoteControlCharacter(notes, lineNumber, line);
  if (IsBlankText(line)) {
    Note(notes, lineNumber, "the atom line is blank: stored as an atom of unknown element");
    return;
  }
  // Column 32 is index 31, so this test also guards the direct indexing and the substr calls of
  // the other branch.
  if (line.size() < 32) {
    Note(
        notes, lineNumber,
        "the atom line has " + std::to_string(line.size()) +
            " characters, too few for the element symbol in columns 32-34: stored as an atom of unknown element" +
            (LooksLikeBondLine(line) ? " (the line looks like a bond line: the counts line may announce too many atoms)"
                                     : ""));
  } else {
    // The symbol is spelt out only for a note.
    auto symbolText = [&line] { return TrimBlanks(Columns(line, 32, 34)); };
    // A line of 32 or 33 characters has a shorter symbol field; substr then takes what is there.
    const bool noSymbol = std::string_view(line).substr(31, 3).find_first_not_of(' ') == std::string_view::npos;
    if (line[30] != ' ')
      Note(notes, lineNumber,
           "column 31 holds " + QuotedLine(line.substr(30, 1)) +
               ", not a blank: the element symbol may stand one column to the left of columns 32-34; read as " +
               QuotedLine(symbolText()));
    else if (line[31] == ' ' && !noSymbol)
      Note(notes, lineNumber,
           "the element symbol " + QuotedLine(symbolText()) +
               " does not start in column 32: the line's columns may be shifted; read as " + QuotedLine(symbolText()));
    // Judged by the element stored, not by the text, so a symbol noted above as shifted gets this
    // second note only if it named no element.
    if (atom.Element == 0)
      Note(notes, lineNumber,
           (noSymbol ? std::string("columns 32-34 hold no element symbol")
                     : "the element symbol " + QuotedLine(symbolText()) + " names no element") +
               ": stored as an atom of unknown element");
  }
  // The usual fields, each a digit at its end, hold nothing to note.
  const auto digitUpTo = [](char c, char highest) { return c >= '0' && c <= highest; };
  // Index 34 is column 35. A match means a mass difference of 0 to 9, a charge code of 0 to 7 and
  // a one-digit parity, none of which the tests below would note. A shorter line goes on to those
  // tests, where absent fields count as blank.
  if (line.size() >= 42 && line[34] == ' ' && digitUpTo(line[35], '9') && line[36] == ' ' && line[37] == ' ' &&
      digitUpTo(line[38], '7') && line[39] == ' ' && line[40] == ' ' && digitUpTo(line[41], '9'))
    return;
  int value = 0;
  const TFieldForm mass = FieldForm(line, 35, 36, value);
  if (mass == TFieldForm::Other)
    Note(notes, lineNumber, "the mass difference field " + Field(line, 35, 36) + " is no whole number: stored as 0");
  else if (mass == TFieldForm::Whole && (value < -15 || value > 15))
    Note(notes, lineNumber, "the mass difference " + std::to_string(value) + " is outside -15..15: stored as 0");
  const TFieldForm charge = FieldForm(line, 37, 39, value);
  if (charge == TFieldForm::Other)
    Note(notes, lineNumber,
         "the charge field " + Field(line, 37, 39) + " is no whole number: stored as " + ChargeText(atom.Charge));
  else if (charge == TFieldForm::Whole && (value < 0 || value > 7))
    Note(notes, lineNumber,
         "the charge code " + std::to_string(value) + " is no charge code of the format (0..7): stored as " +
             ChargeText(atom.Charge));
  // Only the form is checked here, so a whole number of unusual size passes without a note. The
  // value quoted comes from the scanner, with its no-value answer shown as 0.
  if (FieldForm(line, 40, 42, value) == TFieldForm::Other)
    Note(notes, lineNumber,
         "the stereo parity field " + Field(line, 40, 42) + " is no whole number: read as " +
             std::to_string(ScanIntInColumns(line, 40, 42) == NoIntValue ? 0 : ScanIntInColumns(line, 40, 42)));
}

TBondCode ReadBondType(std::string_view line, std::int32_t lineNumber, TReaderNotes* notes) {
  // The code is settled before any check for notes, so the result is the same with or without a
  // receiver.
  const TBondCode code = BondFromType(ColumnInt(line, 7, 9), ColumnInt(line, 10, 12));
  // The usual type field, a digit of 1..4 at its end, holds nothing to note.
  if (line.size() >= 9 && line[6] == ' ' && line[7] == ' ' && line[8] >= '1' && line[8] <= '4') return code;
  int type = 0;
  switch (FieldForm(line, 7, 9, type)) {
    case TFieldForm::Blank:
      Note(notes, lineNumber, "the bond line has no bond type in columns 7-9: stored as " + BondCodeText(code));
      break;
    case TFieldForm::Other:
      Note(notes, lineNumber,
           "the bond type " + Field(line, 7, 9) + " is no whole number: stored as " + BondCodeText(code));
      break;
    case TFieldForm::Whole:
      // Types 5 to 7 were already turned into BondAny, which loses the narrower query; the bounds
      // also keep the index type - 5 within the three names. Type 8 gets no note, as BondAny is
      // what it means. Types 1 to 4 arrive here when placed unusually, such as "1  ", and need
      // none either.
      if (type >= 5 && type <= 7) {
        static const char* const queryTypes[] = {"single or double", "single or aromatic", "double or aromatic"};
        Note(notes, lineNumber,
             "the query bond type " + std::to_string(type) + " (" + queryTypes[type - 5] + ") is read as " +
                 BondCodeText(code));
      } else if (type < 1 || type > 8) {
        Note(notes, lineNumber,
             "the bond type " + std::to_string(type) + " is no bond type of the format (1..8): stored as " +
                 BondCodeText(code));
      }
      break;
  }
  return code;
}

// Returns whether the line belongs to the properties block, not whether its entries were usable.
// "M  END" also gives true through the general "M  " test, so the answer does not mark the end of
// the block.
bool TMolfileProperties::Take(std::string_view line, std::int32_t lineNumber, int atomCount, TReaderNotes* notes) {
  // The line after an "A  " or "G  " line is free text. It is consumed before the tags are
  // compared, as it could itself begin like a property line.
  if (textLineFollows_) {
    textLineFollows_ = false;
    return true;
  }
  if (StartsWith(line, "M  CHG")) {
    // Set even if no entry of the line proves usable, and by "M  RAD" lines too: Apply then
    // replaces the charges of all atoms, including those no entry names.
    chargeLines_ = true;
    TakeEntries(line, lineNumber, atomCount, notes, 0);
  } else if (StartsWith(line, "M  RAD")) {
    chargeLines_ = true;
    TakeEntries(line, lineNumber, atomCount, notes, 1);
  } else if (StartsWith(line, "M  ISO")) {
    isotopeLines_ = true;
    TakeEntries(line, lineNumber, atomCount, notes, 2);
  } else if (StartsWith(line, "A  ") || StartsWith(line, "G  ")) {
    textLineFollows_ = true;
  } else if (!StartsWith(line, "M  ") && !StartsWith(line, "V  ") && !StartsWith(line, "S  SKP")) {
    return false;
  }
  return true;
}

// "M  CHGnn8 aaa vvv ...": the entry count in columns 7-9, then entry k (from 0) with its atom in
// columns 10+8k..13+8k and its value in 14+8k..17+8k. The same layout for "M  RAD" and "M  ISO".
void TMolfileProperties::TakeEntries(std::string_view line, std::int32_t lineNumber, int atomCount,
                                     TReaderNotes* notes, int kind) {
  const std::string tag = QuotedLine(line.substr(0, 6));
  int count = 0;
  // At most eight entries fit the layout; a count outside 1..8 drops the whole line.
  if (FieldForm(line, 7, 9, count) != TFieldForm::Whole || count < 1 || count > 8) {
    Note(notes, lineNumber,
         "the entry count " + Field(line, 7, 9) + " of the " + tag + " line is not 1..8: the line is passed over");
    return;
  }
  for (int k = 0; k < count; ++k) {
    // For k = 1 this is 18: the atom in columns 18-21, the value in 22-25. If the count promises
    // more entries than the line holds, the missing fields are blank and get noted as passed over.
    const std::size_t first = 10 + 8 * static_cast<std::size_t>(k);
    int atom = 0, value = 0;
    if (FieldForm(line, first, first + 3, atom) != TFieldForm::Whole ||
        FieldForm(line, first + 4, first + 7, value) != TFieldForm::Whole) {
      Note(notes, lineNumber,
           "entry " + std::to_string(k + 1) + " of the " + tag + " line (columns " + std::to_string(first) + "-" +
               std::to_string(first + 7) + ") is not two whole numbers: passed over");
      continue;
    }
    // Keeps the index i inside the per-atom arrays, which must have room for atomCount atoms. When
    // an atom is named again, the later entry overwrites the earlier one.
    if (atom < 1 || atom > atomCount) {
      Note(notes, lineNumber,
           "entry " + std::to_string(k + 1) + " of the " + tag + " line names atom " + std::to_string(atom) +
               ", outside 1.." + std::to_string(atomCount) + ": passed over");
      continue;
    }
    const int i = atom - 1;
    if (kind == 0) {
      chargeLine_[i] = lineNumber;
      // RadicalCharge is excluded because a stored charge of that value would be taken for a
      // radical.
      const bool holds = value >= -8 && value <= 8 && value != RadicalCharge;
      charge_[i] = holds ? value : 0;
      if (!holds)
        Note(notes, lineNumber,
             AtomText(atom) + ": charge " + SignedText(value) +
                 " cannot be stored (a structure holds charges of -8 to +8, +7 excepted): stored as 0");
    } else if (kind == 1) {
      radicalLine_[i] = lineNumber;
      // Kept as read, since whether a radical can be stored depends on the atom's charge, which
      // may come on a later line.
      radical_[i] = value;
    } else {
      massLine_[i] = lineNumber;
      mass_[i] = value;
      if (value <= 0)
        Note(notes, lineNumber, AtomText(atom) + ": " + std::to_string(value) + " is no mass number: passed over");
    }
  }
}

// Charges and masses are replaced separately: isotope lines alone leave the atom block's charges
// as they are, and charge or radical lines alone leave its mass differences.
void TMolfileProperties::Apply(TStructure& structure, TReaderNotes* notes) const {
  // Without property lines nothing changes.
  if (!chargeLines_ && !isotopeLines_) return;
  for (int i = 0; i < structure.AtomCount; ++i) {
    TAtom& atom = structure.Atoms[i];
    const std::string atomText = AtomText(i + 1);
    if (chargeLines_) {
      int stored = charge_[i];
      const int radical = radical_[i];
      // Charge and radical share one stored field, so a doublet fits only on an uncharged atom.
      // With charge +1 and radical 2 the +1 stays and the radical is noted as left out.
      if (radical == 2 && stored == 0) {
        stored = RadicalCharge;
      } else if (radical == 2) {
        Note(notes, radicalLine_[i],
             atomText + ": a charged radical cannot be stored: " + ChargeText(stored) + " kept, the radical left out");
      } else if (radical == 1 || radical == 3) {
        Note(notes, radicalLine_[i],
             atomText + (radical == 1 ? ": a singlet" : ": a triplet") +
                 " radical cannot be stored (a structure holds doublet radicals only): left out");
      } else if (radical != 0) {
        Note(notes, radicalLine_[i],
             atomText + ": the radical value " + std::to_string(radical) + " is not 0..3: left out");
      }
      if (atom.Charge != 0 && atom.Charge != stored)
        Note(notes, chargeLine_[i] != 0 ? chargeLine_[i] : radicalLine_[i],
             atomText + ": the atom block's " +
                 (atom.Charge == RadicalCharge ? "doublet radical" : ChargeText(atom.Charge)) +
                 " is superseded by the properties block: stored as " +
                 (stored == 0 ? "uncharged" : ChargeText(stored)));
      atom.Charge = static_cast<std::int8_t>(stored);
    }
    if (isotopeLines_) {
      int stored = 0;
      if (mass_[i] > 0) {
        // The property line gives an absolute mass, the structure a difference from the main
        // isotope: with a main mass of 12, mass 13 is stored as 1. Unknown elements and codes from
        // QueryAtomQ upwards have no main isotope to measure from, hence the 0.
        const int main = (atom.Element == 0 || atom.Element >= QueryAtomQ) ? 0 : MainIsotopeMass(atom.Element);
        const int difference = mass_[i] - main;
        if (main == 0)
          Note(notes, massLine_[i],
               atomText + " has no element: its mass " + std::to_string(mass_[i]) + " is not stored");
        else if (difference < -128 || difference > 127)
          Note(notes, massLine_[i],
               atomText + ": the mass " + std::to_string(mass_[i]) + " lies " + std::to_string(std::abs(difference)) +
                   " from the main isotope's " + std::to_string(main) + ", beyond what a structure holds: not stored");
        else
          stored = difference;
      }
      // Also reached with stored at 0, for an atom that no isotope entry names or whose mass was
      // rejected: its atom block value is then cleared, with a note if it was not 0.
      if (atom.MassDiff != 0 && atom.MassDiff != stored)
        Note(notes, massLine_[i],
             atomText + ": the atom block's mass difference " + std::to_string(atom.MassDiff) +
                 " is superseded by the properties block: stored as " + std::to_string(stored));
      atom.MassDiff = static_cast<std::int8_t>(stored);
    }
  }
}

}  // namespace kelsor
