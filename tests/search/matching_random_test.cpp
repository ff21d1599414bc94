// The search against the exhaustive reference over seeded random pairs.
#include <gtest/gtest.h>

#include <set>

#include "support/query_loading.h"
#include "support/random_pairs.h"
#include "support/reference_matcher.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

using testing::TRandomPairs;
using testing::TReferenceMatcher;

using testing::CollectedSets;
using testing::MatchListLength;

TEST(MatchesRandom, AgreesWithExhaustiveReference) {
  constexpr int Pairs = 5000;
  TRandomPairs pairs(20261215);
  TStructure target;
  TSubStructure query;
  int hits = 0;
  for (int i = 0; i < Pairs; ++i) {
    pairs.Next(target, query);
    SCOPED_TRACE("pair " + std::to_string(i));
    const bool found = query.Matches(target);
    TReferenceMatcher reference(query, target.Atoms, target.AtomCount);
    const std::set<std::uint16_t> expected = reference.DistinctMatches();
    ASSERT_EQ(found, !expected.empty()) << "options " << int{query.SearchOptions};
    if (found) ++hits;
    if (query.SearchOptions & SearchAllMatches) {
      EXPECT_EQ(CollectedSets(query), expected);
      EXPECT_EQ(MatchListLength(query), static_cast<int>(expected.size())) << "a match recorded twice";
    } else if (found) {
      // The pairs left behind form the match that was found.
      ASSERT_EQ(query.MatchSize, query.AtomCount);
      std::uint8_t map[MaxAtoms] = {};
      for (int p = 0; p < query.MatchSize; ++p) map[query.MatchPairs[p].Query - 1] = query.MatchPairs[p].Target;
      EXPECT_TRUE(reference.IsMatch(map));
    }
  }
  // The generator must produce both outcomes in good numbers for the comparison to mean much.
  EXPECT_GT(hits, Pairs / 5);
  EXPECT_LT(hits, Pairs * 4 / 5);
}

}  // namespace
}  // namespace kelsor
