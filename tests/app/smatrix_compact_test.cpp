// The S-matrix run holds its molecular structures in compact form and searches them with compiled
// plans; a structure the compact form does not hold exactly is searched on its own atoms. Every
// answer is that of the pair searched on its own, also for structures of every code a reader or a
// database can store (query atoms and bonds among the molecules, substructures among them too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pair_match.h"
#include "app/smatrix.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "support/random_pairs.h"
#include "support/structure_builder.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

/// A set that gives the structures it was made with, as they are: also ones that break the
/// rules of a connection table, which no reader stores.
class TGivenSet : public TDataset {
 public:
  explicit TGivenSet(std::vector<TStructure> structures) : structures_(std::move(structures)) {
    count_ = static_cast<std::int32_t>(structures_.size());
  }
  TEntry Read(std::int32_t index, TEntryParts) const override {
    TEntry entry;
    entry.Structure.Assign(structures_[static_cast<std::size_t>(index)]);
    entry.Ident = index + 1;
    return entry;
  }
  bool FindIdent(std::int32_t, std::int32_t&) override { return false; }
  bool Append() override { return false; }

 private:
  std::vector<TStructure> structures_;
};

using testing::MakeStructure;

TEST(CompactSMatrix, StructuresTheCompactFormDoesNotHoldAnswerAsOnTheirOwn) {
  // Ethanol with an explicit hydrogen on the oxygen; a carbonyl; and four broken tables: a
  // neighbour past the atom count (with an oxygen that takes a computed hydrogen) and one listed
  // twice (not held), codes that disagree and a bond listed by one atom only (held, irregular).
  TStructure ethanol = MakeStructure({6, 6, 8, 1}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  TStructure carbonyl = MakeStructure({6, 8}, {{1, 2, 2}});
  TStructure pastTheEnd = MakeStructure({6, 8, 6}, {{1, 2, 1}, {1, 3, 1}});
  pastTheEnd.Atom(3).Neighbour(1) = 7;
  TStructure listedTwice = MakeStructure({6, 8, 6}, {{1, 2, 1}, {2, 3, 1}});
  listedTwice.Atom(2).Neighbour(2) = 1;
  TStructure disagreeing = MakeStructure({6, 8}, {{1, 2, 1}});
  disagreeing.Atom(2).Bond(1) = 2;
  TStructure oneSided = MakeStructure({6, 8, 6}, {{1, 2, 1}, {2, 3, 1}});
  oneSided.Atom(3).NeighbourCount = 0;
  const std::vector<TStructure> kinds = {ethanol, carbonyl, pastTheEnd, listedTwice, disagreeing, oneSided};
  // More than two chunks of a threaded row.
  std::vector<TStructure> molecules;
  for (int copy = 0; copy < 400; ++copy) molecules.insert(molecules.end(), kinds.begin(), kinds.end());

  TStructure hydroxyl = MakeStructure({6, 8}, {{1, 2, 1}});
  hydroxyl.Atom(2).SetHCount(1);  // a query with hydrogen counts
  const std::vector<TStructure> queries = {MakeStructure({6, 8}, {{1, 2, 1}}), hydroxyl, MakeStructure({6, 8}, {{1, 2, 2}}),
                                           MakeStructure({8}, {}), MakeStructure({6, 6}, {{1, 2, 1}})};
  const TGivenSet subSet(queries);
  const TGivenSet molSet(molecules);

  testing::TTempFolder folder;
  for (const TResultOptions options : {TResultOptions{OptDelimComma}, TResultOptions{OptDelimComma | OptIdentity}}) {
    std::vector<std::vector<bool>> expected;
    for (const TStructure& query : queries) {
      std::vector<bool>& row = expected.emplace_back();
      for (const TStructure& kind : kinds) row.push_back(MatchPair(query, kind, options).Occurs);
    }
    for (int threads : {1, 2}) {
      SCOPED_TRACE("options " + std::to_string(options) + ", " + std::to_string(threads) + " threads");
      TRecordingReporter reporter;
      std::vector<TBitVector> matrix;
      TSMatrixEnvironment environment;
      environment.Reporter = &reporter;
      environment.Threads = threads;
      environment.KeepMatrix = &matrix;
      ASSERT_EQ(ComputeSMatrix(subSet, molSet, folder / "result.txt", options, environment).Outcome,
                TSMatrixOutcome::Complete);
      ASSERT_EQ(matrix.size(), queries.size());
      for (std::size_t k = 0; k < queries.size(); ++k)
        for (std::size_t j = 0; j < molecules.size(); ++j)
          ASSERT_EQ(matrix[k].GetBit(static_cast<std::int32_t>(j)), expected[k][j % kinds.size()])
              << "query " << k << ", molecule " << j;
    }
  }
}

TEST(CompactSMatrix, StructuresOfEveryCodeAnswerAsOnTheirOwnUnderEveryOptionByte) {
  // Both structures of each pair are molecules; the first 24 are the substructures as well, so each
  // of them meets itself and the structures made from it. More than two chunks of a threaded row
  // and three groups of substructures.
  testing::TAnyCodePairs pairs(20261217);
  std::vector<TStructure> molecules;
  for (int i = 0; i < 1200; ++i) {
    TStructure first;
    TStructure second;
    pairs.Next(first, second);
    molecules.push_back(first);
    molecules.push_back(second);
  }
  const std::vector<TStructure> queries(molecules.begin(), molecules.begin() + 24);
  const TGivenSet subSet(queries);
  const TGivenSet molSet(molecules);

  testing::TTempFolder folder;
  // The search bytes the option word carries: none, each bit alone, all together; and the identity check.
  for (const unsigned searchByte : {0x00u, 0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x40u, 0x5Bu, 0xFFu, 0x100u}) {
    const TResultOptions options =
        searchByte == 0x100u ? TResultOptions{OptDelimComma | OptIdentity} : TResultOptions(OptDelimComma | searchByte << 8);
    for (int threads : {1, 2}) {
      SCOPED_TRACE("options " + std::to_string(options) + ", " + std::to_string(threads) + " threads");
      TRecordingReporter reporter;
      std::vector<TBitVector> matrix;
      TSMatrixEnvironment environment;
      environment.Reporter = &reporter;
      environment.Threads = threads;
      environment.KeepMatrix = &matrix;
      ASSERT_EQ(ComputeSMatrix(subSet, molSet, folder / "result.txt", options, environment).Outcome,
                TSMatrixOutcome::Complete);
      ASSERT_EQ(matrix.size(), queries.size());
      int hits = 0;
      for (std::size_t k = 0; k < queries.size(); ++k) {
        for (std::size_t j = 0; j < molecules.size(); ++j) {
          const bool expected = MatchPair(queries[k], molecules[j], options).Occurs;
          ASSERT_EQ(matrix[k].GetBit(static_cast<std::int32_t>(j)), expected) << "query " << k << ", molecule " << j;
          hits += expected;
        }
      }
      // Every substructure occurs at least in itself, unless the options ask for more than any structure gives.
      EXPECT_GT(hits, 0);
    }
  }
}

}  // namespace
}  // namespace kelsor
