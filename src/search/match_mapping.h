#pragma once
// The atom mappings of a match, read from a query after its search: which target atom each query
// atom was paired with, for drawing the match.

#include <cstdint>
#include <vector>

#include "search/substructure.h"

namespace kelsor {

/// One match: element q - 1 is the target atom (1-based) paired with query atom q.
using TAtomMapping = std::vector<std::uint8_t>;

/// The mappings found by the last Matches of Query that answered true: every distinct match
/// collected with SearchAllMatches, else the one match the search stopped at. Empty when the
/// query has no atoms.
std::vector<TAtomMapping> MatchMappings(const TSubStructure& query);

}  // namespace kelsor
