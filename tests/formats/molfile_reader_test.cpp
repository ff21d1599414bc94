/*
 * Checks ReadMolfileRecord and SkipMolfileRecord on records put together in memory and on data
 * files. Record joins the header, counts and body lines into text; ReadOne wraps that text in a
 * line source and reads its first record into the fixture's structure, and ReadNext goes on from
 * where the source stands. The returned flags tell whether the record was whole and whether the
 * file ended with it, so tests compare them exactly along with atoms, bonds and identifiers. Two
 * further helpers read a source to its end: ReadFile collects a summary per record, and
 * ReadRecordsWithinLimits checks table limits on damaged input.
 */
#include "formats/molfile_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "chem/kelsor_exception.h"
#include "support/data_files.h"

namespace kelsor {
namespace {

constexpr int C = 6, N = 7, O = 8;
// The flags of a named record whose bond block was read to its end and whose coordinates were
// scaled. Tests add ResultEndOfFile where nothing but blank lines follows, and mask out
// MolfileHasName where the name line is empty.
constexpr std::int32_t Complete = MolfileHasName | MolfileBondsComplete | MolfileScaled;

using testing::DataFile;
using testing::ReadWholeFile;

// Expects bare LF line ends: a CR already in the text would stay and be followed by a second one.
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

/// A V2000 record: name, program line, comment, counts line, then the given body lines.
std::string Record(const std::string& counts, const std::vector<std::string>& body, const std::string& name = "test",
                   const std::string& program = "  Ktk     12152604002D") {
  // The comment line is left blank, so the counts line is the fourth line of the record; the tests
  // of error line numbers and of cut records rely on that. The default program line is too short
  // to hold an identifier, so such records read with identifier 0.
  std::string text = name + "\n" + program + "\n\n" + counts + "\n";
  for (const auto& line : body) text += line + "\n";
  return text;
}

// The structure and the identifier live through all reads of one test, so a later read also shows
// whether the reader replaces what the former one left.
class MolfileReader : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }

  // Starts afresh with a new stream and source, then reads one record. Both are kept as members so
  // that ReadNext can go on behind that record.
  std::int32_t ReadOne(const std::string& text, const std::string& fileName = "test.sdf") {
    in_ = std::make_unique<std::istringstream>(text);
    source_ = std::make_unique<TLineSource>(*in_, fileName);
    return ReadMolfileRecord(s_, *source_, ident_);
  }
  // Needs a source set up before, by ReadOne or by the test itself, as source_ starts out null.
  std::int32_t ReadNext() { return ReadMolfileRecord(s_, *source_, ident_); }

  TStructure s_;
  // Starts at -1, so an identifier of 0 after a read shows that the reader stored it.
  std::int32_t ident_ = -1;
  std::unique_ptr<std::istringstream> in_;
  std::unique_ptr<TLineSource> source_;
};

// Belongs to kWaterCounts: three atom lines, two bond lines and the end line, ten lines in all
// with the header.
const std::vector<std::string> kWaterBody = {
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
    "    1.0000    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0",
    "    0.0000    1.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0",
    "  1  2  1  0",
    "  1  3  1  0",
    "M  END"};
const char* kWaterCounts = "  3  2  0  0  0  0  0  0  0  0999 V2000";

TEST_F(MolfileReader, ReadsSingleMolfileAndScalesOntoTheGridKeepingItsOrientation) {
  // The end of the file is reported together with the last record, so a loop over records can stop
  // without one more read.
  EXPECT_EQ(ReadOne(Record(kWaterCounts, kWaterBody)), Complete | ResultEndOfFile);
  EXPECT_EQ(ident_, 0);
  ASSERT_EQ(s_.AtomCount, 3);
  EXPECT_EQ(s_.Atom(1).Element, O);
  EXPECT_EQ(s_.Atom(2).Element, 1);
  // (0,0), (1,0), (0,1) become (0,0), (63,0), (0,63): a larger y stays a larger Y.
  const int expected[3][2] = {{0, 0}, {63, 0}, {0, 63}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(int{s_.Atom(i).X}, expected[i - 1][0]) << i;
    EXPECT_EQ(int{s_.Atom(i).Y}, expected[i - 1][1]) << i;
  }
  EXPECT_EQ(s_.Atom(1).NeighbourCount, 2);
  EXPECT_EQ(s_.Atom(1).Neighbour(1), 2);
  EXPECT_EQ(s_.Atom(1).Neighbour(2), 3);
  EXPECT_TRUE(s_.IsValid());
  // A read past the last record returns ResultNoRecord and empties the structure, so the water
  // read before does not linger.
  EXPECT_EQ(ReadNext(), ResultNoRecord | ResultEndOfFile);
  EXPECT_EQ(s_.AtomCount, 0);
}

TEST_F(MolfileReader, DataItemsAndDollarLineAfterMEndBelongToTheirRecord) {
  // The empty trailer lets the second record start right after "M  END"; its name line must not be
  // mistaken for a data item of the first. In the other cases, stopping too early would turn a
  // data item or the "$$$$" into the next name line.
  const char* trailers[] = {"", "$$$$\n", "\n$$$$\n", "> <NAME>\nwater\n\n$$$$\n", ">  <CAS> (1)\n7732-18-5\n\n> <X>\n\n$$$$\n"};
  for (const char* trailer : trailers) {
    SCOPED_TRACE(trailer);
    EXPECT_EQ(ReadOne(Record(kWaterCounts, kWaterBody) + trailer + Record(kWaterCounts, kWaterBody, "second")),
              Complete);
    EXPECT_EQ(ReadNext(), Complete | ResultEndOfFile);
    EXPECT_EQ(s_.AtomCount, 3);
  }
}

TEST_F(MolfileReader, CrLfLinesReadAsLfLines) {
  // The two blank lines at the end must not count as a further record, hence ResultEndOfFile
  // below.
  const std::string text = Record(kWaterCounts, kWaterBody) + "\n\n";
  ReadOne(text);
  // A copy is needed because the next ReadOne fills s_ again.
  const TStructure lf = s_;
  EXPECT_EQ(ReadOne(ToCrLf(text)), Complete | ResultEndOfFile);
  EXPECT_EQ(std::memcmp(lf.Atoms, s_.Atoms, sizeof lf.Atoms), 0);
}

// The identifier is read once the program line has 52 characters, and it is the last five of them.
// In the third case 40 blanks and 12 digits make 52, and 987654321012 gives 21012. Text there that
// is no whole number gives 0 instead of an error.
TEST_F(MolfileReader, IdentComesFromTheEndOfALongProgramLine) {
  const struct {
    std::string Program;
    std::int32_t Ident;
  } cases[] = {
      {std::string(46, ' ') + "12345", 0},     // 51 characters: too short
      {std::string(47, ' ') + "12345", 12345}, // 52 characters
      {std::string(40, ' ') + "987654321012", 21012},
      {std::string(47, ' ') + "  3.5", 0},    // no whole number: 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Program);
    ReadOne(Record(kWaterCounts, kWaterBody, "w", c.Program));
    EXPECT_EQ(ident_, c.Ident);
  }
}

TEST_F(MolfileReader, ReadsAtomFieldsByColumn) {
  // Columns: 32-34 symbol, 35-36 mass difference, 37-39 charge code, 40-42 stereo parity.
  const std::vector<std::string> body = {
      "    0.0000    0.0000    0.0000 C   1  3  0",
      "    1.0000    0.0000    0.0000 N  -1  4  0",
      "    2.0000    0.0000    0.0000 O  20  5  0",
      "    3.0000    0.0000    0.0000 Cl  0  9  0",
      "    4.0000    0.0000    0.0000",  // 30 characters: no symbol field
      "    5.0000    0.0000    0.0000 Q   0  8  0",
      "M  END"};
  // The lines end at column 42 or earlier, and the missing fields read as 0.
  ReadOne(Record("  6  0  0  0  0  0  0  0  0  0999 V2000", body));
  ASSERT_EQ(s_.AtomCount, 6);
  // Codes 3, 4, 5 and 8 give 1, RadicalCharge, -1 and -4, while 9 gives 0. A mass difference of -1
  // is kept, but 20 becomes 0. The line without a symbol field still makes an atom, with element
  // 0, so the numbers of the atoms after it do not shift.
  const struct {
    int Element, MassDiff, Charge;
  } expected[] = {{C, 1, 1}, {N, -1, RadicalCharge}, {O, 0, -1}, {17, 0, 0}, {0, 0, 0}, {QueryAtomQ, 0, -4}};
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s_.Atom(i).Element, expected[i - 1].Element);
    EXPECT_EQ(s_.Atom(i).MassDiff, expected[i - 1].MassDiff);
    EXPECT_EQ(s_.Atom(i).Charge, expected[i - 1].Charge);
  }
}

TEST_F(MolfileReader, MapsBondTypesAndDropsUnusableBondLines) {
  const std::vector<std::string> body = {
      "    0.0000    0.0000    0.0000 C   0  0  0", "    1.0000    0.0000    0.0000 C   0  0  0",
      "    2.0000    0.0000    0.0000 C   0  0  0", "    3.0000    1.0000    0.0000 C   0  0  0",
      "    4.0000    0.0000    0.0000 C   0  0  0",
      "  1  2  1  6",  // single, stereo down
      "  2  3  4  0",  // aromatic
      "  3  4  6  0",  // query type: any bond
      "  4  5  2  1",  // double, stereo ignored
      "  2  1  2  0",  // repeated bond: dropped
      "  5  6  1  0",  // atom 6 does not exist: dropped
      "M  END"};
  // The count of 6 includes the two dropped lines. They count as read, so the bond block is
  // complete and no error arises.
  EXPECT_EQ(ReadOne(Record("  5  6  0  0  0  0  0  0  0  0999 V2000", body)), Complete | ResultEndOfFile);
  EXPECT_EQ(s_.Atom(1).Bond(1), BondStereoDown);
  EXPECT_EQ(s_.Atom(2).Bond(1), BondStereoDown);
  EXPECT_EQ(s_.Atom(2).Bond(2), BondAromatic);
  EXPECT_EQ(s_.Atom(3).Bond(2), BondAny);
  EXPECT_EQ(s_.Atom(4).Bond(2), BondDouble);
  EXPECT_EQ(s_.Atom(2).NeighbourCount, 2);
  EXPECT_EQ(s_.Atom(5).NeighbourCount, 1);
  EXPECT_TRUE(s_.IsValid());
}

TEST_F(MolfileReader, AtomsOnOneVerticalLineGetXZeroAndStillScale) {
  const std::vector<std::string> body = {"    2.0000    0.0000    0.0000 C   0  0  0",
                                         "    2.0000    1.5000    0.0000 C   0  0  0", "  1  2  1  0", "M  END"};
  // The width in x is 0 here, so the scale has to come from the height alone: 1.5 becomes 63, a
  // factor of 42.
  EXPECT_EQ(ReadOne(Record("  2  1  0  0  0  0  0  0  0  0999 V2000", body)), Complete | ResultEndOfFile);
  EXPECT_EQ(int{s_.Atom(1).X}, 0);
  EXPECT_EQ(int{s_.Atom(2).X}, 0);
  EXPECT_EQ(int{s_.Atom(1).Y}, 0);
  EXPECT_EQ(int{s_.Atom(2).Y}, 63);
}

// The bond lines give atom 1 the neighbours 2, 3, 4 in that order, and parity 1 turns them into 3,
// 2, 4. The handedness is thus held in the neighbour order, with a flag marking the centre. Parity
// 2 sets the flag and keeps the order; parity 0 leaves both alone.
TEST_F(MolfileReader, StereoParityOneSwapsFirstTwoNeighbours) {
  const std::vector<std::string> body = {
      "    0.0000    0.0000    0.0000 C   0  0  1", "    1.0000    0.0000    0.0000 C   0  0  2",
      "    2.0000    0.0000    0.0000 O   0  0  0", "    3.0000    1.0000    0.0000 N   0  0  0",
      "  1  2  1  0", "  1  3  1  0", "  1  4  1  0", "  2  3  1  0", "M  END"};
  ReadOne(Record("  4  4  0  0  0  0  0  0  0  0999 V2000", body));
  EXPECT_EQ(s_.Atom(1).Neighbour(1), 3);
  EXPECT_EQ(s_.Atom(1).Neighbour(2), 2);
  EXPECT_EQ(s_.Atom(1).Neighbour(3), 4);
  EXPECT_TRUE(s_.Atom(1).IsStereoCentre());
  EXPECT_EQ(s_.Atom(2).Neighbour(1), 1);  // parity 2: order kept
  EXPECT_TRUE(s_.Atom(2).IsStereoCentre());
  EXPECT_FALSE(s_.Atom(3).IsStereoCentre());
}

TEST_F(MolfileReader, BondFromAtomToItselfIsStoredTwiceAndFailsValidity) {
  const std::vector<std::string> body = {"    0.0000    0.0000    0.0000 C   0  0  0",
                                         "    1.0000    1.0000    0.0000 C   0  0  0", "  1  1  1  0", "M  END"};
  ReadOne(Record("  2  1  0  0  0  0  0  0  0  0999 V2000", body));
  // Each end of the bond takes a slot, and both ends are atom 1. The reader lets this pass without
  // an error; it is IsValid that refuses the structure.
  EXPECT_EQ(s_.Atom(1).NeighbourCount, 2);
  EXPECT_FALSE(s_.IsValid());
}

// Nine neighbours and the two ends of the bond to itself make 9 + 2 = 11 entries, which is
// MaxNeighbours. The second "1 1" line and the "1 5" line would need a twelfth slot and more if
// they were not recognised as repeats.
TEST_F(MolfileReader, AtomBondedToNineAtomsAndItselfFillsElevenSlotsAndNeverATwelfth) {
  std::vector<std::string> body;
  for (int i = 0; i < 10; ++i) body.push_back("    " + std::to_string(i) + ".0000    0.0000    0.0000 C   0  0  0");
  // The second atom number is padded to three columns, so 10 gets one blank where 2 to 9 get two.
  for (int b = 2; b <= 10; ++b) body.push_back("  1" + std::string(b < 10 ? "  " : " ") + std::to_string(b) + "  1  0");
  for (const char* line : {"  1  1  1  0", "  1  1  1  0", "  1  5  1  0"}) body.push_back(line);  // repeats dropped
  body.push_back("M  END");
  EXPECT_EQ(ReadOne(Record(" 10 12  0  0  0  0  0  0  0  0999 V2000", body)), Complete | ResultEndOfFile);
  ASSERT_EQ(s_.AtomCount, 10);
  EXPECT_EQ(s_.Atom(1).NeighbourCount, MaxNeighbours);
  EXPECT_FALSE(s_.IsValid());  // the set refuses it for the bond to itself
}

// The fields are read by column: "1.5" fills the atom field and " 2." the bond field, and neither
// is a whole number. The V3000 line also has 0 atoms, yet it gets the message about its version,
// so that check must come before the one on the atom count.
TEST_F(MolfileReader, UnusableCountsLineEndsImportWithFileAndLine) {
  const struct {
    const char* Counts;
    const char* Message;
  } cases[] = {
      {"  0  0  0     0  0            999 V3000", "V3000 Molfiles are not supported; save the structures as V2000 Molfiles."},
      {" 11  0  0  0  0  0  0  0  0  0999 V2000", "Illegal number of atoms (allowed 1 - 10)."},
      {"", "Illegal number of atoms (allowed 1 - 10)."},
      {"abc", "Illegal number of atoms (allowed 1 - 10)."},
      {"1.5  0", "Illegal number of atoms (allowed 1 - 10)."},
      {"  3 21  0  0  0  0  0  0  0  0999 V2000", "Illegal number of bonds (allowed 1 - 20)."},
      {"  3 2.5", "Illegal number of bonds (allowed 1 - 20)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Counts);
    try {
      ReadOne(Record(c.Counts, kWaterBody), "in.sdf");
      // Reached only when the read returns normally, since an import error leaves the try block
      // before it.
      ADD_FAILURE() << "no error";
    } catch (const EStructureImportError& e) {
      EXPECT_STREQ(e.what(), c.Message);
      EXPECT_EQ(e.FileName, "in.sdf");
      // The counts line is the fourth line of the text, and the error must name that line, not the
      // last one read.
      EXPECT_EQ(e.LineNumber, 4);
      EXPECT_EQ(s_.AtomCount, 0);
    }
  }
}

// The header is filled in before the counts are judged, so a caller that catches the error can
// still say which record it was. It holds the count as written, 21, although the reader refuses to
// build that many atoms.
TEST_F(MolfileReader, HeaderNamesTheRecordAlsoWhenItsCountsLineIsRefused) {
  TMolfileRecordHeader header;
  in_ = std::make_unique<std::istringstream>(Record(kWaterCounts, kWaterBody, "water") +
                                             Record(" 21  0  0  0  0  0  0  0  0  0999 V2000", {}, "big one"));
  source_ = std::make_unique<TLineSource>(*in_, "in.sdf");
  ReadMolfileRecord(s_, *source_, ident_, &header);
  EXPECT_EQ(header.Name, "water");
  EXPECT_EQ(header.AtomCount, 3);
  EXPECT_THROW(ReadMolfileRecord(s_, *source_, ident_, &header), EStructureImportError);
  EXPECT_EQ(header.Name, "big one");
  EXPECT_EQ(header.AtomCount, 21);
}

TEST_F(MolfileReader, SkipPassesOverWholeRecordsOfEveryKind) {
  // A record with data items and "$$$$", a plain Molfile ending at "M  END", one with "$$$$" only;
  // the atom counts do not matter, not even an impossible one.
  const std::string text = Record(" 99  0", {"M  END", "> <NAME>", "x", "", "$$$$"}, "one") +
                           Record("  1  0", {"M  END"}, "two") + Record("abc", {"$$$$"}, "three") +
                           Record(kWaterCounts, kWaterBody, "four");
  in_ = std::make_unique<std::istringstream>(text);
  source_ = std::make_unique<TLineSource>(*in_, "in.sdf");
  // A skip that stopped at the "M  END" of the first record, or ran on past that of the second,
  // would leave the source somewhere other than at the name line "four".
  for (int i = 0; i < 3; ++i) SkipMolfileRecord(*source_);
  TMolfileRecordHeader header;
  ReadMolfileRecord(s_, *source_, ident_, &header);
  EXPECT_EQ(header.Name, "four");
  EXPECT_TRUE(source_->AtEnd());
}

// The third counts field, here 31, is the number of atom lists. Unlike bad atom or bond counts
// this does not throw: the record is refused by its return code, and the source moves on past
// "$$$$" so that the following record can be read.
TEST_F(MolfileReader, RecordWithTooManyAtomListsIsRefusedAndReadToItsEndLine) {
  const std::string text = Record("  3  2 31  0  0  0  0  0  0  0999 V2000", kWaterBody) + "> <NAME>\nx\n\n$$$$\n" +
                           Record(kWaterCounts, kWaterBody, "next");
  EXPECT_EQ(ReadOne(text), ResultRefused);
  EXPECT_EQ(s_.AtomCount, 0);
  EXPECT_EQ(ReadNext(), Complete | ResultEndOfFile);
  EXPECT_EQ(s_.AtomCount, 3);
}

TEST_F(MolfileReader, RecordCutShortKeepsWhatWasRead) {
  const std::string full = Record(kWaterCounts, kWaterBody);
  // Keeps the first lines of the text, each with its line end. The number must not exceed the ten
  // lines there are: a failed find returns npos, and npos + 1 wraps around to 0.
  const auto cutAfter = [&](int lines) {
    std::size_t at = 0;
    for (int i = 0; i < lines; ++i) at = full.find('\n', at) + 1;
    return full.substr(0, at);
  };
  // 4 header lines, 3 atom lines, 2 bond lines.
  EXPECT_EQ(ReadOne(cutAfter(6)), MolfileHasName | MolfileScaled | MolfileCutShort | ResultEndOfFile);
  EXPECT_EQ(s_.AtomCount, 2);
  EXPECT_EQ(ReadOne(cutAfter(8)), MolfileHasName | MolfileScaled | MolfileCutShort | ResultEndOfFile);
  EXPECT_EQ(s_.AtomCount, 3);
  EXPECT_EQ(s_.Atom(1).NeighbourCount, 1);
  // Just "M  END" is missing here. Both blocks are whole, so the record counts as complete.
  EXPECT_EQ(ReadOne(cutAfter(9)), Complete | ResultEndOfFile);
}

/// Reads every record of a file: (atom count, element of atom 1, flags) per record.
struct TRecordSeen {
  int Atoms;
  int FirstElement;
  std::int32_t Flags;
  // Lets EXPECT_EQ compare whole vectors of records.
  bool operator==(const TRecordSeen&) const = default;
};
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of TRecordSeen. Without it a failure would print the raw bytes of the record.
void PrintTo(const TRecordSeen& r, std::ostream* os) { *os << "{" << r.Atoms << "," << r.FirstElement << "," << r.Flags << "}"; }

std::vector<TRecordSeen> ReadFile(const char* name, std::vector<std::int32_t>* idents = nullptr) {
  TLineSource source(DataFile(name));
  EXPECT_TRUE(source.IsOpen()) << name;
  std::vector<TRecordSeen> seen;
  TStructure s;
  // The bound ends the loop even if the reader never reported the end of the file.
  for (int guard = 0; guard < 100; ++guard) {
    std::int32_t ident = 0;
    const std::int32_t flags = ReadMolfileRecord(s, source, ident);
    // A read that found no record is left out of the result, whereas one that carries
    // ResultEndOfFile is a real record and is stored before the loop ends.
    if (flags & ResultNoRecord) break;
    seen.push_back({s.AtomCount, s.AtomCount > 0 ? s.Atom(1).Element : -1, flags});
    if (idents) idents->push_back(ident);
    EXPECT_TRUE(s.IsValid());
    if (flags & ResultEndOfFile) break;
  }
  return seen;
}

TEST_F(MolfileReader, ReadsFilesRecordByRecord) {
  const struct {
    const char* File;
    std::vector<TRecordSeen> Records;
  } cases[] = {
      // SD records with data items after "M  END", each closed by "$$$$".
      {"toolkit_three_records.sdf",
       {{6, C, Complete}, {3, C, Complete}, {4, C, Complete | ResultEndOfFile}}},
      // Molfiles one after another, "M  END" only; the second has an empty name line.
      {"molfiles_m_end_only.mol", {{2, C, Complete}, {3, C, (Complete & ~MolfileHasName) | ResultEndOfFile}}},
      // "$$$$" without "M  END", blank lines after the last record.
      {"sd_dollar_only.sdf", {{1, O, Complete}, {1, N, Complete | ResultEndOfFile}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(ReadFile(c.File), c.Records);
  }
}

TEST_F(MolfileReader, ToolkitSdFileGivesBondsAndChargesOfEveryRecord) {
  TLineSource source(DataFile("toolkit_three_records.sdf"));
  std::int32_t ident = 0;
  ReadMolfileRecord(s_, source, ident);
  EXPECT_EQ(source.LineNumber(), 24);  // through the first "$$$$"
  // Two neighbours for each of the six atoms; the next lines show that slots follow one order, the
  // double bond in slot 1 of atom 1 and the single bond in slot 2.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(s_.Atom(i).NeighbourCount, 2) << i;
  EXPECT_EQ(s_.Atom(1).Bond(1), BondDouble);
  EXPECT_EQ(s_.Atom(1).Bond(2), BondSingle);
  ReadMolfileRecord(s_, source, ident);
  EXPECT_EQ(s_.Atom(3).Element, O);
  ReadMolfileRecord(s_, source, ident);
  EXPECT_EQ(s_.Atom(4).Charge, -1);
  EXPECT_EQ(s_.Atom(2).Bond(2), BondDouble);
}

/// One atom as a test expects it: element, charge, mass difference, stereo flag, neighbours and
/// their bond codes in slot order, grid coordinates (-1: not checked).
struct TAtomSeen {
  int Element, Charge, MassDiff;
  bool Stereo;
  std::vector<int> Neighbours, Bonds;
  // An initialiser that stops after Bonds leaves these at -1. Grid coordinates are not negative,
  // so -1 cannot clash with a real one.
  int X = -1, Y = -1;
};

TEST_F(MolfileReader, ToolkitSdFileWithAllFieldsReadsAtomByAtom) {
  // Explicit hydrogens, a chiral flag on the counts line, atom lines with all their fields, bond lines
  // with seven, blank name and comment lines, "M  CHG"/"M  ISO" lines and data items of several lines.
  constexpr int F = 9, Na = 11, Cl = 17, Br = 35;
  const struct {
    std::int32_t Flags, Ident;
    std::vector<TAtomSeen> Atoms;
  } records[] = {
      // Parity 1 on the centre swaps its first two neighbours; the hashed bond is a stereo down bond.
      {Complete, 4711,
       {{C, 0, 0, true, {3, 2, 4, 5}, {BondStereoDown, 1, 1, 1}, 24, 34},
        {1, 0, 0, false, {1}, {1}, 24, 62},
        {F, 0, 0, false, {1}, {BondStereoDown}, 0, 20},
        {Cl, 0, 0, false, {1}, {1}, 48, 20},
        {Br, 0, 0, false, {1}, {1}, 24, 1}}},
      // Charges come from the atom block; the "M  CHG" line repeats them.
      {Complete & ~MolfileHasName, 0,
       {{C, 0, 0, false, {2}, {1}},
        {C, 0, 0, false, {1, 3, 4}, {1, 2, 1}},
        {O, 0, 0, false, {2}, {2}},
        {O, -1, 0, false, {2}, {1}},
        {Na, 1, 0, false, {}, {}}}},
      {Complete, 0,
       {{C, 0, 0, false, {2, 3, 4, 5}, {1, 1, 1, 1}},
        {1, 0, 1, false, {1}, {1}},
        {Cl, 0, 0, false, {1}, {1}},
        {Cl, 0, 0, false, {1}, {1}},
        {Cl, 0, 0, false, {1}, {1}}}},
      // The carbon-13 given only by "M  ISO" is taken.
      {Complete | ResultEndOfFile, 0,
       {{C, 0, 1, false, {2, 3, 4, 5}, {1, 1, 1, 1}, 20, 20},
        {O, 0, 0, false, {1, 6}, {1, 1}, 50, 20},
        {1, 0, 0, false, {1}, {1}, 10, 40},
        {1, 0, 0, false, {1}, {1}, 10, 0},
        {1, 0, 0, false, {1}, {1}, 0, 20},
        {1, 0, 0, false, {2}, {1}, 60, 40}}},
  };
  TLineSource source(DataFile("toolkit_full_fields.sdf"));
  ASSERT_TRUE(source.IsOpen());
  int number = 0;
  for (const auto& record : records) {
    SCOPED_TRACE("record " + std::to_string(++number));
    // Set to -1 anew for each record, so that an expected 0 must come from the reader and not from
    // the record before.
    std::int32_t ident = -1;
    EXPECT_EQ(ReadMolfileRecord(s_, source, ident), record.Flags);
    EXPECT_EQ(ident, record.Ident);
    // Stops here on a mismatch, as the loop indexes the expected atoms by the number of atoms
    // read.
    ASSERT_EQ(s_.AtomCount, static_cast<int>(record.Atoms.size()));
    for (int i = 1; i <= s_.AtomCount; ++i) {
      SCOPED_TRACE("atom " + std::to_string(i));
      const TAtom& a = s_.Atom(i);
      const TAtomSeen& e = record.Atoms[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(a.Element, e.Element);
      EXPECT_EQ(a.Charge, e.Charge);
      EXPECT_EQ(a.MassDiff, e.MassDiff);
      EXPECT_EQ(a.IsStereoCentre(), e.Stereo);
      // No flag other than the stereo flag may be set by reading.
      EXPECT_EQ(a.AtomFlags & ~StereoFlag, 0);
      std::vector<int> neighbours, bonds;
      for (int k = 1; k <= a.NeighbourCount; ++k) {
        neighbours.push_back(a.Neighbour(k));
        bonds.push_back(a.Bond(k));
      }
      EXPECT_EQ(neighbours, e.Neighbours);
      EXPECT_EQ(bonds, e.Bonds);
      if (e.X >= 0) {
        EXPECT_EQ(int{a.X}, e.X);
        EXPECT_EQ(int{a.Y}, e.Y);
      }
    }
    EXPECT_TRUE(s_.IsValid());
  }
  std::int32_t ident = 0;
  // The four records above are the whole file.
  EXPECT_EQ(ReadMolfileRecord(s_, source, ident), ResultNoRecord | ResultEndOfFile);
}

/// Reads up to MaxRecords records from Source until its end or an import error, checking after
/// each record that the structure stays within the limits of the connection table.
void ReadRecordsWithinLimits(TStructure& s, TLineSource& source, int maxRecords) {
  // The assertions below leave just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well. An import error is an accepted outcome for damaged input and ends the reading
  // quietly.
  std::int32_t ident = 0;
  for (int records = 0; records < maxRecords; ++records) {
    std::int32_t flags = 0;
    try {
      flags = ReadMolfileRecord(s, source, ident);
    } catch (const EStructureImportError&) {
      return;
    }
    // Comes before the loop, so that no atom beyond the table is looked at.
    ASSERT_LE(s.AtomCount, MaxAtoms);
    for (int i = 1; i <= s.AtomCount; ++i) {
      ASSERT_LE(s.Atom(i).NeighbourCount, MaxNeighbours);
      ASSERT_GE(int{s.Atom(i).X}, 0);
      ASSERT_LE(int{s.Atom(i).X}, 63);
    }
    if (flags & ResultEndOfFile) return;
  }
}

TEST_F(MolfileReader, SurvivesEveryTruncationOfARealFile) {
  const std::string full = ReadWholeFile(DataFile("toolkit_three_records.sdf"));
  // Makes sure that the file was really read; with an empty text the loop below would run once and
  // prove little.
  ASSERT_GT(full.size(), 1000u);
  // Runs from the empty text up to the whole file, so cuts fall inside lines and fields as well as
  // between records.
  for (std::size_t length = 0; length <= full.size(); ++length) {
    std::istringstream part(full.substr(0, length));
    TLineSource source(part, "cut.sdf");
    ASSERT_NO_FATAL_FAILURE(ReadRecordsWithinLimits(s_, source, 10)) << "cut after " << length << " bytes";
  }
}

TEST_F(MolfileReader, SurvivesGarbageAndOversizedLines) {
  std::string garbage;
  // The fixed start value makes the bytes the same in every run. The unsigned arithmetic wraps at
  // 32 bits, and the top byte of each state is used, so line ends and zero bytes can occur.
  std::uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    garbage += static_cast<char>(state >> 24);
  }
  const std::string longLine(1 << 20, '9');
  // The coordinates of 9E307 fit a double, but their distance, 1.8E308, does not, and X must still
  // land within 0 to 63. The other inputs bring lines of a million digits, an empty atom line,
  // numbers too wide for their columns and a long run of blank lines.
  const std::string inputs[] = {
      garbage,
      Record(kWaterCounts, {longLine, longLine + " C", "  1  2  1  0", "M  END"}),
      Record("  2  1", {"-9E307    9E307", "9E307     -9E307", "  1  2  1  0", "M  END"}),
      Record("  2  1", {"", "                               Xx 99999999 -99999999 99999", "  1  2 99999 -999", "M  END"}),
      std::string(100000, '\n') + "x",
  };
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    std::istringstream in(inputs[i]);
    TLineSource source(in, "garbage.sdf");
    ASSERT_NO_FATAL_FAILURE(ReadRecordsWithinLimits(s_, source, 100000)) << "input " << i;
  }
}

}  // namespace
}  // namespace kelsor
