#pragma once
// Which target atom a query atom may take, as far as elements go, and which target bond a query
// bond may take. The search tests exactly these two rules, and the match screen derives its counts
// and features from them, so that the screen never rules out a pair the search would accept.
//
// A target may hold query codes too ("Q", "A", bond codes 8, 9 and 10): a substructure compared
// with itself, or a molecular file with such atoms and bonds. Equal codes always take each other.

#include <cstdint>

#include "chem/element_table.h"
#include "structure/structure.h"

namespace kelsor {

/// Query bond codes: 9 takes 0, 1, 2 and 4; 10 takes 2 and 3 (and each its own code).
inline constexpr TBondCode BondQueryNotTriple = 9;
inline constexpr TBondCode BondQueryDoubleOrTriple = 10;

/// True when a query atom of element Query may take a target atom of element Target: the same
/// element; any atom for "Q"; for "A" any atom below 100 but carbon and hydrogen.
constexpr bool QueryElementTakes(std::uint8_t query, std::uint8_t target) {
  if (query == target) return true;
  if (query == QueryAtomQ) return true;
  if (query == QueryAtomA) return target != 6 && target != 1 && target < 100;
  return false;
}

/// True when a query bond of code Query may take a target bond of code Target: the same code;
/// single and stereo-down single take each other; 8 takes every code; 9 every code below 5 but
/// triple; 10 double and triple.
constexpr bool QueryBondTakes(TBondCode query, TBondCode target) {
  if (query == target) return true;
  switch (query) {
    case BondSingle: return target == BondStereoDown;
    case BondStereoDown: return target == BondSingle;
    case BondAny: return true;
    case BondQueryNotTriple: return target < 5 && target != BondTriple;
    case BondQueryDoubleOrTriple: return target == BondDouble || target == BondTriple;
    default: return false;
  }
}

}  // namespace kelsor
