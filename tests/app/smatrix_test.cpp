/*
 * Runs small substructure and molecule sets through ComputeSMatrix and compares the result file
 * byte for byte, along with the progress texts and messages the reporter recorded. The matrix byte
 * limit steers a run: a large one keeps a bit matrix that is written at the end, one line per
 * molecule, while zero writes each substructure's line during the search. The remaining tests take
 * the steps beneath a run on their own: the pair search, the size and identifier lines, the
 * percentage and the search time.
 */
#include "app/smatrix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/import.h"
#include "app/result_file.h"
#include "support/query_loading.h"
#include "search/substructure.h"
#include "structure/dataset.h"
#include "support/structure_builder.h"
#include "support/sd_text.h"
#include "app/smatrix.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

// Counts are right-aligned in six columns, hence five blanks before a single digit.
const std::string Sizes = "Number of substructures=     2\r\nNumber of molecular structures=     3\r\n";

// Uses EXPECT_TRUE because ASSERT_TRUE needs a function returning void; after a failed import the
// test therefore goes on with whatever the set then holds.
std::unique_ptr<TDataset> Load(const std::string& fixture) {
  TRecordingReporter quiet;
  std::unique_ptr<TDataset> set;
  EXPECT_TRUE(ImportAll(testing::DataFile("app/" + fixture), set, quiet));
  return set;
}

/// An interactive run of the two fragments against the three molecules (C-O occurs in 1 and 3,
/// C-Cl in 3).
class InteractiveSMatrix : public ::testing::Test {
 protected:
  TSMatrixResult Run(TResultOptions options, std::uint64_t matrixLimit = UINT64_MAX) {
    TSMatrixEnvironment environment;
    environment.Reporter = &ui;
    environment.MatrixByteLimit = matrixLimit;
    environment.DecimalSeparator = ',';
    return ComputeSMatrix(*substructures, *molecules, folder / "result.txt", options, environment);
  }
  std::string Result() const { return ReadWholeFile(folder / "result.txt"); }

  TTempFolder folder;
  TRecordingReporter ui;
  std::unique_ptr<TDataset> substructures = Load("two_fragments.sdf");
  std::unique_ptr<TDataset> molecules = Load("three_molecules.sdf");
};

TEST_F(InteractiveSMatrix, ShowsProgressPerSubstructureAndTheSearchTime) {
  const TSMatrixResult result = Run(0x17);
  EXPECT_EQ(result.Outcome, TSMatrixOutcome::Complete);
  EXPECT_FALSE(result.DirectOutput);
  // The leading 0 fills the corner above the molecule identifiers, which are padded to six
  // columns. Line "1,1,0" reads: molecule 1 holds fragment 1 but not fragment 2.
  EXPECT_EQ(Result(), Sizes + "0,1,2\r\n     1,1,0\r\n     2,0,0\r\n     3,1,1\r\n");
  // Each substructure gives three texts, the last being its percentage (1 of 2 is 50 %). The
  // cancel tests count on this: their third update is the last one of the first substructure.
  EXPECT_EQ(ui.ProgressTexts,
            (std::vector<std::string>{"Now searching:", "1", "Already done:  50 %", "Now searching:", "2",
                                      "Already done: 100 %", "Search complete.", " ", "Writing matrix to file."}));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Caption, "Search complete");
  EXPECT_EQ(ui.Messages[0].Text, result.TimeText);
  // The time differs from run to run, so only the start of the text is fixed; rfind from position
  // 0 tests just the prefix.
  EXPECT_EQ(result.TimeText.rfind("Search time:", 0), 0u);
}

TEST_F(InteractiveSMatrix, WarnsAndWritesTheTransposedLayoutWhenTheMatrixDoesNotFit) {
  Run(0x17, 0);
  // Here a line belongs to a substructure: "1,1,0,1" is identifier 1 followed by its answers for
  // molecules 1 to 3. Identifiers are not padded in this layout.
  EXPECT_EQ(Result(), Sizes + "0,1,2,3\r\n1,1,0,1\r\n2,0,0,1\r\n");
  ASSERT_EQ(ui.Messages.size(), 2u);
  EXPECT_EQ(ui.Messages[0].Text, "Matrix is too large: Output file containes transposed matrix.");
  EXPECT_EQ(ui.Messages[0].Caption, "Warning");
}

TEST_F(InteractiveSMatrix, CancelKeepsOnlyTheSizeLinesOfTheBitMatrix) {
  ui.CancelAfterUpdates = 3;  // pressed while the first substructure is searched
  EXPECT_EQ(Run(0x17).Outcome, TSMatrixOutcome::Cancelled);
  // No substructure was finished, so not even the identifier line is written.
  EXPECT_EQ(Result(), Sizes);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Caption, "Search canceled");
}

TEST_F(InteractiveSMatrix, CancelInDirectOutputEndsTheLineAfterTheLastValue) {
  ui.CancelAfterUpdates = 3;
  EXPECT_EQ(Run(0x17, 0).Outcome, TSMatrixOutcome::Cancelled);
  // The first 1 is the substructure's identifier, the second its answer for molecule 1. The search
  // ends after that molecule, and the cut line still gets its line end.
  EXPECT_EQ(Result(), Sizes + "0,1,2,3\r\n1,1\r\n");
}

TEST_F(InteractiveSMatrix, ReportsAResultFileThatCannotBeCreated) {
  TSMatrixEnvironment environment;
  environment.Reporter = &ui;
  const std::string name = folder / "no-such-folder/result.txt";
  EXPECT_EQ(ComputeSMatrix(*substructures, *molecules, name, 0x17, environment).Outcome,
            TSMatrixOutcome::ResultFileFailed);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text, "Cannot create the result file " + name + ".");
  EXPECT_EQ(ui.Messages[0].Caption, "Error");
  // No progress text shows that the file is created before any search starts.
  EXPECT_TRUE(ui.ProgressTexts.empty());
}

TEST_F(InteractiveSMatrix, CollectingAllMatchesLeavesTheMatrixUnchanged) {
  struct TCase {
    TResultOptions Options;
    std::uint64_t MatrixLimit;
    std::string Result;
  };
  // 0x117 is 0x17 with search byte 0x01 added; both layouts must print the same answers as without
  // it.
  const TCase cases[] = {
      {0x17, UINT64_MAX, Sizes + "0,1,2\r\n     1,1,0\r\n     2,0,0\r\n     3,1,1\r\n"},
      {0x117, UINT64_MAX, Sizes + "0,1,2\r\n     1,1,0\r\n     2,0,0\r\n     3,1,1\r\n"},
      {0x117, 0, Sizes + "0,1,2,3\r\n1,1,0,1\r\n2,0,0,1\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    Run(c.Options, c.MatrixLimit);
    EXPECT_EQ(Result(), c.Result);
  }
}

/// A chain of Carbons carbon atoms joined by single bonds.
TStructure CarbonChain(int carbons) {
  TStructure chain;
  for (int i = 1; i <= carbons; ++i) {
    // Atoms are numbered from 1, and AtomCount grows first so that it already covers the new atom
    // when the bond to its predecessor is added.
    chain.Atom(++chain.AtomCount).Element = 6;
    if (i > 1) testing::AddBond(chain, i - 1, i, BondSingle);
  }
  return chain;
}

TEST(SearchPair, KeepsOnlyTheMatchesOfTheLatestPairInTheMatchList) {
  // One carbon collecting all matches: one match per carbon of each target. Kept across pairs,
  // the list would hold every target atom number ever matched (3, then still 3, then 5, 5).
  TSubStructure query;
  query.AtomCount = 1;
  query.Atom(1).Element = 6;
  query.SearchOptions = SearchAllMatches;
  // Comes after the atom and the search options are set, and only once: the same prepared query
  // meets every target, so matches left over from an earlier pair would show up in the count.
  query.PrepareQuery();
  const TResultOptions options = OptDelimComma | (SearchAllMatches << 8);
  // Lengths go down as well as up: a list kept from the 3-carbon target would be too long for the
  // 2-carbon one.
  for (int carbons : {3, 2, 5, 1}) {
    SCOPED_TRACE(carbons);
    TStructure target = CarbonChain(carbons);
    EXPECT_TRUE(SearchPair(query, target, false, options));
    EXPECT_EQ(testing::MatchListLength(query), carbons);
  }
}

TEST(SMatrixIdentity, KeepsExplicitHydrogensAndComparesNeighbourCountsExactly) {
  using testing::SdRecord;
  TTempFolder folder;
  TRecordingReporter quiet;
  // Query H-O-C; molecular structures: methanol with its hydroxyl hydrogen drawn, ethanol without.
  std::unique_ptr<TDataset> queries, molecules;
  ASSERT_TRUE(ImportAll(folder.Write("q.sdf", SdRecord({"H", "O", "C"}, {{1, 2, 1}, {2, 3, 1}})), queries, quiet));
  ASSERT_TRUE(ImportAll(folder.Write("m.sdf", SdRecord({"C", "O", "H"}, {{1, 2, 1}, {2, 3, 1}}) +
                                                  SdRecord({"C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}})),
                        molecules, quiet));
  std::ostringstream console;
  TBatchReporter batch(console, console);
  batch.UseStatusFiles("", folder / "stop.txt");
  TSMatrixEnvironment environment;
  environment.Reporter = &batch;
  struct TCase {
    TResultOptions Options;
    const char* Result;
  };
  // Without the identity check the hydrogen becomes a count on both sides and ethanol matches too.
  const TCase cases[] = {{0x10, "1\r\n1\r\n"}, {0x210, "1\r\n0\r\n"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    ComputeSMatrix(*queries, *molecules, folder / "result.txt", c.Options, environment);
    EXPECT_EQ(ReadWholeFile(folder / "result.txt"), c.Result);
  }
  EXPECT_EQ(console.str(), " 100\n 100\n");  // one substructure: its only percentage is 100
}

TEST(ResultFilePieces, SizeLinesWidenForLongCountsAndIdentifierLinesSeparateEveryIdentifier) {
  TTempFolder folder;
  TResultFile file;
  ASSERT_TRUE(file.Create(folder / "r.txt"));
  // Seven digits exceed the six columns, so the field widens instead of cutting the number.
  WriteSizeLines(file, 1234567, 3);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadWholeFile(folder / "r.txt"),
            "Number of substructures=1234567\r\nNumber of molecular structures=     3\r\n");
  EXPECT_EQ(IdentifierLine({1001, -5, 7}, true, " "), "0 1001 -5 7");
  EXPECT_EQ(IdentifierLine({1, 2}, false, ","), "1,2");
  // The separator follows the corner 0 even when there are no identifiers.
  EXPECT_EQ(IdentifierLine({}, true, ","), "0,");
}

TEST(SMatrixPercentage, RoundsHalvesAwayFromZero) {
  struct TCase {
    int K, N, Percent;
  };
  // 1 of 8 is 12.5 and gives 13, and 1 of 200 is 0.5 and gives 1; rounding halves to even would
  // give 12 and 0. 1 of 201 stays just below a half and gives 0.
  const TCase cases[] = {{1, 4, 25}, {4, 4, 100}, {1, 3, 33}, {2, 3, 67}, {1, 1, 100},
                         {1, 8, 13}, {3, 8, 38}, {1, 200, 1}, {1, 201, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.K) + "/" + std::to_string(c.N));
    EXPECT_EQ(SMatrixPercentage(c.K, c.N), c.Percent);
  }
}

TEST(SearchTime, CorrectsForMidnightAndPrintsTheShortestText) {
  // 200 - 86399900 is far below zero, so a day of 86400000 ms is added, which leaves 300.
  EXPECT_EQ(ElapsedMilliseconds(86399900, 200), 300);
  EXPECT_EQ(ElapsedMilliseconds(1000, 950), -50);  // a clock step back, not midnight
  // A step back of 101 ms already counts as midnight: -101 + 86400000 = 86399899.
  EXPECT_EQ(ElapsedMilliseconds(1000, 899), 86399899);
  struct TCase {
    int Ms;
    char Separator;
    const char* Text;
  };
  // Trailing zeros and a bare separator are dropped: 12500 ms prints 12.5 and 3000 ms prints 3.
  // Negative times keep their sign.
  const TCase cases[] = {{12500, '.', "Search time:12.5 s."}, {3000, '.', "Search time:3 s."},
                         {300, ',', "Search time:0,3 s."},    {0, '.', "Search time:0 s."},
                         {86399999, '.', "Search time:86399.999 s."}, {-50, '.', "Search time:-0.05 s."}};
  for (const TCase& c : cases) EXPECT_EQ(SearchTimeText(c.Ms, c.Separator), c.Text);
}

}  // namespace
}  // namespace kelsor
