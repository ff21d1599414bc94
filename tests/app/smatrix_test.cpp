#include "app/smatrix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/import.h"
#include "structure/dataset.h"
#include "temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

const std::string Sizes = "Number of substructures=     2\r\nNumber of molecular structures=     3\r\n";

std::unique_ptr<TDataset> Load(const std::string& fixture) {
  TQuietUserInterface quiet;
  std::unique_ptr<TDataset> set;
  EXPECT_TRUE(ImportAll(std::string(KELSOR_TEST_DATA_DIR) + "/app/" + fixture, set, quiet, true));
  return set;
}

/// An interactive run of the two fragments against the three molecules (C-O occurs in 1 and 3,
/// C-Cl in 3).
class InteractiveSMatrix : public ::testing::Test {
 protected:
  TSMatrixResult Run(TResultOptions options, std::uint64_t matrixLimit = UINT64_MAX) {
    TSMatrixEnvironment environment;
    environment.UI = &ui;
    environment.MatrixByteLimit = matrixLimit;
    environment.DecimalSeparator = ',';
    return ComputeSMatrix(*substructures, *molecules, folder / "result.txt", options, environment);
  }
  std::string Result() const { return ReadWholeFile(folder / "result.txt"); }

  TTempFolder folder;
  TRecordingUserInterface ui;
  std::unique_ptr<TDataset> substructures = Load("two_fragments.sdf");
  std::unique_ptr<TDataset> molecules = Load("three_molecules.sdf");
};

TEST_F(InteractiveSMatrix, ShowsProgressPerSubstructureAndTheSearchTime) {
  const TSMatrixResult result = Run(0x17);
  EXPECT_EQ(result.Outcome, TSMatrixOutcome::Complete);
  EXPECT_FALSE(result.DirectOutput);
  EXPECT_EQ(Result(), Sizes + "0,1,2\r\n     1,1,0\r\n     2,0,0\r\n     3,1,1\r\n");
  EXPECT_EQ(ui.ProgressTexts,
            (std::vector<std::string>{"Now searching:", "1", "Already done:  50 %", "Now searching:", "2",
                                      "Already done: 100 %", "Search complete.", " ", "Writing matrix to file."}));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Caption, "Search complete");
  EXPECT_EQ(ui.Messages[0].Text, result.TimeText);
  EXPECT_EQ(result.TimeText.rfind("Search time:", 0), 0u);
}

TEST_F(InteractiveSMatrix, WarnsAndWritesTheTransposedLayoutWhenTheMatrixDoesNotFit) {
  Run(0x17, 0);
  EXPECT_EQ(Result(), Sizes + "0,1,2,3\r\n1,1,0,1\r\n2,0,0,1\r\n");
  ASSERT_EQ(ui.Messages.size(), 2u);
  EXPECT_EQ(ui.Messages[0].Text, "Matrix is too large: Output file containes transposed matrix.");
  EXPECT_EQ(ui.Messages[0].Caption, "Warning");
}

TEST_F(InteractiveSMatrix, CancelKeepsOnlyTheSizeLinesOfTheBitMatrix) {
  ui.CancelAfterUpdates = 3;  // pressed while the first substructure is searched
  EXPECT_EQ(Run(0x17).Outcome, TSMatrixOutcome::Cancelled);
  EXPECT_EQ(Result(), Sizes);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Caption, "Search canceled");
}

TEST_F(InteractiveSMatrix, CancelInDirectOutputEndsTheLineAfterTheLastValue) {
  ui.CancelAfterUpdates = 3;
  EXPECT_EQ(Run(0x17, 0).Outcome, TSMatrixOutcome::Cancelled);
  EXPECT_EQ(Result(), Sizes + "0,1,2,3\r\n1,1\r\n");
}

TEST_F(InteractiveSMatrix, ReportsAResultFileThatCannotBeCreated) {
  TSMatrixEnvironment environment;
  environment.UI = &ui;
  const std::string name = folder / "no-such-folder/result.txt";
  EXPECT_EQ(ComputeSMatrix(*substructures, *molecules, name, 0x17, environment).Outcome,
            TSMatrixOutcome::ResultFileFailed);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text, "Cannot create the result file " + name + ".");
  EXPECT_EQ(ui.Messages[0].Caption, "Error");
  EXPECT_TRUE(ui.ProgressTexts.empty());
}

TEST(SMatrixPercentage, RoundsHalvesAwayFromZero) {
  struct TCase {
    int K, N, Percent;
  };
  const TCase cases[] = {{1, 4, 25}, {4, 4, 100}, {1, 3, 33}, {2, 3, 67}, {1, 1, 100},
                         {1, 8, 13}, {3, 8, 38}, {1, 200, 1}, {1, 201, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.K) + "/" + std::to_string(c.N));
    EXPECT_EQ(SMatrixPercentage(c.K, c.N), c.Percent);
  }
}

TEST(SearchTime, CorrectsForMidnightAndPrintsTheShortestText) {
  EXPECT_EQ(ElapsedMilliseconds(86399900, 200), 300);
  EXPECT_EQ(ElapsedMilliseconds(1000, 950), -50);  // a clock step back, not midnight
  EXPECT_EQ(ElapsedMilliseconds(1000, 899), 86399899);
  struct TCase {
    int Ms;
    char Separator;
    const char* Text;
  };
  const TCase cases[] = {{12500, '.', "Search time:12.5 s."}, {3000, '.', "Search time:3 s."},
                         {300, ',', "Search time:0,3 s."},    {0, '.', "Search time:0 s."},
                         {86399999, '.', "Search time:86399.999 s."}, {-50, '.', "Search time:-0.05 s."}};
  for (const TCase& c : cases) EXPECT_EQ(SearchTimeText(c.Ms, c.Separator), c.Text);
}

}  // namespace
}  // namespace kelsor
