/*
 * Checks how the rings of a loaded structure are found, classified and, where aromatic, rewritten
 * with aromatic bonds. Small structures are built by hand and loaded into a TSubStructure, then
 * take one of two routes. FindAndClassify finds the rings, classifies that list and hands back
 * plain copies to inspect, while Perceive runs the whole pass and changes the atoms in place.
 * Results of the second route are judged by counting bond slots or by comparing the atom table
 * byte for byte. Atoms and slots count from 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <vector>

#include "support/query_loading.h"
#include "search/substructure.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::AddBond;
using testing::LoadQuery;
using testing::MakeStructure;

/// A pump that counts its calls.
class TCountingPump final : public TMessagePump {
 public:
  void DispatchOne() override { ++Calls; }
  int Calls = 0;
};

// The atoms are held as a set, so two rings compare equal whatever atom they start from and
// whichever way round they are walked.
struct TFoundRing {
  int Size;
  int Class;
  std::set<int> Atoms;
};

/// Finds and classifies the rings of S (renumbering it as the perception does).
std::vector<TFoundRing> FindAndClassify(TSubStructure& s, TMessagePump& pump) {
  // Order matters: ClassifyRings works on the list that FindRings returned, and the class is read
  // from the records only afterwards. Only the first RingSize entries of RingAtoms belong to a
  // ring.
  TRingList found = s.FindRings(pump);
  s.ClassifyRings(found);
  std::vector<TFoundRing> rings;
  for (const TRingRecord& rec : found) {
    rings.push_back({rec.RingSize, rec.RingClass, std::set<int>(rec.RingAtoms, rec.RingAtoms + rec.RingSize)});
  }
  return rings;
}

void Perceive(TSubStructure& s) {
  TQuietMessagePump quiet;
  s.PerceiveAromaticRings(quiet);
}

std::vector<TFoundRing> FindAndClassify(TSubStructure& s) {
  TQuietMessagePump quiet;
  return FindAndClassify(s, quiet);
}

/// A ring of the given elements, atom i bonded to atom i+1 and the last to the first with the
/// given codes; atom 1's first slot is the bond to atom 2, so the ring is walked in this order.
TStructure Ring(std::initializer_list<int> elements, std::initializer_list<int> codes) {
  // There must be exactly as many codes as elements. With six of each, code 6 joins atom 6 back to
  // atom 1; a seventh code would address atoms that the structure does not have.
  TStructure s;
  for (int e : elements) s.Atom(++s.AtomCount).Element = static_cast<std::uint8_t>(e);
  int i = 1;
  for (int code : codes) {
    AddBond(s, i, i == s.AtomCount ? 1 : i + 1, code);
    ++i;
  }
  return s;
}

// Counts slots, not bonds: a bond listed by both its atoms counts twice, so a six-ring of one code
// gives 12.
int CountBonds(const TStructure& s, int code) {
  int n = 0;
  for (int i = 1; i <= s.AtomCount; ++i) {
    for (int k = 1; k <= s.Atom(i).NeighbourCount; ++k) n += s.Atom(i).Bond(k) == code;
  }
  return n;
}

struct TRingCase {
  const char* Name;
  TStructure Structure;
  int Class;
};

TEST(RingPerception, ClassifiesSingleRings) {
  // The codes are read in walking order from atom 1. Alternation alone is not enough: 1, 2, 1, 2
  // round a four-ring is refused, while six-rings and the ten-ring pass. Three nitrogens are
  // accepted and four are not. With 0, 1, 2, 1, 2, 1 the leading 0 is passed over and the rest
  // alternates; with 0, 1, 1, 2, 1, 2 the two singles break it.
  const TRingCase cases[] = {
      {"Kekule benzene", Ring({6, 6, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 2}), RingAromatic},
      {"starting with a double bond", Ring({6, 6, 6, 6, 6, 6}, {2, 1, 2, 1, 2, 1}), RingAromatic},
      {"stereo down counts as single", Ring({6, 6, 6, 6, 6, 6}, {6, 2, 1, 2, 1, 2}), RingAromatic},
      {"pyridine", Ring({7, 6, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 2}), RingAromatic},
      {"three nitrogens", Ring({7, 6, 7, 6, 7, 6}, {1, 2, 1, 2, 1, 2}), RingAromatic},
      {"four nitrogens", Ring({7, 7, 6, 7, 7, 6}, {1, 2, 1, 2, 1, 2}), RingNotAromatic},
      {"query atoms pass", Ring({120, 121, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 2}), RingAromatic},
      {"cyclobutadiene", Ring({6, 6, 6, 6}, {1, 2, 1, 2}), RingNotAromatic},
      {"five-ring", Ring({6, 6, 6, 6, 16}, {2, 1, 2, 1, 1}), RingNotAromatic},
      {"cyclohexane", Ring({6, 6, 6, 6, 6, 6}, {1, 1, 1, 1, 1, 1}), RingNotAromatic},
      {"two doubles in a row", Ring({6, 6, 6, 6, 6, 6}, {1, 2, 2, 1, 2, 1}), RingNotAromatic},
      {"any bond leaves the ring alone", Ring({6, 6, 6, 6, 6, 6}, {1, 2, 1, 8, 1, 2}), RingWithQueryBond},
      {"boron", Ring({6, 6, 5, 6, 6, 6}, {1, 2, 1, 2, 1, 2}), RingNotAromatic},
      {"unknown element", Ring({6, 6, 6, 0, 6, 6}, {1, 2, 1, 2, 1, 2}), RingNotAromatic},
      // Last and first bond are both single: alternation is not compared around the end.
      {"wrap-around not compared", Ring({6, 6, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 1}), RingNotAromatic},
      {"last and first both double", Ring({6, 6, 6, 6, 6, 6}, {2, 1, 2, 1, 2, 2}), RingNotAromatic},
      {"ten-ring", Ring({6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}), RingAromatic},
      // The alternation starts at the first single or double bond.
      {"first bond without order", Ring({6, 6, 6, 6, 6, 6}, {0, 1, 2, 1, 2, 1}), RingAromatic},
      {"first bond triple", Ring({6, 6, 6, 6, 6, 6}, {3, 2, 1, 2, 1, 2}), RingAromatic},
      {"first bond without order, then two singles", Ring({6, 6, 6, 6, 6, 6}, {0, 1, 1, 2, 1, 2}), RingNotAromatic},
      {"first bond triple, then two doubles", Ring({6, 6, 6, 6, 6, 6}, {3, 2, 2, 1, 2, 1}), RingNotAromatic},
  };
  for (const TRingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSubStructure s;
    LoadQuery(s, c.Structure);
    const std::vector<TFoundRing> rings = FindAndClassify(s);
    // ASSERT rather than EXPECT, because the lines below index the first ring and must not run on
    // an empty list.
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].Size, c.Structure.AtomCount);
    EXPECT_EQ(rings[0].Class, c.Class);
  }
}

TEST(RingPerception, KekuleBenzeneBecomesAromatic) {
  TSubStructure s;
  LoadQuery(s, Ring({6, 6, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 2}));
  // Asked both before and after on the same object, so an answer remembered from the first call
  // would show up in the second.
  EXPECT_FALSE(s.HasAromaticBond());
  Perceive(s);
  EXPECT_EQ(CountBonds(s, BondAromatic), 12);
  EXPECT_TRUE(s.HasAromaticBond());
  EXPECT_TRUE(s.IsValid());
}

TEST(RingPerception, RingsThatAreNotAromaticKeepTheirBonds) {
  const TStructure structures[] = {
      Ring({6, 6, 6, 6, 6, 6}, {1, 2, 1, 8, 1, 2}),
      Ring({6, 6, 6, 6, 6, 6}, {1, 1, 1, 1, 1, 1}),
      Ring({6, 6, 6, 6}, {1, 2, 1, 2}),
  };
  for (const TStructure& original : structures) {
    TSubStructure s;
    LoadQuery(s, original);
    Perceive(s);
    // The comparison covers the whole table, unused entries included, so it also fails if atoms
    // were renumbered or spare slots written to.
    EXPECT_EQ(std::memcmp(s.Atoms, original.Atoms, sizeof(s.Atoms)), 0);
  }
}

TEST(RingPerception, FusedRingsAreEveryCycleOnce) {
  // Naphthalene: perimeter 1..10 with double bonds 1-2, 3-4, 5-6, 7-8, 9-10, shared bond 5-10.
  TStructure n = Ring({6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {2, 1, 2, 1, 2, 1, 2, 1, 2, 1});
  AddBond(n, 5, 10, 1);
  TSubStructure s;
  LoadQuery(s, n);
  const std::vector<TFoundRing> rings = FindAndClassify(s);
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(rings[0].Size, 6);
  EXPECT_EQ(rings[1].Size, 6);
  EXPECT_EQ(rings[2].Size, 10);
  // Ring 1-2-3-4-5-10 reads 2, 1, 2, 1, 1, 1 and so does not alternate. Ring 5 to 10 reads 2, 1,
  // 2, 1, 2, 1 and the perimeter alternates all the way round, so both are aromatic.
  for (const TFoundRing& r : rings) {
    if (r.Atoms == std::set<int>{1, 2, 3, 4, 5, 10}) {
      EXPECT_EQ(r.Class, RingNotAromatic);
    } else {
      EXPECT_EQ(r.Class, RingAromatic) << "ring of size " << r.Size;
    }
  }

  // A second copy is loaded because the first has already been through the ring search, which may
  // renumber it.
  TSubStructure whole;
  LoadQuery(whole, n);
  Perceive(whole);
  // The perimeter accounts for ten bonds and ring 5 to 10 adds the shared one, so the left ring
  // becomes aromatic throughout although it is not classed so itself.
  EXPECT_EQ(CountBonds(whole, BondAromatic), 22) << "all eleven bonds on both sides";
}

TEST(RingPerception, TwoAtomsAreLeftAsTheyAre) {
  const TStructure original = MakeStructure({6, 6}, {{1, 2, 2}});
  TSubStructure s;
  LoadQuery(s, original);
  // The options are cleared after loading, so the perception runs here with no option set.
  s.SearchOptions = 0;
  Perceive(s);
  EXPECT_EQ(std::memcmp(s.Atoms, original.Atoms, sizeof(s.Atoms)), 0);
}

TEST(RingPerception, FragmentsAreRenumberedEvenWithoutAromaticRing) {
  // Fragment 1-3-5 (a three-ring) and fragment 2-4.
  const TStructure original = MakeStructure({6, 7, 8, 9, 16}, {{1, 3, 1}, {3, 5, 1}, {5, 1, 1}, {2, 4, 1}});
  TSubStructure s;
  LoadQuery(s, original);
  Perceive(s);
  // Fragments are laid out one after another: old atoms 1, 3, 5 become 1, 2, 3 and old atoms 2, 4
  // become 4, 5, which gives this order of elements.
  const int elements[] = {6, 8, 16, 7, 9};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.Atom(i).Element, elements[i - 1]) << "atom " << i;
  EXPECT_EQ(CountBonds(s, BondAromatic), 0);
  EXPECT_TRUE(s.IsValid());
}

TEST(RingPerception, SearchesEveryComponentAndSkipsChains) {
  // Propane-like chain (atoms 1-3), then a Kekule six-ring (4-9) with a methyl (10).
  TStructure t = MakeStructure({6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                               {{1, 2, 1}, {2, 3, 1}, {4, 5, 1}, {5, 6, 2}, {6, 7, 1}, {7, 8, 2},
                                {8, 9, 1}, {9, 4, 2}, {9, 10, 1}});
  TSubStructure s;
  LoadQuery(s, t);
  Perceive(s);
  EXPECT_EQ(CountBonds(s, BondAromatic), 12);
  // Two chain bonds and the methyl bond stay single, each seen from both sides. The chain comes
  // first, so a perception that stopped at the first component would miss the ring.
  EXPECT_EQ(CountBonds(s, BondSingle), 6);
}

TEST(RingPerception, DispatchesOneMessagePerRingFoundInEveryComponent) {
  // A four-ring (atoms 1-4) and a Kekule six-ring (atoms 5-10).
  TStructure t = Ring({6, 6, 6, 6}, {1, 1, 1, 1});
  for (int i = 0; i < 6; ++i) t.Atom(++t.AtomCount).Element = 6;
  const int codes[] = {1, 2, 1, 2, 1, 2};
  // The second ring starts at atom 5; the last step, i = 5, closes it from atom 10 back to atom 5.
  for (int i = 0; i < 6; ++i) AddBond(t, 5 + i, i == 5 ? 5 : 6 + i, codes[i]);

  TSubStructure all;
  LoadQuery(all, t);
  TCountingPump pump;
  EXPECT_EQ(FindAndClassify(all, pump).size(), 2u);
  // Only a lower bound is checked, so further dispatches during the search are allowed.
  EXPECT_GE(pump.Calls, 2) << "one message per ring found";
}

TEST(RingPerception, FullListKeepsTheSmallestRings) {
  // Ten atoms all bonded to each other: every set of three or more atoms is a ring (968
  // distinct atom sets), more than the list holds.
  TStructure k10;
  for (int i = 0; i < 10; ++i) k10.Atom(++k10.AtomCount).Element = 6;
  for (int a = 1; a <= 10; ++a) {
    // Starting b above a adds each of the 45 pairs once; AddBond enters both sides.
    for (int b = a + 1; b <= 10; ++b) AddBond(k10, a, b, 1);
  }
  TSubStructure s;
  LoadQuery(s, k10);
  const std::vector<TFoundRing> rings = FindAndClassify(s);
  ASSERT_EQ(rings.size(), static_cast<std::size_t>(MaxRings));
  int sizeCount[11] = {};
  std::set<std::set<int>> distinct;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    ++sizeCount[rings[r].Size];
    distinct.insert(rings[r].Atoms);
    // Sizes must never fall along the list, which shows that it is kept in order of size as well
    // as trimmed.
    if (r > 0) {
      EXPECT_LE(rings[r - 1].Size, rings[r].Size);
    }
  }
  EXPECT_EQ(distinct.size(), rings.size());
  EXPECT_EQ(sizeCount[3], 120);  // every three-ring
  EXPECT_EQ(sizeCount[4], 210);  // every four-atom set once
  // Three-rings and four-rings take 330 places and five-rings fill the rest. This holds only while
  // MaxRings lies between 330 and 582, as ten atoms give 252 sets of five.
  EXPECT_EQ(sizeCount[5], MaxRings - 120 - 210);
}

TEST(RingPerception, InconsistentTableIsLeftAlone) {
  TStructure t = Ring({6, 6, 6, 6, 6, 6}, {1, 2, 1, 2, 1, 2});
  // The ring would otherwise be aromatic, so an unchanged table shows that the bad neighbour
  // stopped the perception, not that there was nothing to mark.
  t.Atom(1).Neighbour(1) = 200;  // a neighbour outside the table
  TSubStructure s;
  LoadQuery(s, t);
  Perceive(s);
  EXPECT_EQ(std::memcmp(s.Atoms, t.Atoms, sizeof(s.Atoms)), 0);
}

}  // namespace
}  // namespace kelsor
