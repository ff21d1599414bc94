// The S-matrix run searches its substructures in groups, one pass over the molecular structures
// per group: the answers, and what a stop or a Cancel between two substructures of a group
// leaves, are those of substructures searched one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pair_match.h"
#include "app/result_file.h"
#include "app/smatrix.h"
#include "database/database.h"
#include "database/database_writer.h"
#include "platform/run_reporter.h"
#include "structure/structure_set.h"
#include "support/random_pairs.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;

/// Random substructures and molecules in two databases: more substructures than two groups hold,
/// and more molecules than two chunks of a threaded row.
class GroupedSMatrix : public ::testing::Test {
 protected:
  static constexpr int Substructures = 19;
  static constexpr int Molecules = 2300;
  static constexpr TResultOptions Options = OptDelimComma;

  void SetUp() override {
    testing::TRandomPairs random(20261215);
    auto subWriter = TStructureDatabaseWriter::CreateNew(folder / "subs");
    auto molWriter = TStructureDatabaseWriter::CreateNew(folder / "mols");
    TStructureSet entry;
    TSubStructure query;
    for (int j = 0; j < Molecules; ++j) {
      random.Next(entry.Structure, query);
      entry.Ident = j + 1;
      ASSERT_TRUE(molWriter->Append(entry)) << molWriter->RefusalReason();
      if (j < Substructures) {
        TStructureSet sub;
        sub.Structure.Assign(query);
        sub.Ident = 100 + j;
        ASSERT_TRUE(subWriter->Append(sub)) << subWriter->RefusalReason();
      }
    }
    subWriter->Close();
    molWriter->Close();
    subs = TStructureDatabase::OpenExisting(folder / "subs");
    mols = TStructureDatabase::OpenExisting(folder / "mols");
    ASSERT_NE(subs, nullptr);
    ASSERT_NE(mols, nullptr);
    // Each pair searched on its own, from the structures as the sets give them.
    for (int k = 0; k < Substructures; ++k) {
      const TStructure substructure = subs->Read(k, PartStructure).Structure;
      std::vector<bool>& row = answers.emplace_back();
      for (int j = 0; j < Molecules; ++j)
        row.push_back(MatchPair(substructure, mols->Read(j, PartStructure).Structure, Options).Occurs);
    }
  }

  /// The normal layout of the first Completed substructures' answers.
  std::string NormalLayout(int completed) const {
    std::string text;
    for (int j = 0; j < Molecules; ++j) {
      for (int k = 0; k < completed; ++k) text += std::string(k > 0 ? "," : "") + (answers[k][j] ? "1" : "0");
      text += "\r\n";
    }
    return text;
  }
  /// The transposed line of substructure K with its first Values answers.
  std::string TransposedLine(int k, int values) const {
    std::string text;
    for (int j = 0; j < values; ++j) text += std::string(j > 0 ? "," : "") + (answers[k][j] ? "1" : "0");
    return text + "\r\n";
  }

  TSMatrixResult Run(TRecordingReporter& reporter, int threads, bool direct) {
    TSMatrixEnvironment environment;
    environment.Reporter = &reporter;
    environment.Threads = threads;
    environment.MatrixByteLimit = direct ? 0 : UINT64_MAX;
    return ComputeSMatrix(*subs, *mols, folder / "result.txt", Options, environment);
  }
  std::string Result() const { return ReadWholeFile(folder / "result.txt"); }

  testing::TTempFolder folder;
  std::unique_ptr<TStructureDatabase> subs;
  std::unique_ptr<TStructureDatabase> mols;
  std::vector<std::vector<bool>> answers;
};

TEST_F(GroupedSMatrix, AnswersAsEachPairSearchedOnItsOwn) {
  std::string transposed;
  for (int k = 0; k < Substructures; ++k) transposed += TransposedLine(k, Molecules);
  for (int threads : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TRecordingReporter reporter;
    EXPECT_EQ(Run(reporter, threads, false).Outcome, TSMatrixOutcome::Complete);
    EXPECT_EQ(Result(), NormalLayout(Substructures));
    EXPECT_EQ(reporter.Percentages.size(), static_cast<std::size_t>(Substructures));
    TRecordingReporter unattended;
    unattended.UnattendedRun = true;
    Run(unattended, threads, true);
    EXPECT_EQ(Result(), std::string(TransposedNotice) + "\r\n" + transposed);
  }
}

TEST_F(GroupedSMatrix, AStopBeforeAnySubstructureLeavesTheSubstructuresBeforeIt) {
  // Stops at the first, inside, at the end and just after the end of a group.
  for (int stopAt : {1, 2, 7, 8, 9, 10, 16, 17, 19}) {
    for (int threads : {1, 2}) {
      SCOPED_TRACE("stop at substructure " + std::to_string(stopAt) + ", " + std::to_string(threads) + " threads");
      TRecordingReporter partial;
      partial.StopAtPercentCall = stopAt;
      partial.PartialResult = true;
      const TSMatrixResult result = Run(partial, threads, false);
      EXPECT_EQ(result.Outcome, TSMatrixOutcome::Cancelled);
      EXPECT_EQ(result.Started, stopAt);
      EXPECT_EQ(partial.Percentages.size(), static_cast<std::size_t>(stopAt));
      EXPECT_EQ(Result(), NormalLayout(stopAt - 1));

      TRecordingReporter unattended;
      unattended.UnattendedRun = true;
      unattended.StopAtPercentCall = stopAt;
      Run(unattended, threads, true);
      std::string expected = std::string(TransposedNotice) + "\r\n";
      for (int k = 0; k < stopAt - 1; ++k) expected += TransposedLine(k, Molecules);
      EXPECT_EQ(Result(), expected + "\r\n");
    }
  }
}

TEST_F(GroupedSMatrix, CancelWhileASubstructureIsAnnouncedEndsItsRowAtItsFirstQuestion) {
  // Three progress lines per substructure: Cancel pressed with the last line of substructure K.
  struct TCase {
    int Substructure;
    int Threads;
    int Values;  ///< answers the row has before its first question
  };
  for (const TCase c : {TCase{1, 1, 1}, TCase{2, 1, 1}, TCase{9, 1, 1}, TCase{12, 1, 1}, TCase{12, 2, 1024}}) {
    SCOPED_TRACE("substructure " + std::to_string(c.Substructure) + ", " + std::to_string(c.Threads) + " threads");
    TRecordingReporter ui;
    ui.CancelAfterUpdates = 3 * c.Substructure;
    EXPECT_EQ(Run(ui, c.Threads, true).Outcome, TSMatrixOutcome::Cancelled);
    std::string expected;
    for (int k = 0; k + 1 < c.Substructure; ++k) expected += TransposedLine(k, Molecules);
    EXPECT_EQ(Result(), expected + TransposedLine(c.Substructure - 1, c.Values));
  }
}

}  // namespace
}  // namespace kelsor
