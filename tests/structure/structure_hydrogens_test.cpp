/*
 * Checks the valence arithmetic behind implicit hydrogen counts and the folding of explicit
 * hydrogen atoms into those counts. The first tests cover an element's place in the periodic table
 * and the sum of an atom's bond orders, the next ones the counts that ComputeHydrogens writes, and
 * the FoldHydrogens fixture the removal of hydrogen atoms with its effects on numbering and stereo
 * slots. The count shares AtomFlags with other data: it fills the low four bits, and the stereo
 * flag and property bits above it must survive each change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "structure/structure.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::AddBond;
using testing::MakeStructure;

struct TPeriodicCase {
  int Element;
  int Group;
  int Period;
  bool Rule;
};

TEST(PeriodicPosition, MapsElementsToGroupPeriodAndRule) {
  // Groups run from 1 to 8. Transition metals share these numbers but have no valence rule: iron
  // and nickel are in group 8, copper in 1 and zinc in 2. Beryllium and magnesium stand in group 8
  // like the noble gases, which agrees with the 0 hydrogens expected for them below, while calcium
  // in group 2 gets two.
  const TPeriodicCase cases[] = {
      {1, 1, 1, true},   {2, 8, 1, true},   {3, 1, 2, true},   {4, 8, 2, true},
      {6, 4, 2, true},   {10, 8, 2, true},  {12, 8, 3, true},  {17, 7, 3, true},
      {19, 1, 4, true},  {20, 2, 4, true},  {21, 3, 4, false}, {25, 7, 4, false},
      {26, 8, 4, false}, {28, 8, 4, false}, {29, 1, 4, false}, {30, 2, 4, false},
      {31, 3, 4, true},  {32, 4, 4, true},  {36, 8, 4, true},  {38, 2, 5, true},
      {47, 1, 5, false}, {50, 4, 5, true},  {53, 7, 5, true},  {55, 1, 6, true},
      {56, 2, 6, true},  {57, 3, 6, false}, {70, 3, 6, false}, {71, 3, 6, false},
      {75, 7, 6, false}, {76, 8, 6, false}, {78, 8, 6, false}, {79, 1, 6, false},
      {80, 2, 6, false}, {81, 3, 6, true},  {82, 4, 6, true},  {86, 8, 6, true},
      {87, 1, 7, true},  {88, 2, 7, true},  {89, 3, 7, false}, {103, 3, 7, false},
      {107, 7, 7, false}, {108, 8, 7, false}, {109, 8, 7, false},
  };
  for (const TPeriodicCase& c : cases) {
    SCOPED_TRACE(c.Element);
    const TPeriodicPosition p = PeriodicPosition(static_cast<std::uint8_t>(c.Element));
    EXPECT_EQ(p.Group, c.Group);
    EXPECT_EQ(p.Period, c.Period);
    EXPECT_EQ(p.HasValenceRule, c.Rule);
  }
}

TEST(Structure, BondOrderSumCountsAromaticBondsAsAlternating) {
  struct TCase {
    std::initializer_list<int> Codes;
    int Sum;
  };
  // Aromatic bonds together count one more than their number: one gives 2, two give 3, three give
  // 4. Two of them and a single bond make 3 + 1 = 4. Code 6 counts as a single bond, and the codes
  // in the last row add nothing.
  const TCase cases[] = {
      {{}, 0},         {{1, 2}, 3},  {{3}, 3},       {{4}, 2},       {{4, 4}, 3},
      {{4, 4, 4}, 4},  {{1, 4, 4}, 4}, {{6, 1}, 2},  {{0, 5, 7, 8, 9, 10, 14}, 0},
  };
  for (const TCase& c : cases) {
    TStructure s;
    s.AtomCount = 1;
    for (int code : c.Codes) {
      s.Atom(++s.AtomCount).Element = 6;
      AddBond(s, 1, s.AtomCount, code);
    }
    EXPECT_EQ(s.BondOrderSum(1), c.Sum) << "bonds: " << ::testing::PrintToString(std::vector<int>(c.Codes));
  }
}

struct THydrogenCase {
  const char* Name;
  int Element;
  int Charge;
  std::initializer_list<int> Bonds;  // codes of bonds to carbon neighbours
  int HCount;
};

TEST(Structure, ComputeHydrogensFollowsValenceRules) {
  // The count is the valence left over after the bond orders, and never below zero: carbon with 2
  // + 2 + 1 = 5 gets 0. A charge shifts the valence, so ammonium has 3 + 1 = 4 and hydroxide 2 - 1
  // = 1. Where the bonds exceed the lowest valence, some elements move to a higher one: germanium
  // goes from 2 to 4, and with three single bonds it gets one hydrogen.
  const THydrogenCase cases[] = {
      {"methane", 6, 0, {}, 4},
      {"carbon with one double bond", 6, 0, {2}, 2},
      {"overbonded carbon", 6, 0, {2, 2, 1}, 0},
      {"ammonia", 7, 0, {}, 3},
      {"ammonium", 7, 1, {}, 4},
      {"hydroxide", 8, -1, {}, 1},
      {"water", 8, 0, {}, 2},
      {"radical mark 7 counts as uncharged", 8, RadicalCharge, {1}, 1},
      {"charge above 3 is ignored", 7, -4, {}, 3},
      {"HF", 9, 0, {}, 1},
      {"sulfur with two bonds", 16, 0, {1, 1}, 0},
      {"sulfur raises valence to three", 16, 0, {2, 1}, 0},
      {"sulfur with one bond", 16, 0, {1}, 1},
      {"phosphorus over three bonds", 15, 0, {2, 2}, 0},
      {"germanium bare", 32, 0, {}, 2},
      {"germanium with three bonds steps by two", 32, 0, {1, 1, 1}, 1},
      {"gallium", 31, 0, {}, 1},
      {"arsenic starts at valence one", 33, 0, {}, 1},
      {"arsenic with two bonds", 33, 0, {1, 1}, 0},
      {"bromine", 35, 0, {}, 1},
      {"helium", 2, 0, {}, 0},
      {"beryllium", 4, 0, {}, 0},
      {"magnesium", 12, 0, {}, 0},
      {"calcium", 20, 0, {}, 2},
      {"iron", 26, 0, {}, 0},
      {"copper", 29, 0, {}, 0},
      {"platinum", 78, 0, {}, 0},
      {"lithium", 3, 0, {}, 1},
      {"boron", 5, 0, {}, 3},
  };
  for (const THydrogenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStructure s;
    s.AtomCount = 1;
    s.Atom(1).Element = static_cast<std::uint8_t>(c.Element);
    s.Atom(1).Charge = static_cast<std::int8_t>(c.Charge);
    // The count starts at 15, so a result is right only if the old count is replaced and not added
    // to.
    s.Atom(1).AtomFlags = StereoFlag | 0x50 | 0x0F;  // high bits must survive
    for (int code : c.Bonds) {
      s.Atom(++s.AtomCount).Element = 0;  // unknown atoms keep their count
      AddBond(s, 1, s.AtomCount, code);
    }
    s.ComputeHydrogens(255);
    EXPECT_EQ(s.Atom(1).HCount(), c.HCount);
    EXPECT_EQ(s.Atom(1).AtomFlags & 0xF0, StereoFlag | 0x50);
  }
}

TEST(Structure, ComputeHydrogensReturnsRemainingBudgetAndSkipsSpecialAtoms) {
  // H, unknown, Q and A keep whatever count they carry.
  TStructure s = MakeStructure({6, 1, 0, 120, 121, 8}, {{1, 6, 1}});
  for (int i = 2; i <= 5; ++i) s.Atom(i).SetHCount(5);
  // The carbon takes 3 and the oxygen 1, which leaves 251. The counts of 5 carried by the skipped
  // atoms are not charged to the budget.
  EXPECT_EQ(s.ComputeHydrogens(255), 255 - 3 - 1);
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(s.Atom(i).HCount(), 5) << "atom " << i;

  TStructure empty;
  EXPECT_EQ(empty.ComputeHydrogens(255), 255);
}

TEST(Structure, BenzeneCarbonsGetOneHydrogenAndFusionCarbonsNone) {
  // Naphthalene skeleton: ring fusion atoms 1 and 6 carry three aromatic bonds.
  TStructure s = MakeStructure({6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                               {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4},
                                {6, 7, 4}, {7, 8, 4}, {8, 9, 4}, {9, 10, 4}, {10, 1, 4}});
  s.ComputeHydrogens(255);
  for (int i = 1; i <= 10; ++i) {
    // A ring carbon with two aromatic bonds has the sum 3 and room for one hydrogen. A fusion
    // carbon with three has the sum 4 and room for none.
    EXPECT_EQ(s.Atom(i).HCount(), (i == 1 || i == 6) ? 0 : 1) << "atom " << i;
  }
}

// GoogleTest builds a new fixture object for each test, so folding Methane in one test does not
// change it for another.
class FoldHydrogens : public ::testing::Test {
 protected:
  // Methane with four explicit hydrogens.
  TStructure Methane = MakeStructure({6, 1, 1, 1, 1}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
};

TEST_F(FoldHydrogens, DeletingLeavesOneCarbonWithFourHydrogens) {
  Methane.FoldHydrogens(true);
  EXPECT_EQ(Methane.AtomCount, 1);
  EXPECT_EQ(Methane.Atom(1).HCount(), 4);
  EXPECT_EQ(Methane.Atom(1).NeighbourCount, 0);
  EXPECT_TRUE(Methane.IsValid());
}

TEST_F(FoldHydrogens, KeepingLeavesIsolatedHydrogens) {
  // Without deletion the hydrogens lose their bonds but stay in the atom list, so no atom changes
  // its number.
  Methane.FoldHydrogens(false);
  EXPECT_EQ(Methane.AtomCount, 5);
  EXPECT_EQ(Methane.Atom(1).HCount(), 4);
  EXPECT_EQ(Methane.Atom(1).NeighbourCount, 0);
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(Methane.Atom(i).NeighbourCount, 0);
  EXPECT_TRUE(Methane.IsValid());
}

TEST_F(FoldHydrogens, EmptyStructureAndNonTerminalHydrogenStayAlone) {
  TStructure empty;
  empty.FoldHydrogens(true);
  EXPECT_EQ(empty.AtomCount, 0);

  // A bridging hydrogen (two neighbours) and a bare hydrogen are left as they are.
  TStructure s = MakeStructure({5, 1, 5, 1}, {{1, 2, 1}, {2, 3, 1}});
  // Neither hydrogen can be folded: one has two neighbours, the other has none to take its count.
  // The comparison covers the whole atom array, unused places included.
  const TStructure before = s;
  s.FoldHydrogens(true);
  EXPECT_EQ(s.AtomCount, 4);
  EXPECT_EQ(std::memcmp(s.Atoms, before.Atoms, sizeof(s.Atoms)), 0);
}

TEST_F(FoldHydrogens, RenumbersNeighboursOfTheAtomMovedIntoTheGap) {
  // H-C-O-N: after deleting H (atom 1) the nitrogen moves to slot 1.
  TStructure s = MakeStructure({1, 6, 8, 7}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 2}});
  // Deletion fills the gap with the last atom, so the oxygen's neighbour 4 must become 1. Atom
  // numbers noted before a deleting fold may name another atom afterwards.
  s.FoldHydrogens(true);
  ASSERT_EQ(s.AtomCount, 3);
  EXPECT_EQ(s.Atom(1).Element, 7);
  EXPECT_EQ(s.Atom(2).HCount(), 1);
  EXPECT_EQ(s.Atom(3).Neighbour(2), 1);
  EXPECT_TRUE(s.IsValid());
}

TEST_F(FoldHydrogens, SwapsFirstTwoNeighboursOfStereoCentreWhenAnEvenSlotGoes) {
  // C* with neighbours F, H, Cl, Br in that slot order: H sits in slot 2.
  TStructure s = MakeStructure({6, 9, 1, 17, 35}, {{1, 2, 1}, {1, 3, 6}, {1, 4, 1}, {1, 5, 2}});
  s.Atom(1).AtomFlags |= StereoFlag;
  s.FoldHydrogens(true);
  ASSERT_EQ(s.AtomCount, 4);  // Br moved to atom 3
  const TAtom& c = s.Atom(1);
  ASSERT_EQ(c.NeighbourCount, 3);
  EXPECT_EQ(c.Neighbour(1), 4);  // Cl
  EXPECT_EQ(c.Bond(1), 1);
  EXPECT_EQ(c.Neighbour(2), 2);  // F
  EXPECT_EQ(c.Neighbour(3), 3);  // Br
  EXPECT_EQ(c.Bond(3), 2);
  EXPECT_TRUE(s.IsValid());
}

TEST_F(FoldHydrogens, NoSwapOnOddSlotOrWithoutStereoFlag) {
  TStructure s = MakeStructure({6, 1, 9, 17}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  s.Atom(1).AtomFlags |= StereoFlag;
  // From slot 1 the hydrogen needs no exchange, so F and Cl just move up. Keeping the atoms leaves
  // their numbers at 3 and 4.
  s.FoldHydrogens(false);  // H in slot 1: odd
  EXPECT_EQ(s.Atom(1).Neighbour(1), 3);
  EXPECT_EQ(s.Atom(1).Neighbour(2), 4);

  TStructure t = MakeStructure({6, 9, 1, 17}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  t.FoldHydrogens(false);  // even slot, but no stereo centre
  EXPECT_EQ(t.Atom(1).Neighbour(1), 2);
  EXPECT_EQ(t.Atom(1).Neighbour(2), 4);
}

TEST_F(FoldHydrogens, StereoCentreLeftWithOneNeighbourKeepsOnlyLiveSlots) {
  // C* with F in slot 1 and H in slot 2: after the removal one neighbour remains, and a swap
  // would bring the removed hydrogen back from the unused second slot.
  TStructure s = MakeStructure({6, 9, 1}, {{1, 2, 1}, {1, 3, 1}});
  s.Atom(1).AtomFlags |= StereoFlag;
  s.FoldHydrogens(false);
  const TAtom& c = s.Atom(1);
  ASSERT_EQ(c.NeighbourCount, 1);
  EXPECT_EQ(c.Neighbour(1), 2);
  EXPECT_EQ(c.Bond(1), 1);
  EXPECT_EQ(c.HCount(), 1);
  EXPECT_TRUE(s.IsValid());

  // Two hydrogens on a stereo-marked carbon with one heavy neighbour.
  TStructure t = MakeStructure({6, 9, 1, 1}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  t.Atom(1).AtomFlags |= StereoFlag;
  // Two removals follow each other on the same centre. Whatever order the slots pass through in
  // between, the fluorine must end up in slot 1 and the count at 2.
  t.FoldHydrogens(true);
  ASSERT_EQ(t.AtomCount, 2);
  EXPECT_EQ(t.Atom(1).NeighbourCount, 1);
  EXPECT_EQ(t.Atom(1).Neighbour(1), 2);
  EXPECT_EQ(t.Atom(1).HCount(), 2);
  EXPECT_TRUE(t.IsValid());
}

TEST_F(FoldHydrogens, HydrogenCountSaturatesInsteadOfSpillingIntoPropertyBits) {
  TStructure s = MakeStructure({6, 1, 1}, {{1, 2, 1}, {1, 3, 1}});
  // The count starts at 14, and two more would make 16, or 0x10, which carries into the bit above.
  // It has to stop at 15.
  s.Atom(1).AtomFlags = 0x0E;
  s.FoldHydrogens(true);
  EXPECT_EQ(s.Atom(1).AtomFlags, 0x0F);
}

}  // namespace
}  // namespace kelsor
