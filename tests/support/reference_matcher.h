#pragma once
// A deliberately simple reference for the substructure search: tries every injective map of
// query atoms onto target atoms (query atom 1 first, pruning only maps that already break a
// rule), with the compatibility rules written out again independently of the search.

#include <cstdint>
#include <set>
#include <vector>

#include "search/substructure.h"
#include "structure/structure.h"

namespace kelsor::testing {

class TReferenceMatcher {
 public:
  TReferenceMatcher(const TSubStructure& query, const TAtom* target, int targetCount)
      : Query(query), Target(target), TargetCount(targetCount), Options(query.SearchOptions) {}

  /// Every complete match, as the set of target atoms used (bit t-1 for target atom t).
  std::set<std::uint16_t> DistinctMatches() {
    Sets.clear();
    StopAtFirst = false;
    Search(1);
    return Sets;
  }

  bool AnyMatch() {
    Sets.clear();
    StopAtFirst = true;
    return Search(1);
  }

  /// True when Map (target atom per query atom, 1-based) is a complete match.
  bool IsMatch(const std::uint8_t* map) {
    for (int q = 1; q <= Query.AtomCount; ++q) Image[q] = map[q - 1];
    for (int q = 1; q <= Query.AtomCount; ++q) {
      const int t = Image[q];
      if (t < 1 || t > TargetCount || !AtomOk(q, t)) return false;
      for (int p = 1; p < q; ++p) {
        if (Image[p] == t) return false;
      }
      if (!BondsOk(q)) return false;
    }
    return StereoOk();
  }

 private:
  const TAtom& Q(int q) const { return Query.Atoms[q - 1]; }
  const TAtom& T(int t) const { return Target[t - 1]; }

  bool ElementOk(int qe, int te) const {
    if (qe == te) return true;  // "Q" and "A" in a target too
    if (qe == 120) return true;
    if (qe == 121) return te != 1 && te != 6 && te < 100;
    return qe == te;
  }

  bool BondOk(int qb, int tb) const {
    if (qb == 8) return true;
    if (qb == 9) return tb == 0 || tb == 1 || tb == 2 || tb == 4 || tb == 9;
    if (qb == 10) return tb == 2 || tb == 3 || tb == 10;
    if (qb == 1 || qb == 6) return tb == 1 || tb == 6;
    return qb == tb;
  }

  bool AtomOk(int q, int t) const {
    const TAtom& a = Q(q);
    const TAtom& b = T(t);
    if (!ElementOk(a.Element, b.Element)) return false;
    const int pa = (a.AtomFlags >> 4) & 7, pb = (b.AtomFlags >> 4) & 7;
    if ((Options & SearchPropertyBits) && pa != 0 && pb != 0 && pa != pb) return false;
    if ((Options & SearchAtomLabel) && a.AtomLabel != 0 && b.AtomLabel != 0 &&
        a.AtomLabel != b.AtomLabel)
      return false;
    if (Options & SearchExactDegree) {
      if (a.NeighbourCount != b.NeighbourCount) return false;
    } else if (b.NeighbourCount < a.NeighbourCount) {
      return false;
    }
    return (b.AtomFlags & 15) >= (a.AtomFlags & 15);
  }

  static int SlotOf(const TAtom& a, int other) {
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      if (a.Neighbour(k) == other) return k;
    }
    return 0;
  }

  /// Every bond from q to an atom already mapped has its image.
  bool BondsOk(int q) const {
    const TAtom& a = Q(q);
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      const int p = a.Neighbour(k);
      if (p >= q) continue;
      const int slot = SlotOf(T(Image[q]), Image[p]);
      if (slot == 0 || !BondOk(a.Bond(k), T(Image[q]).Bond(slot))) return false;
    }
    return true;
  }

  bool StereoOk() const {
    if ((Options & SearchStereo) == 0) return true;
    for (int q = 1; q <= Query.AtomCount; ++q) {
      const TAtom& a = Q(q);
      const TAtom& b = T(Image[q]);
      if ((a.AtomFlags & 0x80) == 0 || (b.AtomFlags & 0x80) == 0) continue;
      const int d = a.NeighbourCount;
      if (d < 3) continue;
      int p[12];
      int odd = 0;
      for (int i = 1; i <= d; ++i) {
        p[i] = SlotOf(b, Image[a.Neighbour(i)]);
        odd ^= p[i] & 1;
      }
      const int s = d == 4 ? 2 : 1;
      const int x = p[s], y = p[s + 1], z = p[s + 2];
      // x, y, z in rotated ascending order
      const bool cyclic = (x < y && y < z) || (y < z && z < x) || (z < x && x < y);
      bool agrees;
      if (d == 4) {
        agrees = cyclic == ((p[1] & 1) == 1);
      } else if (d == 3 && b.NeighbourCount == 4) {
        agrees = cyclic == (odd == 1);
      } else {
        agrees = cyclic;
      }
      if (!agrees) return false;
    }
    return true;
  }

  bool Search(int q) {
    if (q > Query.AtomCount) {
      if (!StereoOk()) return false;
      std::uint16_t set = 0;
      for (int i = 1; i <= Query.AtomCount; ++i) set |= static_cast<std::uint16_t>(1u << (Image[i] - 1));
      Sets.insert(set);
      return true;
    }
    bool found = false;
    for (int t = 1; t <= TargetCount; ++t) {
      bool used = false;
      for (int p = 1; p < q; ++p) used = used || Image[p] == t;
      if (used || !AtomOk(q, t)) continue;
      Image[q] = t;
      if (!BondsOk(q)) continue;
      if (Search(q + 1)) {
        found = true;
        if (StopAtFirst) return true;
      }
    }
    return found;
  }

  const TSubStructure& Query;
  const TAtom* Target;
  const int TargetCount;
  const std::uint8_t Options;
  int Image[MaxAtoms + 1] = {};
  bool StopAtFirst = false;
  std::set<std::uint16_t> Sets;
};

/// The target atom sets of the matches in the query's match list, one bit per atom.
inline std::set<std::uint16_t> CollectedSets(const TSubStructure& query) {
  std::set<std::uint16_t> sets;
  for (const TMatch& match : query.MatchList) {
    std::uint16_t set = 0;
    for (int q = 0; q < query.AtomCount; ++q) set |= static_cast<std::uint16_t>(1u << (match.Atoms[q] - 1));
    sets.insert(set);
  }
  return sets;
}

}  // namespace kelsor::testing
