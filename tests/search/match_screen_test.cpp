// The screen may only rule out pairs the search rejects; where it can, it should.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/query_loading.h"
#include "support/random_pairs.h"
#include "support/structure_builder.h"
#include "search/match_screen.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

using testing::MakeStructure;
using testing::TRandomPairs;

bool ScreenPasses(const TSubStructure& query, const TStructure& target) {
  return MayMatch(QueryScreen(query), TargetScreen(target.Atoms, target.AtomCount));
}

TEST(MatchScreen, NeverRulesOutAPairTheSearchAccepts) {
  // Random pairs with every kind of query atom and bond, hydrogens, property bits, labels and
  // stereo marks, under random options.
  int hits = 0;
  int misses = 0;
  int ruledOut = 0;
  for (const std::uint32_t seed : {1u, 20261215u, 77u}) {
    TRandomPairs pairs(seed);
    TStructure target;
    TSubStructure query;
    for (int i = 0; i < 20000; ++i) {
      pairs.Next(target, query);
      const bool passes = ScreenPasses(query, target);
      if (query.Matches(target)) {
        ++hits;
        ASSERT_TRUE(passes) << "seed " << seed << " pair " << i << " options " << int{query.SearchOptions};
      } else {
        ++misses;
        ruledOut += !passes;
      }
    }
  }
  EXPECT_GT(hits, 10000);
  // The screen does its work: a good share of the pairs without a match never reach the search.
  EXPECT_GT(ruledOut, misses / 4);
}

struct TScreenCase {
  const char* Name;
  TStructure Query;
  TStructure Target;
  bool Passes;
};

void Prepare(TSubStructure& q, const TStructure& s) {
  testing::LoadQuery(q, s, 0);
  q.PrepareQuery();
}

TEST(MatchScreen, FeaturesOfBondsAndAtoms) {
  const TScreenCase cases[] = {
      // C=O needs a double bond between C and O, not a C=C beside a C-O.
      {"C=O in C=C-O", MakeStructure({6, 8}, {{1, 2, 2}}), MakeStructure({6, 6, 8}, {{1, 2, 2}, {2, 3, 1}}), false},
      {"C=O in C=O", MakeStructure({6, 8}, {{1, 2, 2}}), MakeStructure({6, 6, 8}, {{1, 2, 1}, {2, 3, 2}}), true},
      // Codes 1 and 6 take each other.
      {"C-N (6) in C-N (1)", MakeStructure({6, 7}, {{1, 2, 6}}), MakeStructure({6, 7}, {{1, 2, 1}}), true},
      // A bond to a "Q" or "A" atom, and a query bond code, need no particular bond.
      {"Q=O in C=O", MakeStructure({120, 8}, {{1, 2, 2}}), MakeStructure({6, 8}, {{1, 2, 2}}), true},
      {"A-C in N-C", MakeStructure({121, 6}, {{1, 2, 1}}), MakeStructure({7, 6}, {{1, 2, 1}}), true},
      {"C~O (9) in C=O", MakeStructure({6, 8}, {{1, 2, 9}}), MakeStructure({6, 8}, {{1, 2, 2}}), true},
      {"C~O (8) in C#O", MakeStructure({6, 8}, {{1, 2, 8}}), MakeStructure({6, 8}, {{1, 2, 3}}), true},
      // A target may hold query codes (a substructure against itself): equal codes take each other.
      {"C-A in C-A", MakeStructure({6, 121}, {{1, 2, 1}}), MakeStructure({6, 121}, {{1, 2, 1}}), true},
      {"A in Q", MakeStructure({121}, {}), MakeStructure({120}, {}), false},
      {"C~C (10) in C~C (10)", MakeStructure({6, 6}, {{1, 2, 10}}), MakeStructure({6, 6}, {{1, 2, 10}}), true},
      {"C~C (9) in C~C (9)", MakeStructure({6, 6}, {{1, 2, 9}}), MakeStructure({6, 6}, {{1, 2, 9}}), true},
      {"C~C (10) in C~C (9)", MakeStructure({6, 6}, {{1, 2, 10}}), MakeStructure({6, 6}, {{1, 2, 9}}), false},
      {"C~C (8) in C~C (8)", MakeStructure({6, 6}, {{1, 2, 8}}), MakeStructure({6, 6}, {{1, 2, 8}}), true},
      // A nitrogen with three neighbours needs one; carbon with three does not count.
      {"N(C)(C)C in C-N-C(C)", MakeStructure({7, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}),
       MakeStructure({6, 7, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 1, 1}}), false},
      // Elements of a shared class (F, Br, I) still find their own bonds.
      {"Br-Br in Br-Br", MakeStructure({35, 35}, {{1, 2, 1}}), MakeStructure({35, 35}, {{1, 2, 1}}), true},
  };
  for (const TScreenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSubStructure query;
    Prepare(query, c.Query);
    EXPECT_EQ(ScreenPasses(query, c.Target), c.Passes);
    EXPECT_EQ(query.Matches(c.Target), c.Passes);
  }
}

TEST(MatchScreen, HydrogensOfTheQueryAtomAreNeeded) {
  TStructure q = MakeStructure({8}, {});
  q.Atom(1).SetHCount(2);
  TStructure t = MakeStructure({8, 8}, {{1, 2, 1}});
  t.Atom(1).SetHCount(1);
  t.Atom(2).SetHCount(1);
  TSubStructure query;
  Prepare(query, q);
  EXPECT_FALSE(ScreenPasses(query, t));
  t.Atom(2).SetHCount(3);
  EXPECT_TRUE(ScreenPasses(query, t));
}

TEST(MatchScreen, InconsistentTargetHasEverythingAndInconsistentQueryNeedsNothing) {
  TStructure broken = MakeStructure({6, 8}, {{1, 2, 2}});
  broken.Atom(2).Bond(1) = 1;  // the two ends disagree on the code
  TSubStructure query;
  Prepare(query, MakeStructure({7, 7, 7}, {{1, 2, 3}, {2, 3, 3}}));
  EXPECT_TRUE(ScreenPasses(query, broken));
  TSubStructure brokenQuery;
  brokenQuery.Assign(broken);
  EXPECT_TRUE(MayMatch(QueryScreen(brokenQuery), TargetScreen(nullptr, 0)));
}

TEST(MatchScreen, CompactTargetHasWhatItsAtomsHave) {
  // Structures of every code, some with a broken connection table (held exactly or not), with the
  // hydrogen counts as stored and replaced by others.
  testing::TAnyCodePairs pairs(99);
  std::mt19937 rng(3);
  for (int i = 0; i < 4000; ++i) {
    TStructure s;
    TStructure other;
    pairs.Next(s, other);
    if (i % 3 == 0 && s.AtomCount > 1) {
      TAtom& atom = s.Atom(1 + static_cast<int>(rng() % s.AtomCount));
      if (atom.NeighbourCount > 0) {
        const int k = static_cast<int>(rng() % atom.NeighbourCount);
        if (rng() % 2 == 0)
          atom.Bonds[k] = static_cast<std::uint8_t>(rng() % 16);
        else
          atom.Neighbours[k] = static_cast<std::uint8_t>(1 + rng() % s.AtomCount);
      }
    }
    std::vector<TCompactAtom> compact;
    AppendCompactAtoms(s.Atoms, s.AtomCount, compact);
    const TCompactTarget target{compact.data(), s.AtomCount};
    if (!target.Exact()) continue;
    std::uint8_t hCounts[MaxAtoms];
    TStructure replaced = s;
    for (int a = 0; a < s.AtomCount; ++a) {
      hCounts[a] = static_cast<std::uint8_t>(rng() % 16);
      replaced.Atoms[a].SetHCount(hCounts[a]);
    }
    // The hydrogen counts replaced in a screen made with others, as the block's second form does.
    const TMatchScreen pairsOfScreens[][2] = {
        {TargetScreen(target), TargetScreen(s.Atoms, s.AtomCount)},
        {TargetScreen(target, hCounts), TargetScreen(replaced.Atoms, replaced.AtomCount)},
        {WithHydrogenCounts(TargetScreen(target), target, hCounts), TargetScreen(replaced.Atoms, replaced.AtomCount)}};
    for (const auto& screens : pairsOfScreens) {
      for (int w = 0; w < 3; ++w) {
        ASSERT_EQ(screens[0].Counts[w], screens[1].Counts[w]) << "structure " << i << "\n" << testing::Describe(s);
        ASSERT_EQ(screens[0].Features[w], screens[1].Features[w]) << "structure " << i << "\n" << testing::Describe(s);
      }
    }
  }
}

TEST(MatchScreen, ReadiedTargetScreenAnswersAsMayMatch) {
  // Pairs of screens differing in one count byte or one feature bit, each way, and at random:
  // counts of 0..127 (as screens hold them), equal, one apart and at the ends.
  std::mt19937_64 rng(22);
  const auto randomScreen = [&] {
    TMatchScreen screen;
    for (int w = 0; w < 3; ++w) {
      screen.Counts[w] = rng() & 0x7F7F7F7F7F7F7F7FULL;
      screen.Features[w] = rng() & rng();
    }
    return screen;
  };
  const auto expectSame = [](const TMatchScreen& need, const TMatchScreen& have, const std::string& what) {
    ASSERT_EQ(TReadyScreen(have).Admits(TReadyScreen::Need(need)), MayMatch(need, have)) << what;
  };
  for (int round = 0; round < 200; ++round) {
    const TMatchScreen have = randomScreen();
    expectSame(randomScreen(), have, "random, round " + std::to_string(round));
    expectSame(have, have, "equal, round " + std::to_string(round));
    for (int byte = 0; byte < 24; ++byte) {
      for (const int count : {0, 1, 126, 127}) {
        TMatchScreen need = TMatchScreen{};
        need.Counts[byte / 8] = std::uint64_t(count) << (8 * (byte % 8));
        TMatchScreen own = have;
        own.Counts[byte / 8] &= ~(std::uint64_t{0xFF} << (8 * (byte % 8)));
        own.Counts[byte / 8] |= std::uint64_t((count + round % 3) % 128) << (8 * (byte % 8));
        expectSame(need, own, "count byte " + std::to_string(byte) + " = " + std::to_string(count));
        expectSame(own, need, "count byte " + std::to_string(byte) + " = " + std::to_string(count) + ", swapped");
      }
    }
    for (int bit = 0; bit < 192; ++bit) {
      TMatchScreen need = TMatchScreen{};
      need.Features[bit / 64] = std::uint64_t{1} << (bit % 64);
      expectSame(need, have, "feature " + std::to_string(bit));
    }
  }
}

}  // namespace
}  // namespace kelsor
