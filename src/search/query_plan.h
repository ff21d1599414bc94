#pragma once
// A prepared query compiled once for the S-matrix run: its atoms in a fixed search order, the
// atom test of each as lookup tables that give, per target atom, the query atoms that may take it,
// and the bond test of each bond as a mask of target codes. A search over a compact target then
// works on bit masks of target atoms: candidates, feasibility, extend, backtrack.
//
// The plan answers exactly as TSubStructure::Matches on the same target. Where its own search does
// not apply (a query whose connection table breaks a rule or whose components are not marked, a
// target marked irregular) it runs today's search on the expanded target itself.

#include <bit>
#include <cstdint>
#include <memory>

#include "search/substructure.h"
#include "structure/compact_target.h"

namespace kelsor {

/// Per target atom (0-based) and query bond code: the target atoms bonded to it by a bond that the
/// query bond code takes (bit t for atom t + 1).
using TBondedAtoms = std::uint16_t[16];

class TQueryPlan {
 public:
  /// Compiles a query after PrepareQuery (its SearchOptions set).
  static TQueryPlan Compile(const TSubStructure& prepared);

  /// True when the prepared query occurs in Target: the answer of TSubStructure::Matches (no
  /// match list is collected). Const and safe to call from many threads at once. Throws
  /// std::invalid_argument for a target the compact form does not hold (not Target.Exact()): search
  /// its original atoms with the query instead.
  bool Matches(const TCompactTarget& target) const;

  /// True when the plan's own search answers for every regular target; false when every answer
  /// comes from today's search on the expanded target.
  bool Compiled() const { return OwnSearch; }

  int AtomCount() const { return Count; }

 private:
  friend class TPlanGroup;

  /// One bond from the atom at a position of the search order back to an earlier one.
  struct TBackBond {
    std::uint8_t Position;  ///< the earlier position
    std::uint8_t Code;      ///< the query bond's code
    std::uint16_t Takes;    ///< bit c set when the query bond takes target code c
  };

  /// One position of the search order.
  struct TStep {
    std::uint8_t Atom;       ///< query atom (0-based)
    std::uint8_t BackCount;  ///< bonds to earlier positions
    TBackBond Back[MaxNeighbours];
  };

  bool ReferenceMatches(const TCompactTarget& target) const;
  /// Candidates[p]: the target atoms the query atom at position p of the order may take (bit t - 1
  /// for target atom t); false when a query atom has none, or the query atoms have fewer than
  /// Count target atoms among them.
  bool FindCandidates(const TCompactTarget& target, std::uint16_t* candidates) const;
  /// Whether the query atoms can take distinct target atoms among their candidates with every
  /// bond kept: the candidates of each position in turn, extend by one, backtrack when none is left.
  /// The bonds are read from the target.
  bool Search(const TCompactTarget& target, const std::uint16_t* candidates) const;
  /// The same search with the bonds read through Bonds: Bonds.Read(back bond, image) gives the
  /// target atoms bonded to target atom Image (0-based) by a bond that the back bond's query code
  /// takes.
  template <class TBonds>
  bool SearchWith(const TCompactTarget& target, const std::uint16_t* candidates, TBonds& bonds) const;
  /// SearchWith's loop; Connected: every position after the first has a bond back.
  template <bool Connected, class TBonds>
  bool Walk(const TCompactTarget& target, const std::uint16_t* candidates, TBonds& bonds) const;
  /// Feasibility of a back bond: the target atoms bonded to Image by a bond of a code in Takes
  /// (bit c for code c).
  static std::uint16_t Feasible(const TCompactAtom& image, unsigned takes);
  /// Images: the target atom (0-based) of each position of the order.
  bool StereoAgrees(const TCompactTarget& target, const std::uint8_t* images) const;

  std::shared_ptr<const TSubStructure> Reference;  ///< the prepared query, for the fall-back
  bool OwnSearch = false;
  bool TestsStereo = false;  ///< SearchStereo and a query stereo centre with three neighbours or more
  bool Connected = false;    ///< every position after the first has a bond back to an earlier one
  int Count = 0;
  TStep Order[MaxAtoms] = {};
  // The first bond back and the count of bonds back of each position, as in Order, read without
  // the position's whole step.
  TBackBond FirstBack[MaxAtoms] = {};
  std::uint8_t BackCounts[MaxAtoms] = {};
  // Per target code: bit p set when the query atom at position p of the order may take a target
  // atom with that code.
  std::uint16_t ElementTakes[256] = {};
  std::uint16_t FlagsTakes[256] = {};  ///< hydrogens and property bits, by the target's AtomFlags
  std::uint16_t DegreeTakes[16] = {};
  std::uint16_t LabelTakes[256] = {};
};

template <class TBonds>
bool TQueryPlan::SearchWith(const TCompactTarget& target, const std::uint16_t* candidates, TBonds& bonds) const {
  return Connected ? Walk<true>(target, candidates, bonds) : Walk<false>(target, candidates, bonds);
}

template <bool Connected, class TBonds>
bool TQueryPlan::Walk(const TCompactTarget& target, const std::uint16_t* candidates, TBonds& bonds) const {
  // The state lives in locals (registers where they fit); the stereo test reads the images.
  std::uint8_t image[MaxAtoms];       // target atom (0-based) per position, set before it is read
  std::uint16_t remaining[MaxAtoms];  // candidates per position not yet tried
  std::uint16_t usedBefore[MaxAtoms]; // target atoms taken by the positions before each one
  unsigned used = 0;                  // target atoms taken
  int position = 0;
  unsigned current = candidates[0];  // remaining[position], kept in a register; the first has no bonds back
  const int last = Count - 1;
  for (;;) {
    if (current == 0) {
      // Backtrack: the position is exhausted; the one before gives back its image.
      if (--position < 0) return false;
      used = usedBefore[position];
      current = remaining[position];
      continue;
    }
    const int t = std::countr_zero(current);
    current &= current - 1;
    // Extend.
    image[position] = static_cast<std::uint8_t>(t);
    if (position == last) {
      if (!TestsStereo || StereoAgrees(target, image)) return true;
      continue;
    }
    usedBefore[position] = static_cast<std::uint16_t>(used);
    used |= 1u << t;
    remaining[position] = static_cast<std::uint16_t>(current);
    ++position;
    // Candidates of the next position: what its query atom may take, unused, and feasible (bonded
    // to the image of every earlier position it is bonded to, by a bond the query bond takes). In a
    // connected plan every position after the first has a first bond back.
    current = candidates[position] & ~used;
    int b = 0;
    if constexpr (Connected) {
      const TBackBond& first = FirstBack[position];
      current &= bonds.Read(first, image[first.Position]);
      b = 1;
    }
    if (b < BackCounts[position]) {
      const TStep& step = Order[position];
      for (; b < step.BackCount; ++b) current &= bonds.Read(step.Back[b], image[step.Back[b].Position]);
    }
  }
}

}  // namespace kelsor
