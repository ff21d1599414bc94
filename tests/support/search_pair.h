#pragma once
// One cell of the S-matrix computed alone, the way the S-matrix run computes each cell: the
// reference the run's row search and the benchmarks compare with.

#include "app/result_options.h"
#include "search/substructure.h"
#include "structure/structure.h"

namespace kelsor::testing {

/// Readies the copied molecular structure Target as the options ask (unless the identity check
/// is on: hydrogen counts computed when the query carries any, then explicit hydrogens folded)
/// and answers whether the prepared Query occurs in it. The query's match list (filled only with
/// SearchAllMatches) holds the matches of this pair alone: nothing reads it across pairs, and
/// kept for a whole run it would grow with every pair and make each new match search a longer list.
inline bool SearchPair(TSubStructure& query, TStructure& target, bool queryHasHydrogens, TResultOptions options) {
  if (!(options & OptIdentity)) {
    if (queryHasHydrogens) target.ComputeHydrogens(255);
    target.FoldHydrogens(false);
  }
  query.ClearMatchList();
  return query.Matches(target.Atoms, target.AtomCount);
}

}  // namespace kelsor::testing
