#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/query_loading.h"
#include "search/substructure.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::AddBond;
using testing::MakeStructure;

/// Loads and prepares a query as the S-matrix run does.
void Prepare(TSubStructure& query, const TStructure& s, std::uint8_t options = 0) {
  query.ClearMatchList();
  testing::LoadQuery(query, s, options);
  query.PrepareQuery();
}

bool Matches(const TStructure& query, const TStructure& target, std::uint8_t options = 0) {
  TSubStructure q;
  Prepare(q, query, options);
  return q.Matches(target);
}

TStructure WithHCounts(TStructure s, std::initializer_list<int> counts) {
  int i = 1;
  for (int h : counts) s.Atom(i++).SetHCount(h);
  return s;
}

TStructure Charged(TStructure s, int atom, int charge, int massDiff) {
  s.Atom(atom).Charge = static_cast<std::int8_t>(charge);
  s.Atom(atom).MassDiff = static_cast<std::int8_t>(massDiff);
  return s;
}

TStructure WithStereoCentre(TStructure s, int atom) {
  s.Atom(atom).AtomFlags |= StereoFlag;
  return s;
}

TStructure Benzene() {
  return MakeStructure({6, 6, 6, 6, 6, 6},
                       {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}});
}

struct TMatchCase {
  const char* Name;
  TStructure Query;
  TStructure Target;
  std::uint8_t Options;
  bool Expected;
};

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const TMatchCase& c, std::ostream* out) { *out << c.Name; }

class MatchCases : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(MatchCases, GivesTheExpectedAnswer) {
  const TMatchCase& c = GetParam();
  EXPECT_EQ(Matches(c.Query, c.Target, c.Options), c.Expected);
}

const TStructure Ethanol = MakeStructure({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}});
const TStructure Methane = MakeStructure({6}, {});
const TStructure Propane = MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}});

const TMatchCase Cases[] = {
    {"QueryLargerThanTarget", Propane, MakeStructure({6, 6}, {{1, 2, 1}}), 0, false},
    {"QMatchesAnyAtom", MakeStructure({120}, {}), MakeStructure({35}, {}), 0, true},
    {"QNeedsATarget", MakeStructure({120}, {}), TStructure(), 0, false},
    {"AMatchesHeteroatom", MakeStructure({121}, {}), Ethanol, 0, true},
    {"AMissesHydrocarbon", MakeStructure({121}, {}), MakeStructure({6, 1, 6}, {{1, 2, 1}, {2, 3, 1}}), 0, false},
    {"AMissesElementsFromOneHundred", MakeStructure({121}, {}), MakeStructure({6, 100}, {{1, 2, 1}}), 0, false},
    {"ChargeAndIsotopeAreNotCompared", Charged(MakeStructure({7}, {}), 1, 1, 1), MakeStructure({7}, {}), 0, true},
    {"TooManyQueryHydrogens", WithHCounts(Methane, {3}), WithHCounts(MakeStructure({6, 6}, {{1, 2, 1}}), {2, 2}), 0, false},
    {"QueryWithoutHydrogensIgnoresThem", WithHCounts(MakeStructure({6, 120}, {{1, 2, 1}}), {0, 0}),
     WithHCounts(Propane, {3, 2, 3}), 0, true},
    {"ExactDegreeRefusesBranchedImages", MakeStructure({6, 8}, {{1, 2, 1}}), Ethanol, SearchExactDegree, false},
    {"ExactDegreeAcceptsEqualDegrees", MakeStructure({6, 8}, {{1, 2, 1}}), MakeStructure({6, 8}, {{1, 2, 1}}),
     SearchExactDegree, true},
    {"WithoutExactDegreeAnyBondedPair", MakeStructure({6, 8}, {{1, 2, 1}}), Ethanol, 0, true},
    {"BenzeneInToluene", Benzene(),
     MakeStructure({6, 6, 6, 6, 6, 6, 6},
                   {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}, {3, 7, 1}}),
     0, true},
    {"CyclohexaneNotInBenzene",
     MakeStructure({6, 6, 6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}}),
     Benzene(), 0, false},
    {"SingleMatchesStereoDown", MakeStructure({6, 8}, {{1, 2, 1}}), MakeStructure({6, 8}, {{1, 2, 6}}), 0, true},
    {"StereoDownMatchesSingle", MakeStructure({6, 8}, {{1, 2, 6}}), MakeStructure({6, 8}, {{1, 2, 1}}), 0, true},
    {"AnyBondMatchesTriple", MakeStructure({6, 7}, {{1, 2, 8}}), MakeStructure({6, 7}, {{1, 2, 3}}), 0, true},
    {"Code10MatchesDouble", MakeStructure({6, 8}, {{1, 2, 10}}), MakeStructure({6, 8}, {{1, 2, 2}}), 0, true},
    {"Code10MatchesTriple", MakeStructure({6, 7}, {{1, 2, 10}}), MakeStructure({6, 7}, {{1, 2, 3}}), 0, true},
    {"Code10MissesSingle", MakeStructure({6, 8}, {{1, 2, 10}}), MakeStructure({6, 8}, {{1, 2, 1}}), 0, false},
    {"Code9MatchesSingle", MakeStructure({6, 8}, {{1, 2, 9}}), MakeStructure({6, 8}, {{1, 2, 1}}), 0, true},
    {"Code9MatchesAromatic", MakeStructure({6, 6}, {{1, 2, 9}}), Benzene(), 0, true},
    {"Code9MissesTriple", MakeStructure({6, 7}, {{1, 2, 9}}), MakeStructure({6, 7}, {{1, 2, 3}}), 0, false},
    {"Code9MissesStereoDown", MakeStructure({6, 8}, {{1, 2, 9}}), MakeStructure({6, 8}, {{1, 2, 6}}), 0, false},
    {"TwoOxygensNeedTwoTargetOxygens", MakeStructure({8, 8}, {}), Ethanol, 0, false},
    {"TwoOxygensFoundApart", MakeStructure({8, 8}, {}), MakeStructure({8, 6, 8}, {{1, 2, 1}, {2, 3, 1}}), 0, true},
    {"OneCarbonCannotServeTwoComponents", MakeStructure({6, 8, 6}, {{2, 3, 1}}),
     MakeStructure({6, 8, 7}, {{1, 2, 1}}), 0, false},
    {"CyclopropaneNeedsThreeRing",
     MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}}),
     MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}), 0, false},
    {"CyclopropaneFindsThreeRing",
     MakeStructure({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}}),
     MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {3, 4, 1}}), 0, true},
    {"PropertyBitsDifferWhenBothSet",
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomFlags = 0x10; return s; }(),
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomFlags = 0x20; return s; }(),
     SearchPropertyBits, false},
    {"PropertyBitsZeroOnOneSide",
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomFlags = 0x10; return s; }(),
     Methane, SearchPropertyBits, true},
    {"PropertyBitsIgnoredWithoutOption",
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomFlags = 0x10; return s; }(),
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomFlags = 0x20; return s; }(), 0, true},
    {"AtomLabelsDiffer",
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomLabel = 1; return s; }(),
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomLabel = 2; return s; }(),
     SearchAtomLabel, false},
    {"AtomLabelZeroOnOneSide", Methane,
     [] { TStructure s = MakeStructure({6}, {}); s.Atom(1).AtomLabel = 2; return s; }(),
     SearchAtomLabel, true},
    // The two chlorines must take the target slots in the order opposite to the query's for the
    // configuration to agree: interchangeable as they are, both orders have to be tried.
    {"StereoCentreWithTwoLikeTerminalNeighbours",
     WithStereoCentre(MakeStructure({6, 9, 17, 17, 35}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}), 1),
     WithStereoCentre(MakeStructure({6, 35, 17, 17, 9}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}), 1),
     SearchStereo, true},
    {"EmptyQueryOccursEverywhere", TStructure(), Ethanol, 0, true},
    {"EmptyQueryInEmptyTarget", TStructure(), TStructure(), 0, true},
};

INSTANTIATE_TEST_SUITE_P(Matches, MatchCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TMatchCase>& caseInfo) { return caseInfo.param.Name; });

// A start atom carrying a four-ring of Q atoms and an oxygen, against a target atom in two
// four-rings whose only oxygen neighbour lies in the ring tried first: the ring closure made
// while trying that ring must not keep the oxygen's slot blocked when the other ring is tried.
TEST(Matches, RingClosureOfARetriedBranchLeavesNoSlotBlocked) {
  TStructure query;
  query.AtomCount = 5;
  const int elements[] = {7, 120, 120, 120, 8};
  for (int i = 1; i <= 5; ++i) query.Atom(i).Element = static_cast<std::uint8_t>(elements[i - 1]);
  AddBond(query, 1, 2, 1);
  AddBond(query, 1, 4, 1);
  AddBond(query, 1, 5, 1);
  AddBond(query, 2, 3, 1);
  AddBond(query, 3, 4, 1);
  const TStructure target = MakeStructure(
      {7, 6, 6, 8, 6, 6, 6}, {{1, 2, 1}, {1, 4, 1}, {1, 5, 1}, {1, 7, 1}, {2, 3, 1}, {3, 4, 1}, {5, 6, 1}, {6, 7, 1}});
  TSubStructure q;
  Prepare(q, query);
  ASSERT_EQ(q.StartAtom, 1);
  EXPECT_TRUE(q.Matches(target));
  EXPECT_EQ(q.MatchSize, 5);
  for (int p = 0; p < q.MatchSize; ++p) {
    if (q.MatchPairs[p].Query == 5) {
      EXPECT_EQ(q.MatchPairs[p].Target, 4);
    }
  }
}

// Components C, O and O-N against a target C, O-N, O: the single-atom O component must move
// to the second oxygen when the O-N component finds no place.
TEST(Matches, SingleAtomComponentMovesOnDuringTheFallBack) {
  const TStructure query = MakeStructure({6, 8, 8, 7}, {{3, 4, 1}});
  const TStructure target = MakeStructure({6, 8, 7, 8}, {{2, 3, 1}});
  TSubStructure q;
  Prepare(q, query);
  ASSERT_NE(q.SearchOptions & SearchComponents, 0);
  EXPECT_TRUE(q.Matches(target));
  EXPECT_EQ(q.MatchSize, 4);
}

TEST(Matches, ResultLeavesTheMatchInMatchPairs) {
  TSubStructure q;
  Prepare(q, MakeStructure({6, 8}, {{1, 2, 2}}));
  const TStructure target = MakeStructure({6, 6, 8}, {{1, 2, 1}, {2, 3, 2}});
  ASSERT_TRUE(q.Matches(target));
  ASSERT_EQ(q.MatchSize, 2);
  // The oxygen is the start atom: its pair comes first.
  EXPECT_EQ(q.MatchPairs[0].Query, 2);
  EXPECT_EQ(q.MatchPairs[0].Target, 3);
  EXPECT_EQ(q.MatchPairs[1].Query, 1);
  EXPECT_EQ(q.MatchPairs[1].Target, 2);

  EXPECT_FALSE(q.Matches(MakeStructure({6, 8}, {{1, 2, 1}})));
  EXPECT_EQ(q.MatchSize, 0);
}

// The first match found follows the search order: target slots in increasing order, and the
// branching atoms in the order their levels were made, so the terminal neighbour of the start
// atom is paired before the neighbours of the branching atom found first.
TEST(Matches, FirstMatchFollowsTheSearchOrder) {
  TSubStructure q;
  Prepare(q, MakeStructure({7, 6, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {2, 5, 1}}));
  ASSERT_EQ(q.StartAtom, 1);
  const TStructure target =
      MakeStructure({7, 6, 6, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {3, 5, 1}, {3, 6, 1}});
  ASSERT_TRUE(q.Matches(target));
  const TMatchPair expected[] = {{1, 1}, {3, 2}, {2, 3}, {5, 4}, {6, 5}};
  ASSERT_EQ(q.MatchSize, 5);
  for (int p = 0; p < 5; ++p) {
    SCOPED_TRACE("pair " + std::to_string(p + 1));
    EXPECT_EQ(q.MatchPairs[p].Target, expected[p].Target);
    EXPECT_EQ(q.MatchPairs[p].Query, expected[p].Query);
  }
}

std::set<std::set<int>> MatchSets(const TSubStructure& q) {
  std::set<std::set<int>> sets;
  for (const TMatch& match : q.MatchList) sets.insert(std::set<int>(match.Atoms, match.Atoms + q.AtomCount));
  return sets;
}

TEST(Matches, AllMatchesRecordsEachAtomSetOnce) {
  TSubStructure q;
  Prepare(q, MakeStructure({6, 6}, {{1, 2, 1}}), SearchAllMatches);
  EXPECT_TRUE(q.Matches(Propane));
  const std::set<std::set<int>> expected = {{1, 2}, {2, 3}};
  EXPECT_EQ(MatchSets(q), expected);
  EXPECT_EQ(testing::MatchListLength(q), 2);

  // The list accumulates across calls, without repeating a set.
  EXPECT_TRUE(q.Matches(Propane));
  EXPECT_EQ(MatchSets(q), expected);
}

TEST(Matches, AllMatchesMovesSingleAtomComponents) {
  TSubStructure q;
  Prepare(q, MakeStructure({6, 8}, {}), SearchAllMatches);
  EXPECT_TRUE(q.Matches(MakeStructure({8, 6, 8, 6}, {{1, 2, 1}, {3, 4, 1}})));
  const std::set<std::set<int>> expected = {{1, 2}, {2, 3}, {1, 4}, {3, 4}};
  EXPECT_EQ(MatchSets(q), expected);
}

// Interchangeable query atoms (lone atoms of one kind, terminal neighbours of one atom on equal
// bonds) occur in many assignments of one atom set; the list keeps, for every set, the assignment
// the search order meets first, in the order the sets are first met.
TEST(Matches, AllMatchesKeepsTheFirstAssignmentOfEachAtomSet) {
  struct TCase {
    const char* Name;
    TStructure Query;
    TStructure Target;
    std::uint8_t Options;
    std::vector<std::vector<int>> Expected;  ///< Atoms of each node in list order
  };
  const TStructure star = MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  const TStructure biggerStar = MakeStructure({6, 6, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  const std::vector<std::vector<int>> starSets = {{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 2, 4, 5}, {1, 3, 4, 5}};
  const TCase cases[] = {
      {"two lone oxygens", MakeStructure({8, 8}, {}), MakeStructure({8, 6, 8, 8}, {}), SearchAllMatches,
       {{1, 3}, {1, 4}, {3, 4}}},
      {"lone atoms of an unknown element, every option bit", MakeStructure({0, 0, 0}, {}),
       MakeStructure({0, 0, 0, 0}, {}), 0xFF, {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}},
      {"star", star, biggerStar, SearchAllMatches, starSets},
      {"star with the stereo test", star, biggerStar, SearchAllMatches | SearchStereo, starSets},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSubStructure q;
    Prepare(q, c.Query, c.Options);
    EXPECT_TRUE(q.Matches(c.Target));
    std::vector<std::vector<int>> lists;
    for (const TMatch& match : q.MatchList) lists.emplace_back(match.Atoms, match.Atoms + q.AtomCount);
    EXPECT_EQ(lists, c.Expected);
  }
}

// A stereo centre with four different neighbours, in the same slot order as the query or with
// two neighbour entries exchanged.
class StereoCentre : public ::testing::Test {
 protected:
  static TStructure Centre(bool swapped) {
    TStructure s = MakeStructure({6, 9, 17, 35, 53}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
    s.Atom(1).AtomFlags |= StereoFlag;
    if (swapped) {
      TAtom& c = s.Atom(1);
      std::swap(c.Neighbour(2), c.Neighbour(3));
      std::swap(c.Bond(2), c.Bond(3));
    }
    return s;
  }
};

TEST_F(StereoCentre, SameArrangementMatches) {
  EXPECT_TRUE(Matches(Centre(false), Centre(false), SearchStereo));
  EXPECT_TRUE(Matches(Centre(true), Centre(true), SearchStereo));
}

TEST_F(StereoCentre, ExchangedNeighboursNoLongerMatch) {
  EXPECT_FALSE(Matches(Centre(false), Centre(true), SearchStereo));
  EXPECT_FALSE(Matches(Centre(true), Centre(false), SearchStereo));
  EXPECT_TRUE(Matches(Centre(false), Centre(true), 0));
}

TEST_F(StereoCentre, CentreReachedFromANeighbourIsTestedToo) {
  // The iodine scores highest and becomes the start atom, so the centre is reached from it
  // and the neighbour it came from takes part through its slot in the target centre.
  const TStructure query = Centre(false);
  TSubStructure q;
  Prepare(q, query, SearchStereo);
  ASSERT_NE(q.StartAtom, 1);
  EXPECT_TRUE(q.Matches(Centre(false)));
  EXPECT_FALSE(q.Matches(Centre(true)));
}

// A query centre with three neighbours (F, Cl, Br in this slot order). Against a target centre
// with three neighbours the slots they take must be a rotation of 1, 2, 3. Against one with four,
// the target neighbour left over stands for the query's missing fourth, counted before the
// other three: the four must then be an even permutation of the query's order.
TEST_F(StereoCentre, ThreeNeighboursAgainstThreeOrFour) {
  constexpr int F = 9, Cl = 17, Br = 35, I = 53;
  const struct {
    std::vector<int> Target;  ///< elements of the target centre's neighbours in slot order
    bool Expected;
  } rows[] = {
      {{F, Cl, Br}, true},      {{Cl, Br, F}, true},      {{Br, F, Cl}, true},
      {{Cl, F, Br}, false},     {{F, Br, Cl}, false},     {{Br, Cl, F}, false},
      {{I, F, Cl, Br}, true},   {{F, I, Cl, Br}, false},  {{F, Cl, I, Br}, true},
      {{F, Cl, Br, I}, false},  {{Cl, I, F, Br}, true},   {{I, F, Br, Cl}, false},
      {{Br, F, I, Cl}, true},   {{Cl, F, Br, I}, true},
  };
  TStructure query = MakeStructure({6, F, Cl, Br}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  query.Atom(1).AtomFlags |= StereoFlag;
  for (const auto& row : rows) {
    TStructure target;
    target.AtomCount = 1;
    target.Atom(1).Element = 6;
    target.Atom(1).AtomFlags |= StereoFlag;
    for (int element : row.Target) {
      target.Atom(++target.AtomCount).Element = static_cast<std::uint8_t>(element);
      AddBond(target, 1, target.AtomCount, BondSingle);
    }
    // The answer must not depend on the atom the search starts from.
    for (int start = 1; start <= 4; ++start) {
      SCOPED_TRACE(::testing::Message() << "target " << ::testing::PrintToString(row.Target) << ", start " << start);
      TSubStructure q;
      Prepare(q, query, SearchStereo);
      q.StartAtom = static_cast<std::uint8_t>(start);
      EXPECT_EQ(q.Matches(target), row.Expected);
    }
    EXPECT_TRUE(Matches(query, target, 0));
  }
}

TEST_F(StereoCentre, CentreWithTwoNeighboursHasNoConfigurationToTest) {
  TStructure query = MakeStructure({6, 9, 17}, {{1, 2, 1}, {1, 3, 1}});
  query.Atom(1).AtomFlags |= StereoFlag;
  TStructure target = MakeStructure({6, 17, 9}, {{1, 2, 1}, {1, 3, 1}});
  target.Atom(1).AtomFlags |= StereoFlag;
  EXPECT_TRUE(Matches(query, target, SearchStereo));
  EXPECT_TRUE(Matches(query, Centre(true), SearchStereo));

  TStructure lone = MakeStructure({6}, {});
  lone.Atom(1).AtomFlags |= StereoFlag;
  EXPECT_TRUE(Matches(lone, Centre(false), SearchStereo));
}

}  // namespace
}  // namespace kelsor
