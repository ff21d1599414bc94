// Small changes to an example SD file, each with the note the Molfile reader must give for it: a
// reader that stores something other than the file says names the line and what it did, and no
// change makes the record after it vanish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "formats/molfile_reader.h"

namespace kelsor {
namespace {

// Acetic acid and water. Lines: 1-3 header, 4 counts, 5-8 atoms, 9-11 bonds, 12 "M  END",
// 13 "$$$$", then water from line 14.
const std::vector<std::string> kExample = {
    "acetic acid",
    "  Ktk     12152604002D",
    "",
    "  4  3  0  0  0  0  0  0  0  0999 V2000",
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
    "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
    "    1.5000    0.8660    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
    "    1.5000   -0.8660    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
    "  1  2  1  0  0  0  0",
    "  2  3  2  0  0  0  0",
    "  2  4  1  0  0  0  0",
    "M  END",
    "$$$$",
    "water",
    "  Ktk     12152604002D",
    "",
    "  3  2  0  0  0  0  0  0  0  0999 V2000",
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
    "    1.0000    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0",
    "    0.0000    1.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0",
    "  1  2  1  0",
    "  1  3  1  0",
    "M  END",
    "$$$$",
};

using TLines = std::vector<std::string>;

/// Line Number (1-based) with columns First..Last replaced by Text.
std::function<void(TLines&)> SetColumns(int number, std::size_t first, const std::string& text) {
  // Number and First count from 1. As many columns are replaced as Text is long, so the rest of
  // the line stays in place: SetColumns(9, 4, "  5") turns "  1  2  1" into "  1  5  1". Text is
  // captured by value, since the function runs long after the table row was built. The line must
  // reach at least to column First - 1, or replace throws.
  return [=](TLines& lines) { lines[static_cast<std::size_t>(number - 1)].replace(first - 1, text.size(), text); };
}
std::function<void(TLines&)> Replace(int number, const std::string& text) {
  return [=](TLines& lines) { lines[static_cast<std::size_t>(number - 1)] = text; };
}
/// Inserts Text as line Number.
std::function<void(TLines&)> Insert(int number, const std::string& text) {
  // The old line Number and the lines after it move down by one, so a change applied later must
  // use the new numbers.
  return [=](TLines& lines) { lines.insert(lines.begin() + number - 1, text); };
}
std::function<void(TLines&)> Both(std::function<void(TLines&)> a, std::function<void(TLines&)> b) {
  return [=](TLines& lines) {
    a(lines);
    b(lines);
  };
}

// One row of the table: how to change the example, and the note and the atom and bond counts the
// reader must then give for the first record.
struct TChange {
  const char* Name;
  std::function<void(TLines&)> Apply;
  // 0 goes with a note that is tied to no single line, such as a charge superseded by the
  // properties block. It has no effect when Expected is empty.
  std::int32_t Line;     ///< the line the note names
  // Found by substring search, so a row can quote the part that matters. An empty text means that
  // the reader must give no note.
  const char* Expected;  ///< a part of the note's text
  int Atoms;             ///< atoms stored for acetic acid
  int Bonds;             ///< bonds stored
};

const TChange kChanges[] = {
    {"bond to atom 0", SetColumns(9, 4, "  0"), 9, "the bond line names atom 0, outside 1..4: the bond is left out", 4,
     2},
    {"bond to atom -1", SetColumns(9, 4, " -1"), 9, "names atom -1, outside 1..4", 4, 2},
    {"bond past the atom count", SetColumns(9, 4, "  5"), 9, "names atom 5, outside 1..4", 4, 2},
    {"bond type 0", SetColumns(9, 7, "  0"), 9,
     "the bond type 0 is no bond type of the format (1..8): stored as a bond without order (code 0)", 4, 3},
    {"bond type 9", SetColumns(9, 7, "  9"), 9,
     "the bond type 9 is no bond type of the format (1..8): stored as any bond", 4, 3},
    {"bond type 12", SetColumns(9, 7, " 12"), 9, "the bond type 12 is no bond type", 4, 3},
    {"bond type x", SetColumns(9, 7, "  x"), 9,
     "the bond type \"  x\" is no whole number: stored as a bond without order", 4, 3},
    {"bond type 2.0", SetColumns(9, 7, "2.0"), 9, "the bond type \"2.0\" is no whole number: stored as any bond", 4, 3},
    {"query bond type 5", SetColumns(10, 7, "  5"), 10, "the query bond type 5 (single or double) is read as any bond",
     4, 3},
    {"query bond type 6", SetColumns(10, 7, "  6"), 10,
     "the query bond type 6 (single or aromatic) is read as any bond", 4, 3},
    {"query bond type 7", SetColumns(10, 7, "  7"), 10,
     "the query bond type 7 (double or aromatic) is read as any bond", 4, 3},
    {"bond without a type", Replace(9, "  1  2"), 9, "the bond line has no bond type in columns 7-9", 4, 3},
    {"symbol Xx", SetColumns(7, 32, "Xx"), 7,
     "the element symbol \"Xx\" names no element: stored as an atom of unknown element", 4, 3},
    {"symbol Cx", SetColumns(5, 32, "Cx"), 5, "the element symbol \"Cx\" names no element", 4, 3},
    {"tab in an atom line", SetColumns(6, 31, "\t"), 6, "the control character \\t in column 31", 4, 3},
    {"NUL in an atom line", SetColumns(6, 33, std::string(1, '\0')), 6, "the control character \\0 in column 33", 4, 3},
    {"symbol one column to the right", SetColumns(7, 32, " O"), 7,
     "the element symbol \"O\" does not start in column 32", 4, 3},
    {"symbol one column to the left", SetColumns(7, 31, "O "), 7, "column 31 holds \"O\", not a blank", 4, 3},
    {"blank line in the atom block", Both(Insert(6, ""), SetColumns(4, 1, "  4")), 6,
     "the atom line is blank: stored as an atom of unknown element", 4, 2},
    {"counts line one atom too many", SetColumns(4, 1, "  5"), 9,
     "too few for the element symbol in columns 32-34: stored as an atom of unknown element (the line looks like a "
     "bond "
     "line: the counts line may announce too many atoms)",
     5, 2},
    {"counts line one atom too few", SetColumns(4, 1, "  3"), 8,
     "the bond line names atom 0, outside 1..3: the bond is left out (the line looks like an atom line: the counts "
     "line may announce too few atoms)",
     3, 2},
    {"counts line one bond too many", SetColumns(4, 4, "  4"), 4,
     "the counts line announces 4 bond lines, but \"M  END\" follows 3 bond lines: 3 read", 4, 3},
    {"counts line one bond too few", SetColumns(4, 4, "  2"), 11,
     "\"  2  4  1  0  0  0  0\" after the bond block is no property line: passed over (it looks like a bond line: the "
     "counts line may announce too few bonds)",
     4, 2},
    {"counts line two atoms too many", SetColumns(4, 1, "  9"), 4,
     "the counts line announces 9 atoms, but \"M  END\" follows 7 atom lines: 7 atoms read", 7, 0},
    {"counts line with an atom list too many", SetColumns(4, 7, "  1"), 4,
     "the counts line announces 1 atom lists, but \"M  END\" follows 0", 4, 3},
    {"duplicated bond line", Both(Insert(10, "  1  2  1  0  0  0  0"), SetColumns(4, 4, "  4")), 10,
     "the bond 1-2 is listed a second time: this line is left out", 4, 3},
    {"reversed bond line with another type", Both(Insert(10, "  2  1  2  0  0  0  0"), SetColumns(4, 4, "  4")), 10,
     "the bond 2-1 is listed a second time: this line is left out (it gives a double bond, the first a single bond)", 4,
     3},
    {"mass difference of letters", SetColumns(5, 35, " x"), 5,
     "the mass difference field \" x\" is no whole number: stored as 0", 4, 3},
    {"charge code 9", SetColumns(5, 37, "  9"), 5,
     "the charge code 9 is no charge code of the format (0..7): stored as charge 0", 4, 3},
    {"stray line in the properties block", Insert(12, "garbage"), 12,
     "\"garbage\" after the bond block is no property line: passed over", 4, 3},
    {"charge beyond the structure", Insert(12, "M  CHG  1   3   9"), 12,
     "atom 3: charge +9 cannot be stored (a structure holds charges of -8 to +8, +7 excepted): stored as 0", 4, 3},
    {"charge +7", Insert(12, "M  CHG  1   3   7"), 12, "atom 3: charge +7 cannot be stored", 4, 3},
    {"charge on an atom not in the table", Insert(12, "M  CHG  1   7  -1"), 12,
     "entry 1 of the \"M  CHG\" line names atom 7, outside 1..4: passed over", 4, 3},
    {"unreadable charge line", Insert(12, "M  CHG 1 3 -1"), 12,
     "entry 1 of the \"M  CHG\" line (columns 10-17) is not two whole numbers: passed over", 4, 3},
    {"triplet radical", Insert(12, "M  RAD  1   1   3"), 12,
     "atom 1: a triplet radical cannot be stored (a structure holds doublet radicals only): left out", 4, 3},
    {"charge in the properties block alone", Insert(12, "M  CHG  1   4  -1"), 0, "", 4, 3},
    {"charged doublet radical", Both(Insert(12, "M  CHG  1   4  -1"), Insert(13, "M  RAD  1   4   2")), 13,
     "atom 4: a charged radical cannot be stored: charge -1 kept, the radical left out", 4, 3},
    {"isotope beyond the structure", Insert(12, "M  ISO  1   1 500"), 12,
     "atom 1: the mass 500 lies 488 from the main isotope's 12, beyond what a structure holds: not stored", 4, 3},
    {"atom block charge the properties block drops", Both(SetColumns(7, 37, "  3"), Insert(12, "M  CHG  1   4  -1")), 0,
     "atom 3: the atom block's charge +1 is superseded by the properties block: stored as uncharged", 4, 3},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TChange.
// Without it a failing case would be shown as the raw bytes of the struct instead of by its name.
void PrintTo(const TChange& change, std::ostream* out) { *out << change.Name; }

// Runs once for each row of kChanges. Element symbols and main isotope masses are looked up while
// reading, so the element table is loaded before each case.
class MolfileChanges : public ::testing::TestWithParam<TChange> {
 protected:
  void SetUp() override { LoadElementTable(); }
};

TEST_P(MolfileChanges, AreNamedAndNeverTakeTheNextRecord) {
  const TChange& change = GetParam();
  // Works on a copy, so that kExample is unchanged for the next case.
  TLines lines = kExample;
  change.Apply(lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::istringstream in(text);
  TLineSource file(in, "acids.sdf");

  TStructure structure;
  std::int32_t ident = 0;
  TReaderNotes notes;
  const std::int32_t flags = ReadMolfileRecord(structure, file, ident, nullptr, &notes);
  // A damaged record is still read: whatever the change, the reader has to store what it can and
  // explain the rest in notes.
  EXPECT_NE(flags, ResultRefused);
  EXPECT_EQ(structure.AtomCount, change.Atoms);
  int bonds = 0;
  // Each bond stands in the neighbour lists of both its atoms, so the sum is twice the number of
  // bonds: the unchanged acetic acid has 1 + 3 + 1 + 1 = 6 for 3 bonds.
  for (int i = 1; i <= structure.AtomCount; ++i) bonds += structure.Atom(i).NeighbourCount;
  EXPECT_EQ(bonds / 2, change.Bonds);

  std::vector<std::string> seen;
  bool found = false;
  for (const TReaderNote& note : notes.Notes()) {
    seen.push_back(NoteText(note));
    // Line and text must match in the same note. Further notes do not fail the case, as one change
    // can upset several lines; they are collected in seen for the failure message.
    found = found || (note.Line == change.Line && note.Text.find(change.Expected) != std::string::npos);
  }
  // Here a single note is already a failure, so a change that loses nothing must pass in silence.
  if (*change.Expected == '\0')
    EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
  else
    EXPECT_TRUE(found) << "line " << change.Line << ": " << change.Expected
                       << "\nnotes: " << ::testing::PrintToString(seen);

  // The water record after it is read whole, and without a note.
  TReaderNotes waterNotes;
  // Goes on from where the first call left the file. Three atoms, with two neighbours on the
  // oxygen, show that the first call stopped just behind its own "$$$$" and that nothing of acetic
  // acid is left in the reused structure.
  ReadMolfileRecord(structure, file, ident, nullptr, &waterNotes);
  EXPECT_EQ(structure.AtomCount, 3);
  EXPECT_EQ(structure.Atom(1).NeighbourCount, 2);
  // The message is evaluated only if the check fails, and then there is at least one note, so the
  // index 0 is valid.
  EXPECT_TRUE(waterNotes.Empty()) << NoteText(waterNotes.Notes()[0]);
  EXPECT_TRUE(file.AtEnd());
}

// GoogleTest accepts only letters, digits and underscores in these names and refuses duplicates.
// Blanks and signs are dropped, so "bond to atom -1" becomes bondtoatom1, and a new row called
// "bond to atom 1" would clash with it. Rows must therefore differ in more than punctuation.
std::string CaseName(const ::testing::TestParamInfo<TChange>& info) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // have.
  for (const char* c = info.param.Name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

// The prefix makes the suite's full name OfAnExampleFile/MolfileChanges, which keeps its cases
// apart from the plain tests of the suite MolfileChanges below.
INSTANTIATE_TEST_SUITE_P(OfAnExampleFile, MolfileChanges, ::testing::ValuesIn(kChanges), CaseName);

// The baseline for the table: as the unchanged example gives no note for either record, a note
// seen in a case above is due to the change made there.
TEST(MolfileChanges, TheExampleItselfGivesNoNote) {
  // A plain TEST does not run the fixture's SetUp, so the table has to be loaded here.
  LoadElementTable();
  std::string text;
  for (const std::string& line : kExample) text += line + "\n";
  std::istringstream in(text);
  TLineSource file(in, "acids.sdf");
  TStructure structure;
  std::int32_t ident = 0;
  for (int record = 1; record <= 2; ++record) {
    TReaderNotes notes;
    ReadMolfileRecord(structure, file, ident, nullptr, &notes);
    EXPECT_TRUE(notes.Empty()) << record << ": " << NoteText(notes.Notes()[0]);
  }
}

// A record with a hundred bad lines must not fill the memory or the output with notes: the list
// stops at MaxNotes and the rest are only counted.
TEST(MolfileChanges, NotesOfAHostileRecordAreCounted) {
  LoadElementTable();
  TLines lines(kExample.begin(), kExample.begin() + 11);
  for (int i = 0; i < 100; ++i) lines.push_back("garbage " + std::to_string(i));
  lines.push_back("M  END");
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::istringstream in(text);
  TLineSource file(in, "acids.sdf");
  TStructure structure;
  std::int32_t ident = 0;
  TReaderNotes notes;
  ReadMolfileRecord(structure, file, ident, nullptr, &notes);
  EXPECT_EQ(notes.Notes().size(), TReaderNotes::MaxNotes);
  // The cast keeps the subtraction signed, in the 64-bit type the count is compared in.
  EXPECT_EQ(notes.Dropped(), 100 - static_cast<std::int64_t>(TReaderNotes::MaxNotes));
  const std::vector<std::string> messages = RecordNoteLines("acids.sdf", 1, notes);
  // One message for each note kept and a last one for the dropped ones. It is an ASSERT because
  // the lines below index into the list.
  ASSERT_EQ(messages.size(), TReaderNotes::MaxNotes + 1);
  EXPECT_EQ(messages[0],
            "acids.sdf, record 1, line 12: \"garbage 0\" after the bond block is no property line: passed over.");
  // 80 ties this text to a MaxNotes of 20, since 100 - 20 = 80; a change of that limit has to be
  // followed here.
  EXPECT_EQ(messages.back(), "acids.sdf, record 1: 80 more notes about this record are not listed.");
}

}  // namespace
}  // namespace kelsor

namespace kelsor {
namespace {

TEST(MolfileChanges, AFileEndingBeforeMEndIsNamed) {
  LoadElementTable();
  std::string text;
  // Eleven lines end exactly with the last bond line, so atoms and bonds are complete and what is
  // missing is the end of the properties block.
  for (std::size_t i = 0; i < 11; ++i) text += kExample[i] + "\n";
  std::istringstream in(text);
  TLineSource file(in, "acids.sdf");
  TStructure structure;
  std::int32_t ident = 0;
  TReaderNotes notes;
  const std::int32_t flags = ReadMolfileRecord(structure, file, ident, nullptr, &notes);
  // Masking with both flags checks two things at once: MolfileBondsComplete is set and
  // MolfileCutShort is not. The other flags are ignored.
  EXPECT_EQ(flags & (MolfileCutShort | MolfileBondsComplete), MolfileBondsComplete);
  EXPECT_EQ(structure.AtomCount, 4);
  ASSERT_EQ(notes.Notes().size(), 1u);
  EXPECT_EQ(NoteText(notes.Notes()[0]),
            "line 11: the file ends before the record's \"M  END\" line: its properties block may be cut short");
}

}  // namespace
}  // namespace kelsor
