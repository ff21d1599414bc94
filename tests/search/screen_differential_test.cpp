// The screen only saves work. Over pairs of structures made of every code a reader or a database
// can store, each structure as query and as target and each compared with itself, under every
// option bit, the screened search answers as the unscreened one, and both as the exhaustive
// reference.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/query_loading.h"
#include "support/random_pairs.h"
#include "support/reference_matcher.h"
#include "search/match_screen.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

using testing::CollectedSets;
using testing::Describe;
using testing::LoadQuery;
using testing::ReadyTarget;
using testing::TAnyCodePairs;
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
  constexpr int Pairs = 6000;
  // Each option bit alone, all that have an effect, none, and one more byte that runs through all
  // 256 values over the pairs (bits 0x04, 0x20 and 0x80 included).
  constexpr std::uint8_t FixedOptions[] = {0x00, SearchAllMatches, SearchExactDegree, SearchComponents,
                                           SearchPropertyBits, SearchStereo, 0x20, SearchAtomLabel, 0x80,
                                           SearchAllMatches | SearchExactDegree | SearchPropertyBits | SearchStereo |
                                               SearchAtomLabel};
  TAnyCodePairs pairs(20261215);
  TStructure first;
  TStructure second;
  TSubStructure query;
  int hits = 0;
  int hitsOnQueryCodes = 0;
  int misses = 0;
  int ruledOut = 0;
  for (int i = 0; i < Pairs; ++i) {
    pairs.Next(first, second);
    const TStructure* roles[][2] = {{&first, &second}, {&second, &first}, {&first, &first}, {&second, &second}};
    for (int r = 0; r < 4; ++r) {
      std::uint8_t options[std::size(FixedOptions) + 1];
      std::copy(std::begin(FixedOptions), std::end(FixedOptions), options);
      options[std::size(FixedOptions)] = static_cast<std::uint8_t>(i * 4 + r);
      for (const std::uint8_t option : options) {
        query.ClearMatchList();
        LoadQuery(query, *roles[r][0], option);
        query.PrepareQuery();
        const TStructure target = ReadyTarget(query, *roles[r][1]);
        const bool passes = MayMatch(QueryScreen(query), TargetScreen(target.Atoms, target.AtomCount));
        const bool unscreened = query.Matches(target);
        const bool screened = passes && unscreened;
        ASSERT_EQ(screened, unscreened) << "pair " << i << " role " << r << " options " << int{option}
                                        << "\nquery (prepared)\n" << Describe(query) << "target (readied)\n"
                                        << Describe(target);
        TReferenceMatcher reference(query, target.Atoms, target.AtomCount);
        if (query.SearchOptions & SearchAllMatches) {
          ASSERT_EQ(CollectedSets(query), reference.DistinctMatches())
              << "pair " << i << " role " << r << " options " << int{option};
        } else {
          ASSERT_EQ(unscreened, reference.AnyMatch()) << "pair " << i << " role " << r << " options " << int{option};
        }
        if (unscreened) {
          ++hits;
          hitsOnQueryCodes += HoldsQueryCodes(target);
        } else {
          ++misses;
          ruledOut += !passes;
        }
      }
    }
  }
  // The pairs must give both answers, and matches on targets that hold query codes, in good numbers.
  EXPECT_GT(hits, misses / 4);
  EXPECT_GT(hitsOnQueryCodes, hits / 10);
  EXPECT_GT(ruledOut, misses / 4);
}

}  // namespace
}  // namespace kelsor
