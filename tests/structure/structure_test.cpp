/*
 * Checks the structure record's connection table through small hand-built molecules: which tables
 * count as valid, how neighbours are looked up, and what deleting, assigning and mirroring leave
 * behind. Atoms and neighbour slots are numbered from 1, and a lookup result of 0 means no bond.
 * Bonds are stored with both of their atoms, so several tests spoil or inspect one side on its
 * own. Each test builds its own structures and shares nothing with the others, but steps inside a
 * test often continue from the state the previous step left.
 */
#include "structure/structure.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::AddBond;
using testing::MakeStructure;

TEST(Structure, EmptyStructureIsValid) {
  TStructure s;
  EXPECT_EQ(s.AtomCount, 0);
  EXPECT_TRUE(s.IsValid());
}

// Ten atoms allow at most nine distinct neighbours, so the limit of eleven slots is reached
// only by counts that also break the no-repeat rule; a twelfth slot is refused by the count.
TEST(Structure, AcceptsFullyBondedAtomAndRefusesTwelveSlots) {
  TStructure s = MakeStructure({6, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {});
  for (int i = 2; i <= 10; ++i) AddBond(s, 1, i, 1);
  EXPECT_TRUE(s.IsValid());

  // Only the count is changed, not the slots, and the next assignment overwrites it, so each
  // refusal is caused by its own bad count.
  s.Atom(1).NeighbourCount = MaxNeighbours + 1;
  EXPECT_FALSE(s.IsValid()) << "twelve neighbours";
  s.Atom(1).NeighbourCount = -1;
  EXPECT_FALSE(s.IsValid()) << "negative count";
}

// One way to break a valid table, with the fault expected from it. Spoil is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct TInvalidCase {
  const char* Name;
  void (*Spoil)(TStructure&);
  TValidityRule Rule;
  const char* Text;
};

TEST(Structure, RefusesInconsistentTables) {
  const TInvalidCase cases[] = {
      {"bond listed on one side only",
       [](TStructure& s) {
         // Atom 1 goes from one used slot to two. The count is raised first, so neighbour and bond
         // code land in the same slot, while atom 3 is left without the return entry.
         TAtom& a = s.Atom(1);
         a.Neighbour(++a.NeighbourCount) = 3;
         a.Bond(a.NeighbourCount) = 1;
       },
       TValidityRule::BondOnOneSideOnly, "the bond between atoms 1 and 3 is listed by one atom only"},
      {"different codes on the two sides", [](TStructure& s) { s.Atom(2).Bond(2) = 2; },
       TValidityRule::BondCodesDisagree, "the bond between atoms 2 and 3 has two different bond codes"},
      {"repeated neighbour", [](TStructure& s) { AddBond(s, 1, 2, 1); }, TValidityRule::NeighbourListedTwice,
       "atom 1 lists neighbour 2 twice"},
      {"bond to itself", [](TStructure& s) { AddBond(s, 3, 3, 1); }, TValidityRule::BondToItself,
       "atom 3 is bonded to itself"},
      {"bond to itself listed once",
       [](TStructure& s) {
         // Atom 3 names itself in slot 2. Looking for the return entry would find this same slot
         // with the same code, so a check of both sides alone could not refuse it.
         TAtom& a = s.Atom(3);
         a.Neighbour(++a.NeighbourCount) = 3;
         a.Bond(a.NeighbourCount) = 1;
       },
       TValidityRule::BondToItself, "atom 3 is bonded to itself"},
      {"neighbour number 0", [](TStructure& s) { s.Atom(1).Neighbour(1) = 0; }, TValidityRule::NeighbourOutOfRange,
       "atom 1 names neighbour 0, which does not exist"},
      {"neighbour above AtomCount", [](TStructure& s) { s.Atom(1).Neighbour(1) = 4; },
       TValidityRule::NeighbourOutOfRange, "atom 1 names neighbour 4, which does not exist"},
      {"neighbour lists no atoms", [](TStructure& s) { s.Atom(3).NeighbourCount = 0; },
       TValidityRule::BondOnOneSideOnly, "the bond between atoms 2 and 3 is listed by one atom only"},
      {"more than ten atoms", [](TStructure& s) { s.AtomCount = 11; }, TValidityRule::TooManyAtoms,
       "more than 10 atoms"},
  };
  for (const TInvalidCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh chain 1-2-3 for each case keeps one spoiled table from affecting the next. It is
    // asserted valid first, so the fault can only come from Spoil.
    TStructure s = MakeStructure({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}});
    ASSERT_TRUE(s.IsValid());
    c.Spoil(s);
    EXPECT_FALSE(s.IsValid());
    const TValidityFault fault = s.ValidityFault();
    EXPECT_EQ(fault.Rule, c.Rule);
    EXPECT_EQ(ValidityFaultText(fault), c.Text);
  }
}

TEST(Structure, FindNeighbourReturnsFirstSlotOrZero) {
  TStructure s = MakeStructure({6, 6, 8, 7}, {{1, 2, 1}, {1, 3, 2}, {2, 3, 1}});
  EXPECT_EQ(s.FindNeighbour(1, 2), 1);
  EXPECT_EQ(s.FindNeighbour(1, 3), 2);
  // Slots fill in the order the bonds are given: atom 3 gets atom 1 from the second bond, then
  // atom 2 from the third, hence slot 2.
  EXPECT_EQ(s.FindNeighbour(3, 2), 2);
  EXPECT_EQ(s.FindNeighbour(1, 4), 0);
  // Stale entries beyond the used slots do not count.
  s.Atom(4).Neighbour(1) = 1;
  EXPECT_EQ(s.FindNeighbour(4, 1), 0);
}

TEST(Structure, DeleteAtomMovesLastAtomIntoTheGap) {
  // 1-2-3-4 chain with atom 2 cut loose first.
  TStructure s = MakeStructure({6, 8, 7, 16}, {{3, 4, 2}, {1, 3, 1}});
  // Atom 4, the sulfur, takes number 2, so slot 1 of atom 3 must change from 4 to 2.
  s.DeleteAtom(2);
  ASSERT_EQ(s.AtomCount, 3);
  EXPECT_EQ(s.Atom(2).Element, 16);
  EXPECT_EQ(s.Atom(3).Neighbour(1), 2) << "atom 3 now names the moved atom by its new number";
  EXPECT_EQ(s.Atom(2).Neighbour(1), 3);
  EXPECT_TRUE(s.IsValid());

  s.DeleteAtom(3);  // the last atom: only the count changes
  EXPECT_EQ(s.AtomCount, 2);
  EXPECT_EQ(s.Atom(3).Element, 7);
}

TEST(Structure, AssignCopiesUsedAtomsAndKeepsTheRest) {
  TStructure source = MakeStructure({6, 8}, {{1, 2, 2}});
  source.MinX = 3;
  source.MinY = -4;
  source.ScaleX = 1.5;
  source.ScaleY = 2.5;
  TStructure target = MakeStructure({7, 7, 7}, {});
  // The target starts with one atom more than the source, so its third record shows whether
  // anything beyond the copied atoms was touched.
  target.Assign(source);
  EXPECT_EQ(target.AtomCount, 2);
  EXPECT_EQ(std::memcmp(target.Atoms, source.Atoms, 2 * sizeof(TAtom)), 0);
  EXPECT_EQ(target.Atom(3).Element, 7) << "records above AtomCount keep their old contents";
  EXPECT_EQ(target.MinX, 3);
  EXPECT_EQ(target.MinY, -4);
  EXPECT_EQ(target.ScaleX, 1.5);
  EXPECT_EQ(target.ScaleY, 2.5);
}

// Packed int16 fields are copied into ints before the comparison binds references to them.
TEST(Structure, MirrorCoordinatesFlipsInsideTheBoundingBox) {
  TStructure s = MakeStructure({6, 6, 6}, {});
  const int xs[] = {2, 10, 5};
  const int ys[] = {-1, 7, 3};
  for (int i = 1; i <= 3; ++i) {
    s.Atom(i).X = static_cast<std::int16_t>(xs[i - 1]);
    s.Atom(i).Y = static_cast<std::int16_t>(ys[i - 1]);
  }
  // Each X becomes lowest plus highest minus itself: with 2 and 10, 5 turns into 12 - 5 = 7, and
  // the box stays where it was.
  s.MirrorCoordinates(true);
  EXPECT_EQ(s.MinX, 2);
  EXPECT_EQ(s.MinY, -1);
  EXPECT_EQ(int{s.Atom(1).X}, 10);
  EXPECT_EQ(int{s.Atom(2).X}, 2);
  EXPECT_EQ(int{s.Atom(3).X}, 7);
  EXPECT_EQ(int{s.Atom(3).Y}, 3) << "horizontal mirroring leaves Y alone";

  // Here the sum is -1 + 7 = 6, so atom 3 at Y 3 lies on the mirror axis and does not move.
  s.MirrorCoordinates(false);
  EXPECT_EQ(int{s.Atom(1).Y}, 7);
  EXPECT_EQ(int{s.Atom(2).Y}, -1);
  EXPECT_EQ(int{s.Atom(3).Y}, 3);

  // Without atoms there is no coordinate to take a minimum from, and both minima are expected to
  // read 32000, not 0.
  TStructure empty;
  empty.MirrorCoordinates(true);
  EXPECT_EQ(empty.MinX, 32000);
  EXPECT_EQ(empty.MinY, 32000);
}

}  // namespace
}  // namespace kelsor
