/*
 * Checks how a query is made ready for searching: scoring atoms as starting points, splitting the
 * query into connected components, choosing one start per component and folding explicit
 * hydrogens. The cases fill a TSubStructure through LoadQuery and run PrepareQuery, or call
 * SplitComponents and then ChooseStartAtoms where the state between the two matters. Results are
 * read from StartAtom and from ComponentStarts, a list of atom numbers counted from 1 and ended by
 * 0.
 */
#include "search/substructure.h"

#include <gtest/gtest.h>

#include "support/query_loading.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::AddBond;
using testing::MakeStructure;
using testing::LoadQuery;


TEST(SubStructure, NewObjectIsEmpty) {
  TSubStructure q;
  EXPECT_EQ(q.AtomCount, 0);
  EXPECT_EQ(q.SearchOptions, 0);
  EXPECT_TRUE(q.MatchList.empty());
  EXPECT_EQ(q.MatchSize, 0);
  EXPECT_EQ(q.StartAtom, 0);
}

struct TScoreCase {
  const char* Name;
  int Element;
  std::initializer_list<int> Bonds;
  int Score;
};

TEST(SubStructure, StartScoreRewardsDegreeSaturationAndRarity) {
  // The sums in Score are written in a fixed order: number of bonds, code of a double or triple
  // bond, 4 for a saturated atom, bonus for a rare element. The nitrogen with a triple bond thus
  // gets 1 + 3 + 4 + 8 = 16. Single, aromatic and query bond codes count only as one bond each.
  const TScoreCase cases[] = {
      {"bare carbon", 6, {}, 0},
      {"methyl carbon", 6, {1}, 1},
      {"carbon of C=O", 6, {2}, 3},
      {"oxygen of C=O: code added, saturated, rarity", 8, {2}, 1 + 2 + 4 + 4},
      {"hydroxyl oxygen, not saturated", 8, {1}, 1 + 4},
      {"quaternary carbon saturated", 6, {1, 1, 1, 1}, 4 + 4},
      {"aromatic carbon: 2 + 1 = 3 < 4", 6, {4, 4}, 2},
      {"aromatic fusion carbon: 2 + 1 + 1 = 4", 6, {4, 4, 4}, 3 + 4},
      {"triple bond nitrogen saturated", 7, {3}, 1 + 3 + 4 + 8},
      {"fluorine saturated", 9, {1}, 1 + 4 + 32},
      {"bromine", 35, {1}, 1 + 4 + 24},
      {"unlisted element iodine", 53, {1}, 1 + 4 + 36},
      {"hydrogen gets no bonus", 1, {1}, 1},
      {"query atom Q gets no bonus", 120, {1}, 1},
      {"unknown element", 0, {1, 1}, 2},
      {"any bond counts one", 6, {8, 9, 10}, 3},
      {"bond code 0 adds nothing", 6, {0}, 1},
  };
  for (const TScoreCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStructure s;
    s.AtomCount = 1;
    s.Atom(1).Element = static_cast<std::uint8_t>(c.Element);
    for (int code : c.Bonds) {
      // Each bond leads to a new carbon. AtomCount is raised first, so it is also the number of
      // the atom just added.
      s.Atom(++s.AtomCount).Element = 6;
      AddBond(s, 1, s.AtomCount, code);
    }
    EXPECT_EQ(StartScore(s.Atom(1)), c.Score);
  }
}

TEST(SubStructure, ConnectedQueryStartsAtBestScoredAtom) {
  struct TCase {
    const char* Name;
    TStructure Structure;
    int Start;
  };
  // In C-C-O the scores are 1, 2 and 1 + 4 = 5, so atom 3 wins. The four-carbon chain scores 1, 2,
  // 2, 1, and the tie goes to atom 2.
  const TCase cases[] = {
      {"C-C-O", MakeStructure({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}}), 3},
      {"C=O", MakeStructure({6, 8}, {{1, 2, 2}}), 2},
      {"equal scores keep the lower number", MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}), 2},
      {"all zero scores start at atom 1", MakeStructure({6}, {}), 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSubStructure q;
    LoadQuery(q, c.Structure, SearchComponents);  // a connected query clears the bit
    q.PrepareQuery();
    EXPECT_EQ(q.ComponentStarts[0], 0);
    EXPECT_EQ(q.SearchOptions & SearchComponents, 0);
    EXPECT_EQ(q.StartAtom, c.Start);
  }
}

TEST(SubStructure, SeveralComponentsAreRenumberedAndGetOneStartEach) {
  // Three carbons, 1 bonded to 3, 2 isolated.
  TSubStructure q;
  LoadQuery(q, MakeStructure({6, 6, 6}, {{1, 3, 1}}));
  EXPECT_EQ(q.SplitComponents(), 2);
  // Bonded atoms become adjacent: old atom 3 is now 2, and the isolated old atom 2 is now 3.
  EXPECT_EQ(q.Atom(1).Neighbour(1), 2);
  EXPECT_EQ(q.Atom(3).NeighbourCount, 0);
  EXPECT_EQ(q.ComponentStarts[0], 1);
  EXPECT_EQ(q.ComponentStarts[1], 3);
  EXPECT_EQ(q.ComponentStarts[2], 0);
  EXPECT_NE(q.SearchOptions & SearchComponents, 0);
  q.ChooseStartAtoms();
  EXPECT_EQ(q.StartAtom, 1);
  EXPECT_EQ(q.ComponentStarts[0], 1);
  EXPECT_EQ(q.ComponentStarts[1], 3);
}

TEST(SubStructure, EachComponentStartsAtItsBestAtom) {
  // Components C-C-O (atoms 1, 2, 3) and N-C=O (atoms 4, 5, 6) and a lone S (7).
  TSubStructure q;
  LoadQuery(q, MakeStructure({6, 6, 8, 7, 6, 8, 16}, {{1, 2, 1}, {2, 3, 1}, {4, 5, 1}, {5, 6, 2}}));
  // A stale link that preparation must clear.
  q.ComponentLinks[0] = 5;
  q.PrepareQuery();
  EXPECT_EQ(q.ComponentLinks[0], 0);
  EXPECT_EQ(q.StartAtom, 3);
  EXPECT_EQ(q.ComponentStarts[0], 3);
  EXPECT_EQ(q.ComponentStarts[1], 6);  // O of C=O: 1 + 2 + 4 + 4 beats N: 1 + 8
  EXPECT_EQ(q.ComponentStarts[2], 7);
  EXPECT_EQ(q.ComponentStarts[3], 0);
}

TEST(SubStructure, EmptyQueryHasNoComponentsAndStartsAtOne) {
  TSubStructure q;
  q.SearchOptions = SearchComponents;
  q.PrepareQuery();
  EXPECT_EQ(q.ComponentStarts[0], 0);
  EXPECT_EQ(q.SearchOptions & SearchComponents, 0);
  EXPECT_EQ(q.StartAtom, 1);
}

TEST(SubStructure, PreparationFoldsHydrogensUnlessExactDegree) {
  // The hydroxyl hydrogen is an atom of its own here. Folding turns it into a count on the oxygen,
  // while an exact-degree search keeps it as a neighbour and the count stays 0.
  const TStructure methanol = MakeStructure({6, 8, 1}, {{1, 2, 1}, {2, 3, 1}});
  TSubStructure folded;
  LoadQuery(folded, methanol);
  folded.PrepareQuery();
  EXPECT_EQ(folded.AtomCount, 2);
  EXPECT_EQ(folded.Atom(2).HCount(), 1);

  TSubStructure exact;
  LoadQuery(exact, methanol, SearchExactDegree);
  exact.PrepareQuery();
  EXPECT_EQ(exact.AtomCount, 3);
  EXPECT_EQ(exact.Atom(2).HCount(), 0);
}

}  // namespace
}  // namespace kelsor
