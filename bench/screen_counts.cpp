// How many pairs the match screen lets through to the search, and how many of those match.
//
//   screen_counts FRAGMENTS MOLECULES [OPTIONS]
//
// imports both structure files as a batch run does (SD, Molfile or keyword files, or databases),
// prepares every fragment as the S-matrix run prepares a query (OPTIONS: the search options, bits
// 8..15 of the option word; default 0) and readies every molecule as the run readies a target,
// then prints the number of pairs, those the screen's counts alone let through, those the whole
// screen lets through, and the matches. Every pair is searched, so a match the screen would have
// ruled out is counted too (it must be 0).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/import.h"
#include "chem/element_table.h"
#include "platform/run_reporter.h"
#include "search/match_screen.h"
#include "search/substructure.h"
#include "structure/dataset.h"

namespace {

using namespace kelsor;

std::unique_ptr<TDataset> Import(const char* fileName) {
  std::ostringstream silent;
  TBatchReporter reporter(silent, std::cerr);
  std::unique_ptr<TDataset> set;
  if (!ImportAll(fileName, set, reporter) || !set) {
    std::fprintf(stderr, "screen_counts: %s could not be imported\n", fileName);
    std::exit(1);
  }
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screen_counts FRAGMENTS MOLECULES [OPTIONS]\n");
    return 2;
  }
  LoadElementTable();
  const auto options = static_cast<std::uint8_t>(argc > 3 ? std::strtol(argv[3], nullptr, 0) : 0);
  const std::unique_ptr<TDataset> fragments = Import(argv[1]);
  const std::unique_ptr<TDataset> molecules = Import(argv[2]);

  // Targets in both forms the run keeps: without and with the hydrogens the valence rules give.
  std::vector<TStructure> plain;
  std::vector<TStructure> withHydrogens;
  for (std::int32_t j = 0; j < molecules->Count(); ++j) {
    TStructure target;
    target.Assign(molecules->Read(j, PartStructure).Structure);
    TStructure computed = target;
    if ((options & SearchExactDegree) == 0) {
      computed.ComputeHydrogens(255);
      computed.FoldHydrogens(false);
      target.FoldHydrogens(false);
    }
    plain.push_back(target);
    withHydrogens.push_back(computed);
  }

  long long pairs = 0, passCounts = 0, passScreen = 0, matches = 0, missed = 0;
  TSubStructure query;
  for (std::int32_t k = 0; k < fragments->Count(); ++k) {
    query.ClearMatchList();
    query.Assign(fragments->Read(k, PartStructure).Structure);
    query.SearchOptions = options;
    query.PrepareQuery();
    bool hasHydrogens = false;
    for (int i = 1; i <= query.AtomCount; ++i) hasHydrogens = hasHydrogens || query.Atom(i).HCount() > 0;
    const std::vector<TStructure>& targets = hasHydrogens ? withHydrogens : plain;
    const TMatchScreen need = QueryScreen(query);
    TMatchScreen countsOnly = need;
    for (std::uint64_t& word : countsOnly.Features) word = 0;
    for (const TStructure& target : targets) {
      const TMatchScreen have = TargetScreen(target.Atoms, target.AtomCount);
      ++pairs;
      passCounts += MayMatch(countsOnly, have);
      const bool passes = MayMatch(need, have);
      passScreen += passes;
      query.ClearMatchList();
      const bool found = query.Matches(target);
      matches += found;
      missed += found && !passes;
    }
  }
  std::printf("pairs %lld\ncounts let through %lld\nscreen lets through %lld\nmatches %lld\n"
              "matches the screen rules out %lld\n",
              pairs, passCounts, passScreen, matches, missed);
  return missed == 0 ? 0 : 1;
}
