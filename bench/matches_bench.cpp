// Speed of one S-matrix cell: Matches of small prepared fragments against molecules of 8 to 10
// atoms, timed separately for pairs that match and pairs that do not (nanoseconds per call),
// and the whole cell as the run does it (copy, hydrogens, fold, match).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "support/query_loading.h"
#include "app/smatrix.h"
#include "support/structure_builder.h"
#include "search/substructure.h"

namespace {

using namespace kelsor;
using kelsor::testing::AddBond;
using kelsor::testing::LoadQuery;
using kelsor::testing::MakeStructure;

/// Appends a Kekule six-ring of carbons (first atom First) to S; the perception makes it aromatic.
void AddBenzeneRing(TStructure& s, int first) {
  for (int i = 0; i < 6; ++i) s.Atom(++s.AtomCount).Element = 6;
  for (int i = 0; i < 6; ++i) AddBond(s, first + i, first + (i + 1) % 6, i % 2 == 0 ? 2 : 1);
}

TStructure WithRing(std::initializer_list<int> extraElements, std::initializer_list<kelsor::testing::TBondSpec> bonds,
                    int ringNitrogen = 0) {
  TStructure s;
  AddBenzeneRing(s, 1);
  if (ringNitrogen != 0) s.Atom(ringNitrogen).Element = 7;
  for (int e : extraElements) s.Atom(++s.AtomCount).Element = static_cast<std::uint8_t>(e);
  for (const auto& b : bonds) AddBond(s, b.From, b.To, b.Code);
  return s;
}

/// Molecules as the import leaves them: aromatic rings recoded.
std::vector<TStructure> Molecules() {
  std::vector<TStructure> m = {
      WithRing({6, 6}, {{1, 7, 1}, {7, 8, 1}}),                                  // ethylbenzene
      WithRing({6, 8, 6}, {{1, 7, 1}, {7, 8, 2}, {7, 9, 1}}),                    // acetophenone
      WithRing({6, 8, 8, 17}, {{1, 7, 1}, {7, 8, 2}, {7, 9, 1}, {4, 10, 1}}),    // 4-chlorobenzoic acid
      WithRing({6, 8, 7}, {{3, 7, 1}, {7, 8, 2}, {7, 9, 1}}, 1),                 // nicotinamide
      WithRing({16, 6, 6}, {{1, 7, 1}, {7, 8, 1}, {4, 9, 1}}),                   // 4-methylthioanisole
      MakeStructure({6, 6, 8, 8, 6, 6, 6, 6},                                    // isobutyl acetate
                    {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {6, 8, 1}}),
      MakeStructure({6, 6, 8, 7, 6, 6, 6, 6},                                    // N,N-diethylacetamide
                    {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}, {4, 7, 1}, {7, 8, 1}}),
      MakeStructure({6, 6, 6, 6, 6, 6, 8, 6},                                    // 4-methylcyclohexanol
                    {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 1}, {4, 8, 1}}),
      MakeStructure({6, 6, 6, 7, 6, 6, 6, 6, 6, 8},                              // an amino ketone
                    {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1},
                     {8, 9, 1}, {9, 10, 2}, {4, 8, 1}}),
  };
  for (TStructure& s : m) {
    TSubStructure work;
    work.AtomCount = s.AtomCount;
    std::copy(std::begin(s.Atoms), std::end(s.Atoms), std::begin(work.Atoms));
    if (!work.HasAromaticBond()) {
      TQuietMessagePump quiet;
      work.PerceiveAromaticRings(quiet);
    }
    std::copy(std::begin(work.Atoms), std::end(work.Atoms), std::begin(s.Atoms));
  }
  return m;
}

TStructure WithH(TStructure s, int atom, int h) {
  s.Atom(atom).SetHCount(h);
  return s;
}

std::vector<TStructure> Fragments() {
  TStructure benzene;
  AddBenzeneRing(benzene, 1);
  for (int i = 1; i <= 6; ++i) {
    for (int k = 1; k <= benzene.Atom(i).NeighbourCount; ++k) benzene.Atom(i).Bond(k) = BondAromatic;
  }
  return {
      MakeStructure({6, 8}, {{1, 2, 2}}),                                  // carbonyl
      MakeStructure({8, 6, 8}, {{1, 2, 2}, {2, 3, 1}}),                    // carboxyl
      MakeStructure({6, 6, 8, 8, 6}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}}),  // ester
      MakeStructure({7, 6, 8}, {{1, 2, 1}, {2, 3, 2}}),                    // amide
      benzene,
      MakeStructure({17, 6, 6}, {{1, 2, 1}, {2, 3, 4}}),                   // aryl chloride
      WithH(MakeStructure({6, 8}, {{1, 2, 1}}), 2, 1),                     // hydroxyl
      WithH(MakeStructure({6, 6}, {{1, 2, 1}}), 1, 3),                     // ethyl end
      MakeStructure({6, 7, 6}, {{1, 2, 4}, {2, 3, 4}}),                    // ring nitrogen
      MakeStructure({6, 16, 6}, {{1, 2, 1}, {2, 3, 1}}),                   // thioether
      MakeStructure({8, 7}, {}),                                           // O and N apart
      MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}),  // four-ring
      MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}),     // butyl chain
      MakeStructure({120, 6, 8}, {{1, 2, 1}, {2, 3, 2}}),                  // any atom on a carbonyl
  };
}

struct TPair {
  const TSubStructure* Query;
  const TStructure* Target;
};

struct TFixture {
  std::vector<std::unique_ptr<TSubStructure>> Queries;
  std::vector<TStructure> RawMolecules;
  std::vector<TStructure> Targets;  ///< hydrogens completed and folded, as the run prepares them
  std::vector<TPair> Hits, Misses;

  TFixture() {
    RawMolecules = Molecules();
    for (const TStructure& f : Fragments()) {
      auto q = std::make_unique<TSubStructure>();
      LoadQuery(*q, f);
      q->PrepareQuery();
      Queries.push_back(std::move(q));
    }
    for (TStructure m : RawMolecules) {
      m.ComputeHydrogens(255);
      m.FoldHydrogens(false);
      Targets.push_back(m);
    }
    for (auto& q : Queries) {
      for (const TStructure& t : Targets) {
        (q->Matches(t) ? Hits : Misses).push_back({q.get(), &t});
      }
    }
  }
};

const TFixture& Fixture() {
  static const TFixture fixture;
  return fixture;
}

void RunPairs(benchmark::State& state, const std::vector<TPair>& pairs) {
  std::size_t i = 0;
  for (auto _ : state) {
    const TPair& p = pairs[i];
    benchmark::DoNotOptimize(const_cast<TSubStructure*>(p.Query)->Matches(*p.Target));
    if (++i == pairs.size()) i = 0;
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.SetItemsProcessed(state.iterations());
}

void BM_MatchesHit(benchmark::State& state) { RunPairs(state, Fixture().Hits); }
void BM_MatchesMiss(benchmark::State& state) { RunPairs(state, Fixture().Misses); }

/// One cell as the S-matrix run computes it: copy the molecule, complete and fold its
/// hydrogens when the query asks for hydrogens, then match.
void BM_SMatrixCell(benchmark::State& state) {
  const TFixture& f = Fixture();
  std::vector<bool> queryHasH;
  for (const auto& q : f.Queries) {
    bool h = false;
    for (int i = 1; i <= q->AtomCount; ++i) h = h || q->Atom(i).HCount() > 0;
    queryHasH.push_back(h);
  }
  TStructure work;
  std::size_t qi = 0, mi = 0;
  for (auto _ : state) {
    const TStructure& m = f.RawMolecules[mi];
    std::copy(std::begin(m.Atoms), std::end(m.Atoms), std::begin(work.Atoms));
    work.AtomCount = m.AtomCount;
    benchmark::DoNotOptimize(SearchPair(*f.Queries[qi], work, queryHasH[qi], 0));
    if (++mi == f.RawMolecules.size()) {
      mi = 0;
      if (++qi == f.Queries.size()) qi = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

/// Searches that collect every match of a query with interchangeable atoms, where each distinct
/// target atom set occurs in many assignments: ten lone atoms of an unknown element against
/// themselves (10! assignments, one atom set; the options every bit of the byte sets, as a batch
/// S-matrix parameter above 32767 gives), and a carbon with nine carbon neighbours against itself
/// (9! assignments, one atom set). One iteration is one pair.
void RunAllMatches(benchmark::State& state, TSubStructure& query, const TStructure& target) {
  for (auto _ : state) {
    query.ClearMatchList();
    benchmark::DoNotOptimize(query.Matches(target));
  }
  query.ClearMatchList();
  state.SetItemsProcessed(state.iterations());
}

void BM_AllMatchesLoneAtoms(benchmark::State& state) {
  TStructure atoms;
  atoms.AtomCount = MaxAtoms;
  TSubStructure query;
  LoadQuery(query, atoms, 0x7F);
  query.PrepareQuery();
  RunAllMatches(state, query, atoms);
}

void BM_AllMatchesNineLeafStar(benchmark::State& state) {
  TStructure star;
  star.AtomCount = 1;
  star.Atom(1).Element = 6;
  for (int i = 2; i <= 10; ++i) {
    star.Atom(++star.AtomCount).Element = 6;
    AddBond(star, 1, i, BondSingle);
  }
  TSubStructure query;
  LoadQuery(query, star, SearchAllMatches);
  query.PrepareQuery();
  TStructure target = star;
  target.ComputeHydrogens(255);
  target.FoldHydrogens(false);
  RunAllMatches(state, query, target);
}

BENCHMARK(BM_MatchesHit);
BENCHMARK(BM_MatchesMiss);
BENCHMARK(BM_SMatrixCell);
BENCHMARK(BM_AllMatchesLoneAtoms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllMatchesNineLeafStar)->Unit(benchmark::kMicrosecond);

}  // namespace
