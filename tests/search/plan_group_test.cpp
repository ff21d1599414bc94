// Plans searched together over one target answer, lane by lane, as each plan alone: with lanes of
// different options and sizes side by side, some reading the computed hydrogen counts in place of
// the target's own, and with groups not full.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/plan_group.h"
#include "search/query_plan.h"
#include "search/substructure.h"
#include "structure/compact_target.h"
#include "support/query_loading.h"
#include "support/random_pairs.h"

namespace kelsor {
namespace {

using testing::Describe;
using testing::TRandomPairs;

TEST(PlanGroup, AnswersLaneByLaneAsEachPlanAlone) {
  TRandomPairs pairs(20261218);
  std::mt19937 rng(77);
  for (int round = 0; round < 600 && !::testing::Test::HasFailure(); ++round) {
    // Up to a full group of queries, each cut from (or made beside) a target of its own; every one of those
    // targets is then searched by the whole group.
    const int width = 1 + round % TPlanGroup::Width;
    std::vector<TStructure> targets(static_cast<std::size_t>(width));
    std::vector<TSubStructure> queries(static_cast<std::size_t>(width));
    std::vector<TQueryPlan> plans;
    unsigned withHydrogens = 0;
    for (int q = 0; q < width; ++q) {
      pairs.Next(targets[static_cast<std::size_t>(q)], queries[static_cast<std::size_t>(q)]);
      plans.push_back(TQueryPlan::Compile(queries[static_cast<std::size_t>(q)]));
      withHydrogens |= static_cast<unsigned>(rng() % 2) << q;
    }
    const TPlanGroup group(plans.data(), width, withHydrogens);
    for (const TStructure& target : targets) {
      std::vector<TCompactAtom> own;
      AppendCompactAtoms(target.Atoms, target.AtomCount, own);
      const TCompactTarget view{own.data(), target.AtomCount};
      if (!view.Regular()) continue;
      // Computed counts that differ from the target's own.
      std::vector<std::uint8_t> hCounts;
      std::vector<TCompactAtom> computed = own;
      for (TCompactAtom& atom : computed) {
        hCounts.push_back(static_cast<std::uint8_t>(rng() % 4));
        atom.AtomFlags = static_cast<std::uint8_t>((atom.AtomFlags & ~HCountMask) | hCounts.back());
      }
      const TCompactTarget withComputed{computed.data(), target.AtomCount};
      const unsigned which = group.Searched() & static_cast<unsigned>(rng());
      const unsigned answers = group.Matches(view, hCounts.data(), which);
      for (int q = 0; q < width; ++q) {
        if (((which >> q) & 1u) == 0) {
          EXPECT_EQ((answers >> q) & 1u, 0u) << "lane " << q << " was not asked";
          continue;
        }
        const bool alone = plans[static_cast<std::size_t>(q)].Matches(((withHydrogens >> q) & 1u) ? withComputed : view);
        EXPECT_EQ(((answers >> q) & 1u) != 0, alone)
            << "round " << round << ", lane " << q << " of " << width << "\nquery\n"
            << Describe(queries[static_cast<std::size_t>(q)]) << "target\n" << Describe(target);
      }
    }
  }
}

}  // namespace
}  // namespace kelsor
