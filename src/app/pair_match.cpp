/*
 * Searches one substructure in one molecule and hands back the prepared query, the target and the
 * atom mappings.
 */
#include "app/pair_match.h"

#include "app/smatrix.h"
#include "search/substructure.h"

namespace kelsor {

TPairMatch MatchPair(const TStructure& substructure, const TStructure& molecule, TResultOptions options) {
  TPairMatch pair;
  TSubStructure query;
  query.Assign(substructure);
  query.SearchOptions = SearchOptionsOf(options);
  query.PrepareQuery();
  bool queryHasHydrogens = false;
  for (int i = 1; i <= query.AtomCount; ++i)
    if (query.Atom(i).HCount() != 0) queryHasHydrogens = true;
  pair.Target.Assign(molecule);
  pair.Occurs = SearchPair(query, pair.Target, queryHasHydrogens, options);
  if (pair.Occurs) pair.Mappings = MatchMappings(query);
  // Cleared only after MatchMappings has taken the matches from the query.
  query.ClearMatchList();
  // Copied after PrepareQuery, which renumbers atoms, so the mappings' numbers fit.
  pair.Query.Assign(query);
  return pair;
}

}  // namespace kelsor
