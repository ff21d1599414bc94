#include <gtest/gtest.h>

#include <cstring>

#include "structure/structure.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::MakeStructure;

TEST(SortComponents, EmptyStructureHasNoComponents) {
  TStructure s;
  std::uint8_t count = 99;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  s.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 0);
}

TEST(SortComponents, GathersInterleavedFragments) {
  // Fragments 1-3-5 and 2-4, elements chosen so each atom is recognisable.
  TStructure s = MakeStructure({6, 7, 8, 9, 16}, {{1, 3, 1}, {3, 5, 2}, {2, 4, 3}});
  std::uint8_t count = 0;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  s.SortComponents(count, order, newNumber);

  EXPECT_EQ(count, 2);
  const int elements[] = {6, 8, 16, 7, 9};
  const int orders[] = {1, 2, 3, 1, 2};
  const int newNumbers[] = {1, 4, 2, 5, 3};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.Atom(i).Element, elements[i - 1]);
    EXPECT_EQ(order[i - 1], orders[i - 1]);
    EXPECT_EQ(newNumber[i - 1], newNumbers[i - 1]);
  }
  EXPECT_EQ(s.Atom(2).Neighbour(1), 1);
  EXPECT_EQ(s.Atom(2).Neighbour(2), 3);
  EXPECT_EQ(s.Atom(2).Bond(2), 2);
  EXPECT_EQ(s.Atom(4).Neighbour(1), 5);
  EXPECT_EQ(s.Atom(5).Bond(1), 3);
  EXPECT_TRUE(s.IsValid());
}

TEST(SortComponents, MergesGroupsJoinedLateAndKeepsConnectedOrder) {
  // 1-4 and 2-5 start as separate groups until bond 4-5 merges them; 3-6 is a second component.
  TStructure s = MakeStructure({6, 7, 8, 9, 16, 17}, {{1, 4, 1}, {2, 5, 1}, {4, 5, 1}, {3, 6, 2}});
  std::uint8_t count = 0;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  s.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 2);
  const int elements[] = {6, 7, 9, 16, 8, 17};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(s.Atom(i).Element, elements[i - 1]) << "atom " << i;
  EXPECT_EQ(order[4], 1);
  EXPECT_TRUE(s.IsValid());

  TStructure chain = MakeStructure({6, 7, 8}, {{1, 2, 1}, {2, 3, 1}});
  const TStructure before = chain;
  chain.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::memcmp(chain.Atoms, before.Atoms, sizeof(chain.Atoms)), 0);
}

TEST(SortComponents, ABondListedOnlyByTheHigherAtomJoinsNothing) {
  // Atom 3 lists atom 1, atom 1 does not list 3: the lower atom's list decides, so 1-2 and 3 stay
  // apart. Listed by atom 1 alone, the bond joins them.
  TStructure s = MakeStructure({6, 7, 8}, {{1, 2, 1}});
  s.Atom(3).NeighbourCount = 1;
  s.Atom(3).Neighbours[0] = 1;
  s.Atom(3).Bonds[0] = BondSingle;
  std::uint8_t count = 0;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  TStructure higher = s;
  higher.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 2);

  TStructure lower = MakeStructure({6, 7, 8}, {{1, 2, 1}});
  lower.Atom(1).Neighbours[1] = 3;
  lower.Atom(1).Bonds[1] = BondSingle;
  lower.Atom(1).NeighbourCount = 2;
  lower.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 1);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(newNumber[i - 1], i);
}

TEST(SortComponents, OneComponentKeepsItsNumbersAndClearsThePlacesAfterItsAtoms) {
  // A chain 1-2-3 cut from 1-2-3-4: atom 4 stays behind the count, and atom 3 still names it.
  TStructure s = MakeStructure({6, 7, 8, 9}, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}});
  s.AtomCount = 3;
  std::uint8_t count = 0;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  s.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(order[i - 1], i);
    EXPECT_EQ(newNumber[i - 1], i);
  }
  // A neighbour outside the structure has no new number: it is renumbered to 0, as always.
  EXPECT_EQ(s.Atom(2).Neighbour(2), 3);
  EXPECT_EQ(s.Atom(3).Neighbour(2), 0);
  const TAtom cleared{};
  EXPECT_EQ(std::memcmp(&s.Atoms[3], &cleared, sizeof(TAtom)), 0);

  // Without that neighbour only the place after the last atom changes.
  TStructure chain = MakeStructure({6, 7, 8, 9}, {{1, 2, 1}, {2, 3, 2}});
  chain.AtomCount = 3;
  TStructure expected = chain;
  expected.Atoms[3] = TAtom{};
  chain.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::memcmp(chain.Atoms, expected.Atoms, sizeof(chain.Atoms)), 0);
}

TEST(SortComponents, SingleAtomsEachFormAComponent) {
  TStructure s = MakeStructure({6, 7, 8}, {});
  std::uint8_t count = 0;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  s.SortComponents(count, order, newNumber);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(order[i], 1);
    EXPECT_EQ(newNumber[i], i + 1);
  }
}

}  // namespace
}  // namespace kelsor
