// The rows of an S-matrix run alone: every fragment against a block of molecules already loaded,
// sixteen fragments to a pass, as the run computes them. One iteration computes every row.
//
//   ROWS_FRAGMENTS=FILE ROWS_MOLECULES=FILE [ROWS_OPTIONS=N] smatrix_rows_bench
//
// FILE: any structure file a batch run takes (a database, SD, ...); N the option word (default
// 64). Without the two files the bench says so and measures nothing. Items are pairs.
//
//   BM_Rows/1  one thread
//   BM_Rows/2  two threads

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/import.h"
#include "app/result_options.h"
#include "app/smatrix_engine.h"
#include "chem/element_table.h"
#include "platform/run_reporter.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace {

using namespace kelsor;

constexpr std::size_t PerPass = 16;  // the run's QueriesPerPass

struct TFixture {
  std::string Missing;
  std::vector<std::unique_ptr<TSubStructure>> Queries;
  std::vector<bool> WithHydrogens;
  TMolecularBlock Block;

  TFixture() {
    const char* fragmentsFile = std::getenv("ROWS_FRAGMENTS");
    const char* moleculesFile = std::getenv("ROWS_MOLECULES");
    if (fragmentsFile == nullptr || moleculesFile == nullptr) {
      Missing = "set ROWS_FRAGMENTS and ROWS_MOLECULES";
      return;
    }
    const char* optionsText = std::getenv("ROWS_OPTIONS");
    const auto options = static_cast<TResultOptions>(optionsText != nullptr ? std::atoi(optionsText) : 64);
    LoadElementTable();
    std::ostringstream silent;
    TBatchReporter reporter(silent, std::cerr);
    std::unique_ptr<TDataset> fragments;
    std::unique_ptr<TDataset> molecules;
    if (!ImportAll(fragmentsFile, fragments, reporter) || !fragments || !ImportAll(moleculesFile, molecules, reporter) ||
        !molecules) {
      Missing = "the structure files could not be imported";
      return;
    }
    for (std::int32_t k = 0; k < fragments->Count(); ++k) {
      TSubStructure& query = *Queries.emplace_back(std::make_unique<TSubStructure>());
      query.Assign(fragments->Read(k, PartStructure).Structure);
      query.SearchOptions = SearchOptionsOf(options);
      query.PrepareQuery();
      bool hydrogens = false;
      for (int i = 1; i <= query.AtomCount; ++i) hydrogens = hydrogens || query.Atom(i).HCount() != 0;
      WithHydrogens.push_back(hydrogens);
    }
    Block.Load(*molecules, options, 1, reporter);
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_Rows(benchmark::State& state) {
  TFixture& f = Fixture();
  if (!f.Missing.empty()) {
    state.SkipWithError(f.Missing.c_str());
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  std::vector<TRowBits> hits(PerPass);
  std::vector<TRowQuery> rows;
  std::ostringstream silent;
  TBatchReporter reporter(silent, std::cerr);
  for (auto _ : state) {
    for (std::size_t k = 0; k < f.Queries.size(); k += PerPass) {
      rows.clear();
      for (std::size_t i = k; i < std::min(f.Queries.size(), k + PerPass); ++i)
        rows.push_back({f.Queries[i].get(), f.Block.Form(f.WithHydrogens[i]), &hits[i - k]});
      bool goOn = true;
      benchmark::DoNotOptimize(ComputeRows(rows, f.Block.Count(), threads, reporter, goOn));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(f.Queries.size()) * f.Block.Count());
}

}  // namespace

BENCHMARK(BM_Rows)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
