// The compiled plan against today's search: the 40 bench fragments (bench/data/fragments40.sdf) x
// 2,000 generated molecules of the bench database, readied as the run readies them. One iteration
// answers every pair; items are pairs.
//
//   BM_ScreenAndSearch  today's cell: the match screen, then TSubStructure::Matches
//   BM_Search           TSubStructure::Matches alone
//   BM_Plan             TQueryPlan::Matches on the compact block
//   BM_ScreenAndPlan    the match screen, then TQueryPlan::Matches
//   BM_CompilePlans     compiling the 40 plans
//   BM_CompactTargets   writing the 2,000 targets into the compact form
//
// The set-up checks that the plan answers every pair as the search does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/import.h"
#include "chem/element_table.h"
#include "molecule_maker.h"
#include "platform/message_pump.h"
#include "platform/run_reporter.h"
#include "search/match_screen.h"
#include "search/query_plan.h"
#include "search/substructure.h"
#include "structure/compact_target.h"
#include "structure/dataset.h"

namespace {

using namespace kelsor;

constexpr int MoleculeCount = 2000;

// A prepared query in its three forms: search, screen and plan. Search sits behind a pointer, so
// the benchmarks can run its non-const calls although they see the fixture as const.
struct TQuery {
  std::unique_ptr<TSubStructure> Search;
  TMatchScreen Screen;
  TQueryPlan Plan;
  bool WithHydrogens;
};

/// One form of the targets: as structures, with their screens, and as one compact block.
struct TTargets {
  std::vector<TStructure> Structures;
  std::vector<TMatchScreen> Screens;
  std::vector<TCompactAtom> Block;
  std::vector<TCompactTarget> Views;

  // Keeps Structures and Screens in step: index j means the same molecule in both, and Compact
  // gives Views the same order.
  void Add(const TStructure& s) {
    Structures.push_back(s);
    Screens.push_back(TargetScreen(s.Atoms, s.AtomCount));
  }
  // Call once, after the last Add. The views point into Block, so growing it later could leave
  // them dangling.
  void Compact() {
    std::vector<std::size_t> offsets;
    for (const TStructure& s : Structures) {
      // Offsets are noted instead of pointers because Block may reallocate while it grows;
      // addresses are taken only in the second loop, once its size is final.
      offsets.push_back(Block.size());
      AppendCompactAtoms(s.Atoms, s.AtomCount, Block);
    }
    for (std::size_t i = 0; i < Structures.size(); ++i) Views.push_back({Block.data() + offsets[i], Structures[i].AtomCount});
  }
};

// Everything the benchmarks share, built once: the queries, and the same molecules in two hydrogen
// forms. The constructor also runs every pair through both matchers, so no timing starts unless
// they agree.
struct TFixture {
  std::vector<TQuery> Queries;
  TTargets Plain;          ///< hydrogens folded
  TTargets WithHydrogens;  ///< hydrogens computed by the valence rules, then folded
  long long Pairs = 0;

  TFixture() {
    LoadElementTable();
    const std::string file = std::string(BENCH_DATA_DIR) + "/fragments40.sdf";
    std::ostringstream silent;
    TBatchReporter reporter(silent, std::cerr);
    std::unique_ptr<TDataset> fragments;
    if (!ImportAll(file, fragments, reporter) || !fragments) {
      std::fprintf(stderr, "query_plan_bench: %s could not be imported\n", file.c_str());
      std::exit(1);
    }
    for (std::int32_t k = 0; k < fragments->Count(); ++k) {
      TQuery q;
      q.Search = std::make_unique<TSubStructure>();
      q.Search->Assign(fragments->Read(k, PartStructure).Structure);
      // The screen and the plan are both derived from the prepared query, so this comes before
      // them.
      q.Search->PrepareQuery();
      q.Screen = QueryScreen(*q.Search);
      q.Plan = TQueryPlan::Compile(*q.Search);
      q.WithHydrogens = false;
      // A single atom with a hydrogen count is enough to send the whole query to the targets with
      // computed hydrogens.
      for (int i = 1; i <= q.Search->AtomCount; ++i) q.WithHydrogens = q.WithHydrogens || q.Search->Atom(i).HCount() > 0;
      Queries.push_back(std::move(q));
    }
    bench::TMoleculeMaker maker(20261215u);
    TQuietMessagePump pump;
    for (int j = 0; j < MoleculeCount; ++j) {
      TStructure s;
      maker.Make(s);
      PerceiveAromaticity(s, pump);
      // The copy is taken before s is folded, so both forms start from the same perceived
      // structure.
      TStructure computed = s;
      computed.ComputeHydrogens(255);
      computed.FoldHydrogens(false);
      s.FoldHydrogens(false);
      Plain.Add(s);
      WithHydrogens.Add(computed);
    }
    // Both blocks must be complete before the check below, which reads Views.
    Plain.Compact();
    WithHydrogens.Compact();
    for (TQuery& q : Queries) {
      const TTargets& targets = Of(q);
      for (std::size_t j = 0; j < targets.Structures.size(); ++j) {
        // Each search starts with an empty match list, so results of the previous pair do not pile
        // up; the timed loops do the same.
        q.Search->ClearMatchList();
        if (q.Search->Matches(targets.Structures[j]) != q.Plan.Matches(targets.Views[j])) {
          std::fprintf(stderr, "query_plan_bench: the plan answers otherwise on fragment %d, molecule %zu\n",
                       static_cast<int>(&q - Queries.data()) + 1, j + 1);
          // A disagreement ends the whole process with status 1 instead of reporting times for two
          // matchers that give different answers. The message counts fragments and molecules from
          // 1.
          std::exit(1);
        }
        // Counts the pairs actually compared, here and for the item rates: 40 fragments against
        // 2000 molecules give 80000.
        ++Pairs;
      }
    }
  }

  // Picks the target form a query is matched against. The check and all pair benchmarks go through
  // it, so they answer the same pairs.
  const TTargets& Of(const TQuery& q) const { return q.WithHydrogens ? WithHydrogens : Plain; }
};

// Built on the first call. The benchmarks call it before their timing loop, which keeps the
// import, the generation and the check out of the measured time. Returning a reference also keeps
// the views valid, since they point into the fixture's own blocks.
const TFixture& Fixture() {
  static const TFixture fixture;
  return fixture;
}

void BM_ScreenAndSearch(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state) {
    long long hits = 0;
    for (const TQuery& q : f.Queries) {
      const TTargets& targets = f.Of(q);
      for (std::size_t j = 0; j < targets.Structures.size(); ++j) {
        // A pair the screen rules out costs only this test but still counts as an item, because
        // the rate is based on f.Pairs. That keeps the screened and unscreened benchmarks
        // comparable.
        if (!MayMatch(q.Screen, targets.Screens[j])) continue;
        q.Search->ClearMatchList();
        hits += q.Search->Matches(targets.Structures[j]);
      }
    }
    // Using the sum keeps the compiler from dropping the searches as dead work.
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * f.Pairs);
}

void BM_Search(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state) {
    long long hits = 0;
    for (const TQuery& q : f.Queries) {
      for (const TStructure& target : f.Of(q).Structures) {
        q.Search->ClearMatchList();
        hits += q.Search->Matches(target);
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * f.Pairs);
}

void BM_Plan(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state) {
    long long hits = 0;
    for (const TQuery& q : f.Queries) {
      // No match list is cleared here, unlike in the search loops: the plan is called through a
      // const query and only its yes or no is added up.
      for (const TCompactTarget& target : f.Of(q).Views) hits += q.Plan.Matches(target);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * f.Pairs);
}

void BM_ScreenAndPlan(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state) {
    long long hits = 0;
    for (const TQuery& q : f.Queries) {
      const TTargets& targets = f.Of(q);
      for (std::size_t j = 0; j < targets.Views.size(); ++j) {
        // Screens and Views share the index j, so the screen tested belongs to the target that is
        // matched.
        if (MayMatch(q.Screen, targets.Screens[j])) hits += q.Plan.Matches(targets.Views[j]);
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * f.Pairs);
}

void BM_CompilePlans(benchmark::State& state) {
  const TFixture& f = Fixture();
  for (auto _ : state) {
    // Compiles from the queries prepared in the fixture, so the cost of PrepareQuery is not part
    // of the time. Items here are plans, not pairs.
    for (const TQuery& q : f.Queries) benchmark::DoNotOptimize(TQueryPlan::Compile(*q.Search));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(f.Queries.size()));
}

void BM_CompactTargets(benchmark::State& state) {
  const TFixture& f = Fixture();
  // Declared outside the loop because clear keeps the capacity: after the first iteration the
  // vector need not grow again, and the time is mostly the conversion itself.
  std::vector<TCompactAtom> block;
  for (auto _ : state) {
    block.clear();
    // Only the plain form is converted, so one iteration handles 2000 structures and the item rate
    // is structures per second.
    for (const TStructure& s : f.Plain.Structures) AppendCompactAtoms(s.Atoms, s.AtomCount, block);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(f.Plain.Structures.size()));
}

}  // namespace

// The four pair benchmarks report milliseconds for a full pass over all pairs; the two preparation
// benchmarks below use microseconds.
BENCHMARK(BM_ScreenAndSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenAndPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompilePlans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompactTargets)->Unit(benchmark::kMicrosecond);
