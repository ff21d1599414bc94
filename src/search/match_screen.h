#pragma once
// Counts that rule out a match before the search: a query needs, for every kind of atom and
// bond, at least as many distinct target atoms and bonds that can take them.

#include <cstdint>

#include "structure/structure.h"

namespace kelsor {

class TSubStructure;

/// 24 counts of one byte (each at most 127), eight to a 64-bit word. For a target they count
/// what it has, for a query what a target needs: a match maps query atoms to distinct target
/// atoms and query bonds to distinct target bonds, so every count of a target the query occurs in
/// is at least the query's.
///
///   atoms by element: C, N, O, S, H, F, Cl, Br, P, other elements of even and of odd number;
///   atoms an "A" query atom can take (neither C nor H, below 100);
///   bonds: single (codes 1 and 6), double, triple, aromatic, double or triple, all bonds;
///   the sum of the hydrogen counts; atoms with at least 2, 3 and 4 neighbours.
///
/// A query atom "Q" needs only an atom (the atom counts compare first); "A" needs one of the "A"
/// atoms; a query bond of code 8 or 9 needs only a bond.
///
/// Besides the counts, three 64-bit sets of features: a query's features must all be among the
/// target's. Elements fall into eight classes (C, N, O, S, Cl, H, F/Br/I, every other element).
///   Features[0] and [1]: bonds by the classes of their two atoms and their kind (single for
///     codes 1 and 6, double, triple, aromatic); a query bond has the feature only when both
///     of its atoms are elements (neither "Q" nor "A") and its code is one of these five;
///   Features[2]: atoms by class with at least 1, 2, 3 and 4 neighbours, and with at least 1, 2
///     and 3 hydrogens (query atoms "Q" and "A" have none of these features).
/// An element query atom takes only atoms of its element, code 1 and 6 take each other, codes 2, 3
/// and 4 only themselves, and a target atom has at least the neighbours and hydrogens of its query
/// atom, so every feature of a query is one of each target it occurs in.
///
/// A structure whose connection table is not consistent gives a target that has everything and a
/// query that needs nothing.
struct TMatchScreen {
  std::uint64_t Counts[3] = {};
  std::uint64_t Features[3] = {};
};

/// What the target (Count atoms from Atoms, as the search sees them) has.
TMatchScreen TargetScreen(const TAtom* atoms, int count);
/// What a prepared query needs.
TMatchScreen QueryScreen(const TSubStructure& query);

/// False when the target cannot hold the query: some count of Need exceeds that of Have.
inline bool MayMatch(const TMatchScreen& need, const TMatchScreen& have) {
  constexpr std::uint64_t High = 0x8080808080808080ULL;
  // Per byte (Have | 128) - Need keeps bit 7 exactly when Have >= Need; no byte borrows from the next.
  const std::uint64_t a = ((have.Counts[0] | High) - need.Counts[0]) & High;
  const std::uint64_t b = ((have.Counts[1] | High) - need.Counts[1]) & High;
  const std::uint64_t c = ((have.Counts[2] | High) - need.Counts[2]) & High;
  const std::uint64_t missing = (need.Features[0] & ~have.Features[0]) | (need.Features[1] & ~have.Features[1]) |
                                (need.Features[2] & ~have.Features[2]);
  return (a & b & c) == High && missing == 0;
}

}  // namespace kelsor
