/*
 * Checks a bounded list of structures that is filled from the set's current entry and read back
 * into it. Append stores a copy of Structure if it is valid and there is room. Fetch takes an
 * index from 0, loads that copy, sets Ident to the index plus 1 and clears the name, weight and
 * CAS number.
 */
#include "structure/structure_set.h"

#include <gtest/gtest.h>

namespace kelsor {
namespace {

// Two atoms joined by a bond of the given code, tagged by the element of atom 1.
void MakePair(TStructure& s, std::uint8_t element, std::uint8_t code = BondSingle) {
  s = TStructure{};
  s.AtomCount = 2;
  s.Atom(1).Element = element;
  s.Atom(2).Element = 8;
  s.Atom(1).NeighbourCount = 1;
  s.Atom(1).Neighbour(1) = 2;
  s.Atom(1).Bond(1) = code;
  s.Atom(2).NeighbourCount = 1;
  s.Atom(2).Neighbour(1) = 1;
  s.Atom(2).Bond(1) = code;
}

TEST(StructureSet, NewSetIsEmptyAndFetchFails) {
  TStructureSet set;
  EXPECT_EQ(set.Count(), 0);
  EXPECT_FALSE(set.Fetch(0, PartStructure));
  EXPECT_FALSE(set.Fetch(-1, PartStructure));
  EXPECT_EQ(set.Structure.AtomCount, 0);
}

TEST(StructureSet, AppendsEmptyStructureAsValidEntry) {
  TStructureSet set;
  EXPECT_TRUE(set.Append());
  EXPECT_EQ(set.Count(), 1);
}

TEST(StructureSet, RefusesInvalidStructureAndEleventhEntry) {
  TStructureSet set;
  MakePair(set.Structure, 6);
  // Atom 1 still says single. Refusal must leave the count unchanged.
  set.Structure.Atom(2).Bond(1) = BondDouble;  // the two ends disagree
  EXPECT_FALSE(set.Append());
  EXPECT_EQ(set.Count(), 0);

  for (int i = 0; i < MaxSetEntries; ++i) {
    MakePair(set.Structure, static_cast<std::uint8_t>(i + 1));
    ASSERT_TRUE(set.Append()) << i;
  }
  MakePair(set.Structure, 20);
  // This pair is valid, so only the full set can be the reason for refusal.
  EXPECT_FALSE(set.Append());
  EXPECT_EQ(set.Count(), MaxSetEntries);
}

TEST(StructureSet, FetchNumbersEntriesAndDropsReaderData) {
  TStructureSet set;
  for (std::uint8_t e = 1; e <= 3; ++e) {
    MakePair(set.Structure, e);
    set.Name = "from the reader";
    set.MolWeight = 44;
    set.Ident = 9999;
    set.CasNumber = 7732185;
    ASSERT_TRUE(set.Append());
  }
  set.Structure = TStructure{};  // the stored copy must not share the current entry

  // Index 2 is the third entry, tagged with element 3.
  ASSERT_TRUE(set.Fetch(2, PartStructure));
  EXPECT_EQ(set.Ident, 3);
  EXPECT_EQ(set.Name, "");
  EXPECT_EQ(set.MolWeight, 0);
  EXPECT_EQ(set.CasNumber, 0);
  EXPECT_EQ(set.Structure.AtomCount, 2);
  EXPECT_EQ(set.Structure.Atom(1).Element, 3);
  EXPECT_EQ(set.Structure.Atom(1).Neighbour(1), 2);

  // A failed fetch must also clear the entry loaded just before, so that no old structure remains
  // in view.
  EXPECT_FALSE(set.Fetch(3, PartStructure));
  EXPECT_EQ(set.Structure.AtomCount, 0);
  EXPECT_EQ(set.Ident, 0);
}

}  // namespace
}  // namespace kelsor
