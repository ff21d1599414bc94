// The screen only saves work. Over pairs of structures made of every code a reader or a database
// can store, each structure as query and as target and each compared with itself, under every
// option bit, the screened search answers as the unscreened one, and both as the exhaustive
// reference.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/any_code_cases.h"
#include "support/query_loading.h"
#include "support/reference_matcher.h"
#include "search/match_screen.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

using testing::CollectedSets;
using testing::Describe;
using testing::ForEachAnyCodeCase;
using testing::TReferenceMatcher;

bool HoldsQueryCodes(const TStructure& s) {
  for (int i = 1; i <= s.AtomCount; ++i) {
    const TAtom& a = s.Atom(i);
    if (a.Element == QueryAtomQ || a.Element == QueryAtomA) return true;
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      if (a.Bond(k) == BondAny || a.Bond(k) == BondQueryNotTriple || a.Bond(k) == BondQueryDoubleOrTriple) return true;
    }
  }
  return false;
}

TEST(ScreenDifferential, ScreenedAnswersEqualUnscreenedOnesForEveryCode) {
  int hits = 0;
  int hitsOnQueryCodes = 0;
  int misses = 0;
  int ruledOut = 0;
  ForEachAnyCodeCase(20261215, 6000, [&](TSubStructure& query, const TStructure& target, const std::string& where) {
    const bool passes = MayMatch(QueryScreen(query), TargetScreen(target.Atoms, target.AtomCount));
    const bool unscreened = query.Matches(target);
    const bool screened = passes && unscreened;
    ASSERT_EQ(screened, unscreened) << where << "\nquery (prepared)\n" << Describe(query) << "target (readied)\n"
                                    << Describe(target);
    TReferenceMatcher reference(query, target.Atoms, target.AtomCount);
    if (query.SearchOptions & SearchAllMatches) {
      ASSERT_EQ(CollectedSets(query), reference.DistinctMatches()) << where;
    } else {
      ASSERT_EQ(unscreened, reference.AnyMatch()) << where;
    }
    if (unscreened) {
      ++hits;
      hitsOnQueryCodes += HoldsQueryCodes(target);
    } else {
      ++misses;
      ruledOut += !passes;
    }
  });
  // The pairs must give both answers, and matches on targets that hold query codes, in good numbers.
  EXPECT_GT(hits, misses / 4);
  EXPECT_GT(hitsOnQueryCodes, hits / 10);
  EXPECT_GT(ruledOut, misses / 4);
}

}  // namespace
}  // namespace kelsor
