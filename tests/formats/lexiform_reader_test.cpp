/*
 * Feeds small hand-built records, a sample library and damaged input to ReadLexiformRecord, then
 * compares the returned flags with what the call left in a TStructureSet. The fixture keeps the
 * set, the stream and the line source between calls, so a test can read several records in a row
 * or check what a later record inherits from an earlier one. ReadOne must come before ReadNext, as
 * it creates the source that ReadNext goes on with. The element table is loaded before each test,
 * and two helpers write the atom lines and formula groups.
 */
#include "formats/lexiform_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "chem/kelsor_exception.h"
#include "support/data_files.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

constexpr int H = 1, C = 6, N = 7, O = 8;

using testing::DataFile;
using testing::ReadWholeFile;

/// "/CTAB" atom line: element, mass number, unused, charge, x, y, 8 neighbours, 8 bond codes.
std::string CtabLine(int element, int mass, int charge, int x, int y, std::vector<int> neighbours = {},
                     std::vector<int> bonds = {}) {
  // Both lists are padded with 0 or cut to eight entries, so the bond codes begin at the same
  // field whatever the number of neighbours: {2} is written as 2 0 0 0 0 0 0 0.
  neighbours.resize(8);
  bonds.resize(8);
  std::string line = " " + std::to_string(element) + " " + std::to_string(mass) + " 0 " + std::to_string(charge) +
                     " " + std::to_string(x) + " " + std::to_string(y);
  for (int n : neighbours) line += " " + std::to_string(n);
  for (int b : bonds) line += " " + std::to_string(b);
  return line;
}

/// One formula group of 12 columns: symbol (2), mass number (4), blank, count (4), blank.
std::string Group(const char* symbol, const char* mass, const char* count) {
  // Twelve characters and the terminating zero fit in 16: Group("C", "13", "2") gives "C   13    2
  // ". The widths are minimums, so a longer symbol or number would shift the groups after it.
  char text[16];
  std::snprintf(text, sizeof text, "%-2s%4s %4s ", symbol, mass, count);
  return text;
}

class LexiformReader : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }

  // Starts a new text but leaves set_ as it is, so what the last record stored is still there
  // unless the new text clears it.
  std::int32_t ReadOne(const std::string& text) {
    in_ = std::make_unique<std::istringstream>(text);
    source_ = std::make_unique<TLineSource>(*in_, "test.lxf");
    return ReadLexiformRecord(set_, *source_);
  }
  std::int32_t ReadNext() { return ReadLexiformRecord(set_, *source_); }
  const TAtom& Atom(int i) const { return set_.Structure.Atom(i); }

  TStructureSet set_;
  std::unique_ptr<std::istringstream> in_;
  // Declared after in_, so it is destroyed first and the stream outlives the source built on it.
  std::unique_ptr<TLineSource> source_;
};

// The same record twice shows that end of file is reported together with the last record; one more
// call then finds no record. The leading * of the name line is not part of the name.
TEST_F(LexiformReader, ReadsIdentAndNameUpToEndOfRecord) {
  const std::string record = "/IDENT\nID-NUMBER 99    1234\n/NAME   1\n*Ethanol\n/EOR\n";
  EXPECT_EQ(ReadOne(record + record), LexiformHasName);
  EXPECT_EQ(set_.Ident, 1234);
  EXPECT_EQ(set_.Name, "Ethanol");
  EXPECT_EQ(ReadNext(), LexiformHasName | ResultEndOfFile);
  EXPECT_EQ(ReadNext(), ResultNoRecord | ResultEndOfFile);
}

TEST_F(LexiformReader, ReadsCasNumberWeightAndOrigin) {
  // The hyphens drop out and the digits form one number: 7732-18-5 gives 7732185. A missing last
  // digit counts as 0, so 64-17 gives 64170. 1234567890 still fits in 32 signed bits, while
  // 99999999123 does not and becomes 0, like a blank field.
  const struct {
    const char* Cas;
    std::int32_t Number;
  } cases[] = {{"7732-18-5", 7732185}, {"50-00-0", 50000}, {"   ", 0}, {"1234567-89-0", 1234567890},
               {"99999999-12-3", 0}, {"64-17", 64170}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cas);
    ReadOne(std::string("/IDENT\n0\n/CASNR\n") + c.Cas + "\n/MOLGEW\n46\n/ORIGIN\n                77\n/ENDE\n");
    EXPECT_EQ(set_.CasNumber, c.Number);
    EXPECT_EQ(set_.MolWeight, 46);
    // The number under /ORIGIN replaces the 0 given earlier under /IDENT.
    EXPECT_EQ(set_.Ident, 77);
  }
}

TEST_F(LexiformReader, ReadsFormulaGroupsFiveToALine) {
  // Groups at columns 2, 14, 26, 38, 50: symbol, mass number, count.
  const std::string text =
      "/SUMFOR 0 7\n "  + Group("C", "13", "2") + Group("H", "", "6") + Group("O", "18", "1") + Group("N", "0", "1") +
      Group("S", "", "1") + "\n " + Group("Cl", "", "2") + Group("Br", "81", "1") + "\n/EOR\n";
  EXPECT_EQ(ReadOne(text), LexiformHasFormula | ResultEndOfFile);
  const TFormula& f = set_.Formula;
  ASSERT_EQ(f.EntryCount, 7);
  // A blank or zero mass number becomes that of the main isotope: H gives 1, N with "0" gives 14,
  // Cl gives 35. A mass number in the file is kept, as with Br 81.
  const int expected[7][3] = {{C, 13, 2}, {H, 1, 6}, {O, 18, 1}, {N, 14, 1}, {16, 32, 1}, {17, 35, 2}, {35, 81, 1}};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(f.Elements[k], expected[k][0]);
    EXPECT_EQ(f.Isotopes[k], expected[k][1]);
    EXPECT_EQ(f.Amounts[k], expected[k][2]);
  }
}

TEST_F(LexiformReader, FormulaBeyondItsFieldsIsCutOrDropped) {
  std::string many = "/FORMUL 0 31\n";
  // At five groups a line, 31 groups need seven lines; the last four groups written lie beyond the
  // announced count.
  for (int line = 0; line < 7; ++line) many += " " + Group("C", "", "1") + Group("C", "", "1") + Group("C", "", "1") + Group("C", "", "1") + Group("C", "", "1") + "\n";
  EXPECT_EQ(ReadOne(many + "/MOLGEW\n5\n/EOR\n"), LexiformHasFormula | LexiformHasWeight | ResultEndOfFile);
  EXPECT_EQ(set_.Formula.EntryCount, MaxFormulaEntries);
  EXPECT_EQ(set_.MolWeight, 5);  // the 31 groups took exactly seven lines

  // One count of 300 drops the whole formula, H4 included. The text has no /IDENT, so the 0
  // entries come from the refused formula itself and not from clearing the entry.
  EXPECT_EQ(ReadOne("/SUMFOR 0 2\n " + Group("C", "", "300") + Group("H", "", "4") + "\n/EOR\n"), ResultEndOfFile);
  EXPECT_EQ(set_.Formula.EntryCount, 0);
}

TEST_F(LexiformReader, FormulaCutShortByEndOfFileKeepsOnlyGroupsRead) {
  const std::string firstLine = " " + Group("C", "", "2") + Group("H", "", "6") + Group("O", "", "1") +
                                Group("N", "", "1") + Group("S", "", "1") + "\n";
  ReadOne("/IDENT\n1\n/SUMFOR 0 7\n" + firstLine + " " + Group("Cl", "", "2") + Group("Br", "", "1") + "\n/EOR\n");
  ASSERT_EQ(set_.Formula.EntryCount, 7);
  // The second line is missing: the entries of the record before must not show through.
  EXPECT_EQ(ReadOne("/IDENT\n2\n/SUMFOR 0 7\n" + firstLine), LexiformHasFormula | LexiformCutShort | ResultEndOfFile);
  // Seven groups are announced but one line of five is there, so the count is 5 and sulfur (16) is
  // the last entry.
  EXPECT_EQ(int{set_.Formula.EntryCount}, 5);
  EXPECT_EQ(int{set_.Formula.Elements[4]}, 16);
}

TEST_F(LexiformReader, ScalesPeaksToBasePeakAndSortsThem) {
  // The largest intensity becomes 1000: with 10, 20 and 40 the base is 40, giving 250, 500 and
  // 1000, and mass 15.6 is rounded to 16. A skipped peak does not count for the base, so 14 25
  // alone gives 1000 although the peak at mass 0 had 50.
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::pair<int, int>> Peaks;
    std::int32_t Flags;
  } cases[] = {
      {"three pairs", "/PEAKS  1 3\n 12 50 13 100 14 25\n", {{12, 500}, {13, 1000}, {14, 250}}, LexiformHasSpectrum},
      {"unsorted on two lines", "/PEAKS  2 3\n 43 10 15.6 20\n 58 40\n", {{16, 500}, {43, 250}, {58, 1000}},
       LexiformHasSpectrum},
      {"zero mass or intensity skipped", "/PEAKS  1 3\n 0 50 13 0 14 25\n", {{14, 1000}}, LexiformHasSpectrum},
      {"no positive intensity", "/PEAKS  1 2\n 12 -5 13 -10\n", {{12, 0}, {13, 0}}, LexiformHasSpectrum},
      {"announced count stops a line", "/PEAKS  1 1\n 12 50 13 100\n", {{12, 1000}}, LexiformHasSpectrum},
      {"thousand peaks not recognised", "/PEAKS  1 1000\n 12 50 13 100\n", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // /IDENT clears the peaks of the case before; the last case needs this to end up with none.
    EXPECT_EQ(ReadOne("/IDENT\n0\n" + c.Text + "/EOR\n"), c.Flags | ResultEndOfFile);
    std::vector<std::pair<int, int>> peaks;
    // Spectrum is tested before use, and without one the list stays empty, which is what the last
    // case expects.
    if (set_.Spectrum) {
      for (int i = 0; i < set_.Spectrum->PeakCount; ++i)
        peaks.emplace_back(set_.Spectrum->Masses[i], set_.Spectrum->Intensities[i]);
    }
    EXPECT_EQ(peaks, c.Peaks);
  }
}

TEST_F(LexiformReader, KeepsAtMostMaxPeaks) {
  std::string text = "/PEAKS  1100 999\n";
  for (int i = 1; i <= 1100; ++i) text += " " + std::to_string(i) + " 7\n";
  EXPECT_EQ(ReadOne(text + "/EOR\n"), LexiformHasSpectrum | ResultEndOfFile);
  EXPECT_EQ(set_.Spectrum->PeakCount, MaxPeaks);
  // Peak i has mass i, so this mass in the last place shows that the first MaxPeaks peaks were
  // kept and the later ones dropped.
  EXPECT_EQ(set_.Spectrum->Masses[MaxPeaks - 1], MaxPeaks);
}

TEST_F(LexiformReader, ReadsCtabAndFitsEachAxis) {
  // The least coordinate moves to 0, and an axis is shrunk only if it is wider than 60: 30 stays
  // 30, 120 becomes 60, and 0 and -40 become 40 and 0. MinX and MinY keep the least values as the
  // file gave them.
  const struct {
    int Span;
    std::vector<int> Expected;
  } cases[] = {{30, {0, 30}}, {120, {0, 60}}, {-40, {40, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Span);
    const std::string text = "/CTAB   0 2\n" + CtabLine(6, 13, 0, 0, 5, {2}, {2}) + "\n" +
                             CtabLine(8, 16, 130, c.Span, 5, {1, 11, 3}, {2, 9}) + "\n/EOR\n";
    EXPECT_EQ(ReadOne(text), LexiformHasStructure | LexiformFitted | ResultEndOfFile);
    ASSERT_EQ(set_.Structure.AtomCount, 2);
    EXPECT_EQ(int{Atom(1).X}, c.Expected[0]);
    EXPECT_EQ(int{Atom(2).X}, c.Expected[1]);
    EXPECT_EQ(int{Atom(1).Y}, 0);
    EXPECT_EQ(set_.Structure.MinX, std::min(0, c.Span));
    EXPECT_EQ(set_.Structure.MinY, 5);
  }
  EXPECT_EQ(Atom(1).MassDiff, 1);
  // The file's charge field holds 130 for this atom.
  EXPECT_EQ(Atom(2).Charge, -2);
  // Neighbour 11 is out of range and ends the list; bond code 9 is out of range.
  EXPECT_EQ(Atom(2).NeighbourCount, 1);
  EXPECT_EQ(Atom(2).Bond(1), BondDouble);
  EXPECT_EQ(Atom(2).Bond(2), 0);
  EXPECT_TRUE(set_.Structure.IsValid());
}

// The 8 in the key line covers two name lines and two lines for each of three atoms. File numbers
// 5, 7 and 9 become 1, 2 and 3. Atom 5 names 7 and 9 before their own lines come, so its
// neighbours cannot be settled until those are read.
TEST_F(LexiformReader, ContabTranslatesFileAtomNumbers) {
  // Bond codes run to 14 here (not 8 as in "/CTAB"); 15 is out of range.
  const std::string text =
      "/CONTAB 8 3\n"
      "*Propan-\n"
      "*2-ol\n"
      " 5 6 12 0 0 0 0\n"
      "2 7 9 15 14\n"
      " 7 6 12 0 0 10 0\n"
      "1 5 15\n"
      " 9 8 16 0 0 0 10\n"
      "1 5 14\n"
      "/EOR\n";
  EXPECT_EQ(ReadOne(text), LexiformHasName | LexiformHasStructure | LexiformFitted | ResultEndOfFile);
  EXPECT_EQ(set_.Name, "Propan-2-ol");
  const TStructure& s = set_.Structure;
  ASSERT_EQ(s.AtomCount, 3);
  EXPECT_EQ(Atom(1).Neighbour(1), 2);
  EXPECT_EQ(Atom(1).Neighbour(2), 3);
  EXPECT_EQ(Atom(2).Neighbour(1), 1);
  EXPECT_EQ(Atom(3).Element, O);
  EXPECT_EQ(Atom(1).Bond(1), 0);
  EXPECT_EQ(Atom(1).Bond(2), 14);
  EXPECT_EQ(Atom(3).Bond(1), 14);
  EXPECT_TRUE(s.IsValid());
}

TEST_F(LexiformReader, RefusesTwelfthNeighbourAndRaisesOnTooManyAtoms) {
  // Too many neighbours give a return code, while a wrong atom count below raises an exception.
  EXPECT_EQ(ReadOne("/CONTAB 2 1\n 1 6 12 0 0 0 0\n12 1 1 1 1 1 1 1 1 1 1 1 1\n/EOR\n"), ResultRefused);
  for (const char* keyLine : {"/CTAB   0 11", "/CONTAB 22 11", "/CTAB   0 -1", "/CTAB   0 99999"}) {
    SCOPED_TRACE(keyLine);
    try {
      // The text ends with the key line, so the error must come from the announced count alone,
      // before an atom line is asked for. The key line is the third line, as LineNumber reports.
      ReadOne(std::string("/IDENT\n1\n") + keyLine + "\n");
      ADD_FAILURE() << "no error";
    } catch (const EStructureImportError& e) {
      EXPECT_STREQ(e.what(), "Illegal number of atoms (allowed 1 - 10).");
      EXPECT_EQ(e.FileName, "test.lxf");
      EXPECT_EQ(e.LineNumber, 3);
    }
  }
}

TEST_F(LexiformReader, OnlyIdentClearsTheCurrentEntry) {
  // The second record has no /IDENT, so it keeps the name and replaces the weight, and its flags
  // name the weight alone. The third has nothing but an ident, so name and weight are back to
  // empty and 0.
  ReadOne("/IDENT\n                5\n/NAME   1\n Kept\n/MOLGEW\n30\n/EOR\n/MOLGEW\n31\n/EOR\n/IDENT\n                6\n/EOR\n");
  EXPECT_EQ(ReadNext(), LexiformHasWeight);
  EXPECT_EQ(set_.Name, "Kept");
  EXPECT_EQ(set_.MolWeight, 31);
  EXPECT_EQ(ReadNext(), ResultEndOfFile);
  EXPECT_EQ(set_.Name, "");
  EXPECT_EQ(set_.MolWeight, 0);
  EXPECT_EQ(set_.Ident, 6);
}

TEST_F(LexiformReader, LoadsLibraryRecordByRecordWithCrLfOrLf) {
  const std::string lf = ReadWholeFile(DataFile("library.lxf"));
  std::string crlf;
  for (char c : lf) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  // The blank lines after the last CRLF record must not count as a fourth record or delay the
  // end-of-file flag.
  for (const std::string& text : {lf, crlf + "\r\n\r\n"}) {
    std::istringstream in(text);
    TLineSource source(in, "library.lxf");
    TStructureSet set;
    std::vector<std::int32_t> idents, flags;
    for (int guard = 0; guard < 10; ++guard) {
      const std::int32_t code = ReadLexiformRecord(set, source);
      flags.push_back(code);
      idents.push_back(set.Ident);
      // A record is appended if at least one of the low seven bits is set, which holds for the
      // three expected codes.
      if (code & 127) {
        EXPECT_TRUE(set.Append());
      }
      if (code & ResultEndOfFile) break;
    }
    EXPECT_EQ(idents, (std::vector<std::int32_t>{1001, 1002, 1003}));
    EXPECT_EQ(flags, (std::vector<std::int32_t>{
                         LexiformHasName | LexiformHasSpectrum | LexiformHasStructure | LexiformHasFormula |
                             LexiformFitted | LexiformHasWeight,
                         LexiformHasName | LexiformHasStructure | LexiformFitted,
                         LexiformHasName | LexiformHasStructure | LexiformHasWeight | ResultEndOfFile}));
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Name, "Ammonium");
    EXPECT_EQ(set.Structure.Atom(1).Charge, 1);
    // Fetch puts the first entry's structure in place of the current one, so the checks on the
    // last record must come before it.
    ASSERT_TRUE(set.Fetch(0, PartStructure));
    EXPECT_EQ(set.Structure.AtomCount, 3);
    EXPECT_EQ(int{set.Structure.Atom(3).X}, 20);
  }
}

TEST_F(LexiformReader, SurvivesTruncationGarbageAndOversizedInput) {
  const std::string library = ReadWholeFile(DataFile("library.lxf"));
  std::vector<std::string> inputs;
  // Cuts the library at each possible length, from the empty text to the whole file.
  for (std::size_t length = 0; length <= library.size(); ++length) inputs.push_back(library.substr(0, length));
  std::string garbage;
  std::uint32_t state = 777;
  for (int i = 0; i < 20000; ++i) {
    // A fixed start value and unsigned wrap-around give the same bytes on each run. Bytes below 48
    // become '/', about 3 in 16, so that key words seem to begin often.
    state = state * 1103515245u + 12345u;
    garbage += (state >> 28) < 3 ? '/' : static_cast<char>(state >> 24);
  }
  inputs.push_back(garbage);
  inputs.push_back("/NAME   32767\n" + std::string(1 << 20, 'n') + "\n");
  inputs.push_back("/SUMFOR 0 32767\n/PEAKS  32767 999\n 1E308 1E308 -1E308 5 3 1E-300\n");
  inputs.push_back("/CONTAB 32767 10\n/CTAB   0 10\n 255 999 0 99999 32767 -32767 99 99 99\n");
  // These coordinates lie 65534 apart, more than 16 bits with a sign can hold.
  inputs.push_back("/CTAB   0 2\n 6 12 0 0 -32767 32767\n 6 12 0 0 32767 -32767\n/IDENT\n" + std::string(1 << 20, '7'));
  for (const std::string& input : inputs) {
    std::istringstream in(input);
    TLineSource source(in, "cut.lxf");
    TStructureSet set;
    for (int records = 0; records < 100000; ++records) {
      std::int32_t code = 0;
      try {
        code = ReadLexiformRecord(set, source);
      } catch (const EStructureImportError&) {
        // An import error is an accepted end for damaged input; the limits below are checked for
        // records that were returned.
        break;
      }
      ASSERT_LE(set.Structure.AtomCount, MaxAtoms);
      for (int i = 1; i <= set.Structure.AtomCount; ++i) {
        ASSERT_LE(set.Structure.Atom(i).NeighbourCount, MaxNeighbours);
        ASSERT_GE(int{set.Structure.Atom(i).X}, 0);
        ASSERT_LE(int{set.Structure.Atom(i).X}, 60);
      }
      if (set.Spectrum) {
        ASSERT_LE(set.Spectrum->PeakCount, MaxPeaks);
      }
      if (code & ResultEndOfFile) break;
    }
  }
}

}  // namespace
}  // namespace kelsor
