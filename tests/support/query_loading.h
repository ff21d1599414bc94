#pragma once
// Loading a structure into a query object and readying a target as the S-matrix run does, reading
// the match list, and a structure in words for failure messages.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

#include "search/substructure.h"
#include "structure/structure.h"

namespace kelsor::testing {

/// Copies the atom count and the whole atom block of S into Query and sets its search options;
/// nothing else of S is taken.
inline void LoadQuery(TSubStructure& query, const TStructure& s, std::uint8_t options = 0) {
  query.AtomCount = s.AtomCount;
  std::copy(std::begin(s.Atoms), std::end(s.Atoms), std::begin(query.Atoms));
  query.SearchOptions = options;
}

/// The number of matches in the query's match list.
inline int MatchListLength(const TSubStructure& query) { return static_cast<int>(query.MatchList.size()); }

/// The target as the S-matrix run hands it to the search: unless the identity check is on, its
/// hydrogens are computed (when the query has hydrogen counts) and folded into their neighbours.
inline TStructure ReadyTarget(const TSubStructure& query, const TStructure& source) {
  TStructure target = source;
  if ((query.SearchOptions & SearchExactDegree) == 0) {
    bool queryHasHydrogens = false;
    for (int i = 1; i <= query.AtomCount; ++i) queryHasHydrogens = queryHasHydrogens || query.Atom(i).HCount() > 0;
    if (queryHasHydrogens) target.ComputeHydrogens(255);
    target.FoldHydrogens(false);
  }
  return target;
}

/// Atom by atom: element, flags, label, then neighbour:bond pairs (for a failure message).
inline std::string Describe(const TStructure& s) {
  std::ostringstream text;
  for (int i = 1; i <= s.AtomCount; ++i) {
    const TAtom& a = s.Atom(i);
    text << "  " << i << ": element " << int{a.Element} << " flags " << int{a.AtomFlags} << " label "
         << int{a.AtomLabel} << " bonds";
    for (int k = 1; k <= a.NeighbourCount; ++k) text << ' ' << int{a.Neighbour(k)} << ':' << int{a.Bond(k)};
    text << '\n';
  }
  return text.str();
}

}  // namespace kelsor::testing
