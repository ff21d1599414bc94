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

/// The stereo test at a centre of D neighbours (three or more): TargetSlots[i] (i = 1..D) is the target
/// slot that holds the image of the centre's query neighbour i; TargetDegree is the target centre's
/// neighbour count. True when the arrangement agrees: TargetSlots[S..S+2] (S = 2 for four neighbours,
/// else 1) in rotated ascending order, compared with the lowest bit of TargetSlots[1] for four
/// neighbours, and with the parity of all the slots for three neighbours on a four-neighbour target.
constexpr bool StereoArrangementAgrees(const int* targetSlots, int d, int targetDegree) {
  const int s = d == 4 ? 2 : 1;
  const int a = targetSlots[s], b = targetSlots[s + 1], c = targetSlots[s + 2];
  const bool cyclic = a < b ? (c > b || c < a) : (c > b && c < a);
  if (d == 4) return cyclic == ((targetSlots[1] & 1) != 0);
  if (d == 3 && targetDegree == 4) {
    int odd = 0;
    for (int i = 1; i <= d; ++i) odd ^= targetSlots[i] & 1;
    return cyclic == (odd != 0);
  }
  return cyclic;
}

}  // namespace kelsor
