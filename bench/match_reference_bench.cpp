// The long comparison of the substructure search with the exhaustive reference matcher: one
// run over a million seeded random pairs (the ordinary test run compares a few thousand).
// Any disagreement stops the run with an error naming the pair.

#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "support/random_pairs.h"
#include "support/reference_matcher.h"
#include "search/substructure.h"

namespace {

using namespace kelsor;

using kelsor::testing::CollectedSets;

void BM_RandomPairsAgreeWithReference(benchmark::State& state) {
  const int pairCount = static_cast<int>(state.range(0));
  const auto seed = static_cast<std::uint32_t>(state.range(1));
  for (auto _ : state) {
    kelsor::testing::TRandomPairs pairs(seed);
    TStructure target;
    TSubStructure query;
    long hits = 0;
    for (int i = 0; i < pairCount; ++i) {
      pairs.Next(target, query);
      const bool found = query.Matches(target);
      kelsor::testing::TReferenceMatcher reference(query, target.Atoms, target.AtomCount);
      const std::set<std::uint16_t> expected = reference.DistinctMatches();
      bool agree = found == !expected.empty();
      if (agree && (query.SearchOptions & SearchAllMatches)) agree = CollectedSets(query) == expected;
      if (!agree) {
        state.SkipWithError(("disagreement at pair " + std::to_string(i) + " of seed " +
                             std::to_string(seed)).c_str());
        return;
      }
      hits += found;
    }
    state.counters["pairs"] = pairCount;
    state.counters["hits"] = static_cast<double>(hits);
  }
}

BENCHMARK(BM_RandomPairsAgreeWithReference)
    ->Args({1000000, 1})
    ->Args({1000000, 20261215})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
