// The compact form holds everything a search reads, or says that it does not: a round trip over
// structures of every code, and the marks of connection tables that break a rule.
#include <gtest/gtest.h>

#include <vector>

#include "structure/compact_target.h"
#include "support/random_pairs.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::MakeStructure;
using testing::TAnyCodePairs;

// Compacts one structure into a block of its own. AppendCompactAtoms adds to the end of the
// vector, so the tests that need several targets in one block call it directly.
std::vector<TCompactAtom> Compact(const TStructure& s) {
  std::vector<TCompactAtom> atoms;
  AppendCompactAtoms(s.Atoms, s.AtomCount, atoms);
  return atoms;
}

/// Element, flags, label, neighbour count, and every used slot's neighbour and bond code agree.
void ExpectSameForSearch(const TStructure& original, const TAtom* expanded) {
  // Structure atoms are numbered from 1, while the expanded array starts at 0. Charges and slots
  // past NeighbourCount are not compared. A failing ASSERT leaves only this helper, and the
  // calling test goes on.
  for (int i = 1; i <= original.AtomCount; ++i) {
    SCOPED_TRACE(i);
    const TAtom& a = original.Atom(i);
    const TAtom& b = expanded[i - 1];
    ASSERT_EQ(a.Element, b.Element);
    ASSERT_EQ(a.AtomFlags, b.AtomFlags);
    ASSERT_EQ(a.AtomLabel, b.AtomLabel);
    ASSERT_EQ(a.NeighbourCount, b.NeighbourCount);
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      ASSERT_EQ(a.Neighbour(k), b.Neighbour(k)) << "slot " << k;
      ASSERT_EQ(a.Bond(k), b.Bond(k)) << "slot " << k;
    }
  }
}

TEST(CompactTarget, RoundTripKeepsWhatASearchReadsForEveryCode) {
  TAnyCodePairs pairs(77);
  TStructure first;
  TStructure second;
  std::vector<TCompactAtom> block;  // several targets one after the other, as a run keeps them
  std::vector<std::pair<std::size_t, TStructure>> placed;
  for (int i = 0; i < 2000; ++i) {
    pairs.Next(first, second);
    for (const TStructure* s : {&first, &second}) {
      // The offset is taken before the append and kept in place of a pointer, because the growing
      // vector may move its storage. Targets are formed only in the second loop, when the block no
      // longer changes, which also shows that later appends leave earlier targets intact.
      placed.emplace_back(block.size(), *s);
      AppendCompactAtoms(s->Atoms, s->AtomCount, block);
    }
  }
  for (const auto& [offset, original] : placed) {
    const TCompactTarget target{block.data() + offset, original.AtomCount};
    ASSERT_TRUE(target.Regular());
    TAtom expanded[MaxAtoms];
    ExpandAtoms(target, expanded);
    ExpectSameForSearch(original, expanded);
    for (int i = 1; i <= original.AtomCount; ++i) {
      const TCompactAtom& c = target.Atoms[i - 1];
      for (int j = 1; j <= original.AtomCount; ++j) {
        const int slot = original.FindNeighbour(i, j);
        // Bit j - 1 of the mask stands for atom j, so an atom bonded to atoms 1 and 3 has mask
        // 0b101. Slot 0 means no bond, and BondTo is asked only where there is one.
        ASSERT_EQ((c.NeighbourMask >> (j - 1)) & 1, slot != 0 ? 1 : 0);
        ASSERT_EQ(c.SlotOf(j), slot);
        if (slot != 0) {
          ASSERT_EQ(c.BondTo(j), original.Atom(i).Bond(slot));
        }
      }
    }
  }
}

/// A three-atom chain C-N-O broken in one way.
struct TOddCase {
  const char* Name;
  void (*Break)(TStructure&);
  // Exact says that nothing a search reads was lost, Regular that the connection table also keeps
  // its rules. A row can be exact without being regular, but no row is regular without being
  // exact.
  bool Exact;
  bool Regular;
};

// The irregular rows that stay exact still fit the compact fields, such as a bond whose two ends
// carry codes 2 and 1. The rows that are not exact do not fit: one mask bit cannot record the same
// neighbour twice, neighbour 0 or 4 is no atom of a three-atom target, and bond code 16 needs five
// bits where a nibble ends at 15.
const TOddCase OddCases[] = {
    {"consistent", [](TStructure&) {}, true, true},
    {"bonded to itself", [](TStructure& s) { s.Atom(1).Neighbour(2) = 1, s.Atom(1).Bond(2) = 1, s.Atom(1).NeighbourCount = 2; }, true, false},
    {"bond on one side only", [](TStructure& s) { s.Atom(3).NeighbourCount = 0; }, true, false},
    {"codes disagree", [](TStructure& s) { s.Atom(1).Bond(1) = 2; }, true, false},
    {"query codes", [](TStructure& s) { s.Atom(1).Bond(1) = 10, s.Atom(2).Bond(1) = 10, s.Atom(3).Element = QueryAtomA; }, true, true},
    {"neighbour listed twice", [](TStructure& s) { s.Atom(2).Neighbour(2) = 1; }, false, false},
    {"neighbour 0", [](TStructure& s) { s.Atom(3).Neighbour(1) = 0; }, false, false},
    {"neighbour past the count", [](TStructure& s) { s.Atom(3).Neighbour(1) = 4; }, false, false},
    {"negative neighbour count", [](TStructure& s) { s.Atom(3).NeighbourCount = -1; }, false, false},
    {"eleven neighbours", [](TStructure& s) { s.Atom(3).NeighbourCount = 11; }, false, false},
    {"bond code above 15", [](TStructure& s) { s.Atom(2).Bond(2) = 16, s.Atom(3).Bond(1) = 16; }, false, false},
};

TEST(CompactTarget, MarksTargetsItCannotHoldOrThatBreakARule) {
  for (const TOddCase& c : OddCases) {
    SCOPED_TRACE(c.Name);
    TStructure s = MakeStructure({6, 7, 8}, {{1, 2, 1}, {2, 3, 1}});
    c.Break(s);
    // Behind another target in the same block, so that the marks belong to this one alone.
    std::vector<TCompactAtom> block = Compact(MakeStructure({6}, {}));
    AppendCompactAtoms(s.Atoms, s.AtomCount, block);
    ASSERT_TRUE((TCompactTarget{block.data(), 1}.Regular()));
    const TCompactTarget target{block.data() + 1, s.AtomCount};
    EXPECT_EQ(target.Exact(), c.Exact);
    EXPECT_EQ(target.Regular(), c.Regular);
    // The marks sit above the degree bits and must be the same on every atom of the target.
    // Masking the degree out leaves only the marks to compare.
    for (int i = 0; i < s.AtomCount; ++i) EXPECT_EQ(block[1 + i].DegreeAndMarks & ~CompactDegreeMask, block[1].DegreeAndMarks & ~CompactDegreeMask);
    if (c.Exact) {
      TAtom expanded[MaxAtoms];
      ExpandAtoms(target, expanded);
      ExpectSameForSearch(s, expanded);
    }
  }
}

TEST(CompactTarget, MoreAtomsThanAStructureHoldsAreLost) {
  // Zeroed atoms have no bonds, so the count alone makes the target inexact. The block still
  // receives one entry per atom.
  TAtom atoms[MaxAtoms + 1] = {};
  std::vector<TCompactAtom> block;
  AppendCompactAtoms(atoms, MaxAtoms + 1, block);
  ASSERT_EQ(block.size(), std::size_t{MaxAtoms + 1});
  EXPECT_FALSE((TCompactTarget{block.data(), MaxAtoms + 1}.Exact()));
}

TEST(CompactTarget, MarkingAtomsWrittenDirectlyFindsOneSidedBondsAndSpreadsLoss) {
  std::vector<TCompactAtom> atoms = Compact(MakeStructure({6, 8}, {{1, 2, 2}}));
  // Leaves the atoms as a direct writer would, with degrees but no marks, so that
  // MarkCompactTarget has to work the marks out.
  for (TCompactAtom& a : atoms) a.DegreeAndMarks &= CompactDegreeMask;
  MarkCompactTarget(atoms.data(), 2);
  EXPECT_TRUE((TCompactTarget{atoms.data(), 2}.Regular()));

  // The carbon still says double, so the two ends disagree. That breaks a rule but loses nothing,
  // hence irregular yet exact.
  TCompactAtom::SetNibble(atoms[1].BondCodes, 0, 1);  // the oxygen now says single
  MarkCompactTarget(atoms.data(), 2);
  EXPECT_FALSE((TCompactTarget{atoms.data(), 2}.Regular()));
  EXPECT_TRUE((TCompactTarget{atoms.data(), 2}.Exact()));

  // Takes off the marks of the step before, so that the next result rests on this step's change.
  for (TCompactAtom& a : atoms) a.DegreeAndMarks &= CompactDegreeMask;
  atoms[1].DegreeAndMarks |= CompactLost;  // the writer could not hold the second atom
  MarkCompactTarget(atoms.data(), 2);
  EXPECT_FALSE((TCompactTarget{atoms.data(), 2}.Exact()));

  for (TCompactAtom& a : atoms) a.DegreeAndMarks &= CompactDegreeMask;
  // Bit 5 names atom 6 in a target of two atoms. This counts as loss, not merely as a broken rule.
  atoms[1].NeighbourMask |= 1u << 5;  // a neighbour outside the target
  MarkCompactTarget(atoms.data(), 2);
  EXPECT_FALSE((TCompactTarget{atoms.data(), 2}.Exact()));
}

}  // namespace
}  // namespace kelsor
