/*
 * Turns the match data a search left in its query into one vector of target atoms per match.
 */
#include "search/match_mapping.h"

namespace kelsor {

std::vector<TAtomMapping> MatchMappings(const TSubStructure& query) {
  std::vector<TAtomMapping> mappings;
  const int n = query.AtomCount;
  if (n == 0) return mappings;
  if ((query.SearchOptions & SearchAllMatches) != 0 && !query.MatchList.empty()) {
    for (const TMatch& match : query.MatchList) mappings.emplace_back(match.Atoms, match.Atoms + n);
    return mappings;
  }
  // A query atom without a pair stays 0, which is no atom number because targets count from 1.
  TAtomMapping mapping(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < query.MatchSize && k < MaxAtoms; ++k) {
    const TMatchPair& pair = query.MatchPairs[k];
    // Query numbers are 1-based, so query atom 3 fills element 2; others outside 1..n are skipped.
    if (pair.Query >= 1 && pair.Query <= n) mapping[pair.Query - 1] = pair.Target;
  }
  mappings.push_back(std::move(mapping));
  return mappings;
}

}  // namespace kelsor
