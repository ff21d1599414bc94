// Small changes to the example Lexiform library, each with the note the reader must give: a
// missing end line or a count one too high never makes a record vanish into the next, a key line
// the reader does not take is named, and a record the end of the file cuts is marked. Also the
// size limit of one record, for both readers.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "formats/lexiform_reader.h"
#include "formats/molfile_reader.h"
#include "structure/structure_set.h"
#include "support/data_files.h"

namespace kelsor {
namespace {

using TLines = std::vector<std::string>;

// Line number n of the file is at index n - 1. The line ends are dropped here and put back by
// Joined.
TLines LibraryLines() {
  TLines lines;
  std::istringstream in(testing::ReadWholeFile(testing::DataFile("library.lxf")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const TLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

/// What one call of the reader gave.
struct TRecordRead {
  // The reader's return value as it came: a set of bits, so tests for a cut record mask out the
  // ones they care about.
  std::int32_t Flags = 0;
  std::int32_t Ident = 0;
  int Atoms = 0;
  std::vector<TReaderNote> Notes;
};

// Reads until the source is at its end, so each call has to move the source forward. One set
// serves all the records, which is why the identifier and atom count are copied out before the
// next read. This also shows whether the reader clears the set: a record without atoms after one
// with 3 must give 0, not 3. The notes are new for each record, so a note can be tied to the
// record that gave it.
std::vector<TRecordRead> ReadAll(const std::string& text) {
  std::istringstream in(text);
  TLineSource file(in, "library.lxf");
  TStructureSet set;
  std::vector<TRecordRead> records;
  while (!file.AtEnd()) {
    TReaderNotes notes;
    TRecordRead r;
    r.Flags = ReadLexiformRecord(set, file, &notes);
    r.Ident = set.Ident;
    r.Atoms = set.Structure.AtomCount;
    r.Notes = notes.Notes();
    records.push_back(r);
  }
  return records;
}

// One change to the library, and what the reader must make of the changed text.
struct TChange {
  const char* Name;
  std::function<void(TLines&)> Apply;
  std::int32_t Line;       ///< the line the note names
  const char* Expected;    ///< a part of the note's text
  std::vector<int> Atoms;  ///< of records 1001, 1002, 1003
};

// Numbers count from 1, as in an editor. The text is captured by copy because the change runs long
// after this call has returned; a reference to the argument would dangle by then.
std::function<void(TLines&)> Replace(int number, const std::string& text) {
  return [=](TLines& lines) { lines[static_cast<std::size_t>(number - 1)] = text; };
}
std::function<void(TLines&)> Erase(int number) {
  return [=](TLines& lines) { lines.erase(lines.begin() + number - 1); };
}
// The new line takes the given number and pushes the old one down: Insert(18) puts the text
// between the end of record 1001 and the "/IDENT" of 1002.
std::function<void(TLines&)> Insert(int number, const std::string& text) {
  return [=](TLines& lines) { lines.insert(lines.begin() + number - 1, text); };
}

// library.lxf: record 1001 on lines 1-17 ("/CTAB   0 3" on line 13, "/EOR" on 17), 1002 on
// lines 18-26 ("/CONTAB 5 2" on line 20), 1003 on lines 27-35 (ending with "/ENDE").
const TChange kChanges[] = {
    {"missing end line",
     Erase(17),
     16,
     "the record has no \"/EOR\" line: it ends here, before the next \"/IDENT\"",
     {3, 2, 1}},
    {"atom count one too high",
     Replace(13, "/CTAB   0 4"),
     13,
     "\"/CTAB\" announces 4 data lines, but the key line \"/EOR\" follows 3: the data missing is left out; 3 of 4 "
     "atoms read",
     {3, 2, 1}},
    {"atom count one too high and no end line",
     [](TLines& lines) {
       Replace(13, "/CTAB   0 4")(lines);
       Erase(17)(lines);
     },
     13,
     "but the key line \"/IDENT\" follows 3",
     {3, 2, 1}},
    {"key in lower case",
     Replace(13, "/ctab   0 3"),
     13,
     "the key \"/ctab\" is unknown: the line is passed over (keywords are written in upper case: \"/CTAB\")",
     {0, 2, 1}},
    {"key line shifted to the left",
     Replace(13, "/CTAB 0 3"),
     13,
     "the key line \"/CTAB 0 3\" has a number within columns 1-7, where only its keyword \"/CTAB\" may stand",
     {0, 2, 1}},
    {"atom line left over",
     Replace(13, "/CTAB   0 2"),
     16,
     "follows no key line that reads it: passed over",
     {2, 2, 1}},
    {"number in column 8",
     Replace(20, "/CONTAB5 2"),
     20,
     "column 8 of the key line holds a digit; the numbers are read from column 9 on: 2 and 0",
     {3, 0, 1}},
    {"no atoms",
     Replace(33, "/CTAB   0 0"),
     33,
     "\"/CTAB\" announces 0 atoms: the record's structure is empty",
     {3, 2, 0}},
    {"name line missing",
     Erase(6),
     5,
     "\"/NAME\" announces 1 data lines, but the key line \"/MOLGEW\" follows 0",
     {3, 2, 1}},
    {"stray line between records",
     Insert(18, "garbage"),
     18,
     "\"garbage\" follows no key line that reads it: passed over",
     {3, 2, 1}},
    {"too many peaks",
     Replace(11, "/PEAKS  1 1000"),
     11,
     "\"/PEAKS\" announces 1000 peaks, more than 999: the key line is not read",
     {3, 2, 1}},
};

// GoogleTest finds this by its name and argument type, and shows the case's name in place of the
// bytes of the struct.
void PrintTo(const TChange& change, std::ostream* out) { *out << change.Name; }

class LexiformChanges : public ::testing::TestWithParam<TChange> {
 protected:
  void SetUp() override { LoadElementTable(); }
};

// Whatever the change, three records must come back with their own identifiers. Damage may cost a
// record its atoms, but must not spill into its neighbours: a bad "/CONTAB" line in 1002 gives 3,
// 0 and 1 atoms.
TEST_P(LexiformChanges, AreNamedAndKeepEveryRecordInItsPlace) {
  const TChange& change = GetParam();
  TLines lines = LibraryLines();
  change.Apply(lines);
  const std::vector<TRecordRead> records = ReadAll(Joined(lines));
  // Stops the test on a wrong count, since the loop uses the record's index in change.Atoms, which
  // has three entries.
  ASSERT_EQ(records.size(), 3u);
  bool found = false;
  std::string seen;
  for (std::size_t r = 0; r < records.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    EXPECT_EQ(records[r].Ident, 1001 + static_cast<int>(r));
    EXPECT_EQ(records[r].Atoms, change.Atoms[r]);
    for (const TReaderNote& note : records[r].Notes) {
      seen += NoteText(note) + "\n";
      // Line and text must match in the same note, but the note may come from any of the records,
      // and other notes beside it are allowed.
      found = found || (note.Line == change.Line && note.Text.find(change.Expected) != std::string::npos);
    }
  }
  EXPECT_TRUE(found) << "line " << change.Line << ": " << change.Expected << "\nnotes:\n" << seen;
}

// Names of parameterised tests may not hold blanks, so only letters and digits are kept: "missing
// end line" becomes "missingendline". Two names that differ only in what is dropped would collide.
// The cast is needed because isalnum is undefined for negative values.
std::string CaseName(const ::testing::TestParamInfo<TChange>& info) {
  std::string name;
  for (const char* c = info.param.Name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(OfTheExampleLibrary, LexiformChanges, ::testing::ValuesIn(kChanges), CaseName);

// The baseline for the cases above: as the unchanged library gives no note, a note found there
// comes from the change.
TEST(LexiformChanges, TheLibraryItselfGivesNoNote) {
  // A plain TEST does not run the fixture's SetUp, so the table is loaded here.
  LoadElementTable();
  // The text after the check is built only when the check fails, so Notes[0] is not touched while
  // the notes are empty.
  for (const TRecordRead& record : ReadAll(Joined(LibraryLines())))
    EXPECT_TRUE(record.Notes.empty()) << record.Ident << ": " << NoteText(record.Notes[0]);
}

// The cuts are byte offsets into the library file, so a change in the length of its first twenty
// lines moves them and needs new numbers here.
TEST(LexiformChanges, ARecordTheEndOfTheFileCutsIsMarked) {
  LoadElementTable();
  const std::string library = testing::ReadWholeFile(testing::DataFile("library.lxf"));
  // Cut inside the name line of "/CONTAB": the record holds its name part, no atom.
  std::vector<TRecordRead> records = ReadAll(library.substr(0, 345));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Flags & LexiformCutShort, 0);
  // Both bits must be set; other bits may be set beside them.
  EXPECT_EQ(records[1].Flags & (LexiformCutShort | ResultEndOfFile), LexiformCutShort | ResultEndOfFile);
  EXPECT_EQ(records[1].Atoms, 0);
  // Cut after the "/" of "/CONTAB": a record with nothing to store, named as such.
  records = ReadAll(library.substr(0, 330));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Flags & LexiformPartsRead, 0);
  ASSERT_EQ(records[1].Notes.size(), 2u);
  EXPECT_EQ(NoteText(records[1].Notes[0]), "line 20: the key \"/\" is unknown: the line is passed over");
  EXPECT_EQ(NoteText(records[1].Notes[1]),
            "the record holds no name, weight, formula, spectrum or connection table: there is nothing to store");
}

/// About 17 MB of lines of 1,000 characters.
std::string SeventeenMegabytesOf(const std::string& lead) {
  std::string text;
  // The lead, the filling and the line end make 1,000 characters, so the lead may not be longer
  // than 999.
  const std::string line = lead + std::string(999 - lead.size(), 'x') + "\n";
  // 17 * 1024 * 1024 / 1000 + 1 is 17,826 lines, or 17,826,000 bytes, above the 16,777,216 of 16
  // MB. It is also well below 100,000 lines, so in the SD case the size is what counts, not the
  // number of lines.
  for (int i = 0; i < 17 * 1024 * 1024 / 1000 + 1; ++i) text += line;
  return text;
}

TEST(RecordSizeLimit, ARecordBeyondItIsRefusedAndTheNextOneRead) {
  LoadElementTable();
  {
    SCOPED_TRACE("Lexiform");
    const std::string text = "/IDENT\nID-NUMBER       7\n/NAME   17409\n" + SeventeenMegabytesOf(" ") +
                             "/EOR\n/IDENT\nID-NUMBER       8\n/NAME   1\n Water\n/EOR\n";
    const std::vector<TRecordRead> records = ReadAll(text);
    ASSERT_EQ(records.size(), 2u);
    // Compared whole, not masked: a refused record reports nothing else.
    EXPECT_EQ(records[0].Flags, ResultRefused);
    ASSERT_FALSE(records[0].Notes.empty());
    EXPECT_EQ(NoteText(records[0].Notes.back()),
              "the record with its data items holds more than 16 MB; it is refused unread");
    // The reader has to skip the rest of the refused record, up to the next "/IDENT", for this
    // identifier to be read.
    EXPECT_EQ(records[1].Ident, 8);
  }
  {
    SCOPED_TRACE("SD");
    const std::string water =
        "water\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n";
    // The same small molecule comes twice, first with an oversized data item and then alone, so
    // the data item is what makes the difference.
    std::istringstream in(water + "> <DATA>\n" + SeventeenMegabytesOf("") + "\n$$$$\n" + water + "$$$$\n");
    TLineSource file(in, "big.sdf");
    TStructure s;
    std::int32_t ident = 0;
    TReaderNotes notes;
    EXPECT_EQ(ReadMolfileRecord(s, file, ident, nullptr, &notes), ResultRefused);
    ASSERT_EQ(notes.Notes().size(), 1u);
    EXPECT_EQ(notes.Notes()[0].Text, "the record with its data items holds more than 16 MB or 100000 lines; it is refused unread");
    // Without this, the refusal's note would still be there when the second record is checked for
    // having none.
    notes.Clear();
    EXPECT_NE(ReadMolfileRecord(s, file, ident, nullptr, &notes), ResultRefused);
    EXPECT_EQ(s.AtomCount, 1);
    EXPECT_TRUE(notes.Empty());
  }
}

}  // namespace
}  // namespace kelsor
