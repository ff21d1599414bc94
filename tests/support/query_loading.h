#pragma once
// Loading a structure into a query object as the S-matrix run does, and reading its match list.

#include <algorithm>
#include <cstdint>
#include <iterator>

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

}  // namespace kelsor::testing
