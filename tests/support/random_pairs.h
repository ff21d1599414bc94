#pragma once
// Seeded random query/target pairs for comparing the search with the reference matcher:
// targets of 1..10 atoms with chains, rings and several fragments; queries cut from the
// target (so that hits are common) or made up freely, with query atoms Q and A, query bonds
// 8, 9 and 10, explicit hydrogens, property bits, labels and stereo marks.
// TAnyCodePairs draws both structures of a pair from every code a reader or a database can store.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "chem/element_table.h"
#include "support/query_loading.h"
#include "search/substructure.h"
#include "structure/structure.h"

namespace kelsor::testing {

class TRandomPairs {
 public:
  explicit TRandomPairs(std::uint32_t seed) : Rng(seed) {}

  /// Fills Target and the loaded, prepared Query; the options are chosen at random too.
  void Next(TStructure& target, TSubStructure& query) {
    target = TStructure();
    const bool ringRich = Chance(0.35);
    if (ringRich) {
      MakeRingRich(target);
    } else {
      MakeRandom(target, Between(1, MaxAtoms));
    }
    std::uint8_t options = 0;
    if (Chance(0.25)) options |= SearchAllMatches;
    if (Chance(0.15)) options |= SearchExactDegree;
    if (Chance(0.2)) options |= SearchPropertyBits;
    if (Chance(0.25)) options |= SearchStereo;
    if (Chance(0.2)) options |= SearchAtomLabel;
    if (Chance(0.1)) options |= SearchComponents;  // must be corrected by the preparation

    TStructure q;
    if (Chance(0.7)) {
      CutFrom(target, q, ringRich);
    } else {
      MakeRandom(q, Between(1, std::min<int>(target.AtomCount + 1, MaxAtoms)));
    }
    query.ClearMatchList();
    LoadQuery(query, q, options);
    query.PrepareQuery();
  }

  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(Rng); }

 private:
  int RandomElement() {
    static constexpr int Elements[] = {6, 6, 6, 6, 6, 7, 8, 8, 16, 17, 9, 35, 1, 15, 5};
    return Elements[Between(0, static_cast<int>(std::size(Elements)) - 1)];
  }

  int RandomBond() {
    static constexpr int Codes[] = {1, 1, 1, 1, 2, 2, 3, 4, 4, 6, 0};
    return Codes[Between(0, static_cast<int>(std::size(Codes)) - 1)];
  }

  static bool Bonded(const TStructure& s, int a, int b) { return s.FindNeighbour(a, b) != 0; }

  static void Bond(TStructure& s, int a, int b, int code) {
    TAtom& x = s.Atom(a);
    TAtom& y = s.Atom(b);
    if (a == b || x.NeighbourCount >= MaxNeighbours || y.NeighbourCount >= MaxNeighbours ||
        Bonded(s, a, b))
      return;
    x.Neighbours[x.NeighbourCount] = static_cast<std::uint8_t>(b);
    x.Bonds[x.NeighbourCount++] = static_cast<std::uint8_t>(code);
    y.Neighbours[y.NeighbourCount] = static_cast<std::uint8_t>(a);
    y.Bonds[y.NeighbourCount++] = static_cast<std::uint8_t>(code);
  }

  void RandomAtomFlags(TAtom& a) {
    a.AtomFlags = static_cast<std::uint8_t>(Between(0, 3));
    if (Chance(0.2)) a.AtomFlags |= static_cast<std::uint8_t>(Between(1, 7) << 4);
    if (Chance(0.3)) a.AtomFlags |= StereoFlag;
    a.AtomLabel = Chance(0.2) ? static_cast<std::uint8_t>(Between(1, 3)) : 0;
  }

  void MakeRandom(TStructure& s, int n) {
    s = TStructure();
    s.AtomCount = static_cast<std::uint8_t>(n);
    for (int i = 1; i <= n; ++i) {
      s.Atom(i).Element = static_cast<std::uint8_t>(RandomElement());
      RandomAtomFlags(s.Atom(i));
    }
    // A forest that is mostly one tree, then a few ring-closing bonds.
    for (int i = 2; i <= n; ++i) {
      if (Chance(0.85)) Bond(s, i, Between(1, i - 1), RandomBond());
    }
    const int extra = Between(0, 3);
    for (int e = 0; e < extra && n >= 3; ++e) Bond(s, Between(1, n), Between(1, n), RandomBond());
    // Denser graphs now and then: fused rings and branched centres.
    if (Chance(0.1)) {
      for (int e = 0; e < 6; ++e) Bond(s, Between(1, n), Between(1, n), RandomBond());
    }
  }

  /// Two or three small rings joined at one atom or one bond, with pendant atoms: atoms that
  /// lie in several rings are where ring closures are hardest to get right.
  void MakeRingRich(TStructure& s) {
    s = TStructure();
    const int n = Between(6, MaxAtoms);
    s.AtomCount = static_cast<std::uint8_t>(n);
    // Mostly carbon, so that a heteroatom is often the only one of its kind.
    for (int i = 1; i <= n; ++i) {
      s.Atom(i).Element = static_cast<std::uint8_t>(Chance(0.7) ? 6 : RandomElement());
      RandomAtomFlags(s.Atom(i));
    }
    // A rare element where the rings meet makes it the start atom of queries cut around it.
    if (Chance(0.5)) s.Atom(1).Element = 16;
    int next = 2;
    const int rings = Between(2, 3);
    SpiroRings.clear();
    for (int r = 0; r < rings && next <= n; ++r) {
      const int size = Between(3, 4);
      // Each ring starts at atom 1 (spiro) or at a random atom already placed.
      int first = r < 2 || Chance(0.5) ? 1 : Between(1, next - 1);
      std::vector<int> members;
      int prev = first;
      for (int j = 1; j < size && next <= n; ++j) {
        Bond(s, prev, next, RandomBond());
        members.push_back(next);
        prev = next++;
      }
      Bond(s, prev, first, RandomBond());
      if (first == 1 && members.size() >= 2) {
        // Now and then the only heteroatom next to the centre lies in its first ring.
        if (SpiroRings.empty() && Chance(0.5)) s.Atom(members.front()).Element = Chance(0.5) ? 8 : 7;
        SpiroRings.push_back(members);
      }
    }
    while (next <= n) {
      Bond(s, next, Between(1, next - 1), RandomBond());
      ++next;
    }
  }

  /// Reorders the first M entries of Order into atoms grown outward from Order[0] along
  /// bonds, so that the cut is connected where the target allows and keeps whole rings.
  void GrowConnected(const TStructure& target, int* order, int m) {
    bool taken[MaxAtoms + 1] = {};
    int count = 1;
    taken[order[0]] = true;
    for (int tries = 0; count < m && tries < 200; ++tries) {
      const TAtom& a = target.Atom(order[Between(0, count - 1)]);
      if (a.NeighbourCount == 0) continue;
      const int nb = a.Neighbour(Between(1, a.NeighbourCount));
      if (taken[nb]) continue;
      taken[nb] = true;
      for (int i = count; i < target.AtomCount; ++i) {
        if (order[i] == nb) {
          std::swap(order[i], order[count]);
          break;
        }
      }
      ++count;
    }
  }

  /// A query made of some target atoms with some of their bonds, mutated and reordered.
  void CutFrom(const TStructure& target, TStructure& q, bool fromFirstAtom) {
    const int n = target.AtomCount;
    int order[MaxAtoms];
    for (int i = 0; i < n; ++i) order[i] = i + 1;
    std::shuffle(order, order + n, Rng);
    int m = Between(1, n);
    bool generic[MaxAtoms + 1] = {};   // target atoms whose query atoms become Q
    bool anyBonds[MaxAtoms + 1] = {};  // target atoms whose query bonds become any bonds
    if (fromFirstAtom && SpiroRings.size() >= 2 && Chance(0.5)) {
      // The spiro atom, the atoms of one of its rings as Q atoms, and one atom of another of
      // its rings: the search may try the wrong ring first and must retry it cleanly.
      const int use = Between(1, static_cast<int>(SpiroRings.size()) - 1);
      const std::vector<int>& ring = SpiroRings[use];
      const std::vector<int>& other = SpiroRings[Chance(0.5) ? 0 : Between(0, use - 1)];
      m = 0;
      order[m++] = 1;
      for (int a : ring) order[m++] = a;
      const int pendant = Chance(0.5) ? other.front() : other.back();
      order[m++] = pendant;
      anyBonds[pendant] = true;
      std::shuffle(order + 1, order + m, Rng);  // the slot order of the spiro atom varies
      int rest = m;
      for (int a = 2; a <= n; ++a) {
        if (std::find(order, order + m, a) == order + m) order[rest++] = a;
      }
      for (int a : ring) {
        generic[a] = Chance(0.8);
        anyBonds[a] = true;
      }
    } else if (fromFirstAtom) {
      // Grow from the atom where the rings meet.
      std::swap(order[0], *std::find(order, order + n, 1));
      GrowConnected(target, order, m);
    } else if (Chance(0.5)) {
      GrowConnected(target, order, m);
    }
    int newNumber[MaxAtoms + 1] = {};
    for (int i = 0; i < m; ++i) newNumber[order[i]] = i + 1;

    q = TStructure();
    q.AtomCount = static_cast<std::uint8_t>(m);
    // Skeleton queries of mostly Q atoms fit many places of the target: hard ring closures.
    const bool skeleton = Chance(0.3);
    const double anyAtom = skeleton ? 0.5 : 0.06;
    const double anyBond = skeleton ? 0.5 : 0.05;
    const double dropBond = Chance(0.5) ? 0.0 : 0.15;
    for (int i = 1; i <= m; ++i) {
      const TAtom& src = target.Atom(order[i - 1]);
      TAtom& a = q.Atom(i);
      a.Element = src.Element;
      a.AtomFlags = src.AtomFlags;
      a.AtomLabel = src.AtomLabel;
      if (skeleton || Chance(0.3)) a.SetHCount(Between(0, a.HCount()));
      if (Chance(0.05)) a.SetHCount(a.HCount() + 1);
      if (Chance(0.1)) a.AtomFlags ^= StereoFlag;
      const double r = std::uniform_real_distribution<double>(0, 1)(Rng);
      if (generic[order[i - 1]]) {
        a.Element = 120;
        a.SetHCount(0);
      } else if (r < anyAtom) {
        a.Element = 120;
      } else if (r < anyAtom + 0.06) {
        a.Element = 121;
      } else if (r < anyAtom + 0.1) {
        a.Element = static_cast<std::uint8_t>(RandomElement());
      }
    }
    for (int i = 1; i <= m; ++i) {
      const TAtom& src = target.Atom(order[i - 1]);
      for (int k = 1; k <= src.NeighbourCount; ++k) {
        const int other = newNumber[src.Neighbour(k)];
        if (other <= i || Chance(dropBond)) continue;
        int code = src.Bond(k);
        const double r = std::uniform_real_distribution<double>(0, 1)(Rng);
        if (anyBonds[order[i - 1]] || anyBonds[src.Neighbour(k)]) {
          code = 8;
        } else if (r < anyBond) {
          code = 8;
        } else if (r < anyBond + 0.05) {
          code = 9;
        } else if (r < anyBond + 0.09) {
          code = 10;
        } else if (r < anyBond + 0.13) {
          code = RandomBond();
        }
        Bond(q, i, other, code);
      }
    }
    // Now and then an explicit terminal hydrogen, which the preparation folds.
    if (q.AtomCount < MaxAtoms && Chance(0.1)) {
      const int h = ++q.AtomCount;
      q.Atom(h) = TAtom{};
      q.Atom(h).Element = 1;
      Bond(q, h, Between(1, h - 1), 1);
    }
  }

  std::mt19937 Rng;
  std::vector<std::vector<int>> SpiroRings;  ///< rings through atom 1 of a ring-rich target
};

/// Pairs of structures made of every code a reader or a database can store: elements 0..255
/// ("Q" and "A" often), bond codes 0..15, charges, mass differences, hydrogen counts 0..15,
/// labels, property bits and stereo marks, 1..10 atoms, always a consistent connection table.
/// Either structure may serve as query or as target: the second is mostly made from the first
/// (a part of it, or it with atoms added, with a few codes changed), so that matches are common
/// both ways round.
class TAnyCodePairs {
 public:
  explicit TAnyCodePairs(std::uint32_t seed) : Rng(seed) {}

  void Next(TStructure& first, TStructure& second) {
    ChoosePalettes();
    MakeRandom(first, Between(1, MaxAtoms));
    const double r = Uniform();
    if (r < 0.4) {
      CutFrom(first, second);
    } else if (r < 0.7) {
      GrowFrom(first, second);
    } else {
      MakeRandom(second, Between(1, MaxAtoms));
    }
  }

  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }

 private:
  double Uniform() { return std::uniform_real_distribution<double>(0, 1)(Rng); }
  bool Chance(double p) { return Uniform() < p; }

  /// A few elements and bond codes per pair, so that the two structures share them.
  void ChoosePalettes() {
    static constexpr int Common[] = {6, 6, 7, 8, 1, 16, 17, QueryAtomQ, QueryAtomA, QueryAtomA, 0};
    for (int& e : Elements) {
      e = Chance(0.7) ? Common[Between(0, static_cast<int>(std::size(Common)) - 1)] : Between(0, 255);
    }
    static constexpr int Usual[] = {1, 1, 2, 3, 4, 6, 8, 9, 10, 10};
    for (int& b : BondCodes) b = Chance(0.75) ? Usual[Between(0, static_cast<int>(std::size(Usual)) - 1)] : Between(0, 15);
  }

  int AnyElement() { return Chance(0.9) ? Elements[Between(0, 3)] : Between(0, 255); }
  int AnyBond() { return Chance(0.9) ? BondCodes[Between(0, 2)] : Between(0, 15); }

  void RandomAtom(TAtom& a) {
    a = TAtom{};
    a.Element = static_cast<std::uint8_t>(AnyElement());
    a.Charge = static_cast<std::int8_t>(Chance(0.2) ? Between(-8, 8) : 0);
    a.MassDiff = static_cast<std::int8_t>(Chance(0.1) ? Between(-3, 3) : 0);
    a.AtomFlags = static_cast<std::uint8_t>(Chance(0.6) ? Between(0, 3) : Between(0, 15));
    if (Chance(0.3)) a.AtomFlags |= static_cast<std::uint8_t>(Between(1, 7) << 4);
    if (Chance(0.3)) a.AtomFlags |= StereoFlag;
    a.AtomLabel = static_cast<std::uint8_t>(Chance(0.3) ? (Chance(0.8) ? Between(1, 3) : Between(0, 255)) : 0);
  }

  static void Bond(TStructure& s, int a, int b, int code) {
    TAtom& x = s.Atom(a);
    TAtom& y = s.Atom(b);
    if (a == b || x.NeighbourCount >= MaxNeighbours || y.NeighbourCount >= MaxNeighbours || s.FindNeighbour(a, b) != 0)
      return;
    x.Neighbours[x.NeighbourCount] = static_cast<std::uint8_t>(b);
    x.Bonds[x.NeighbourCount++] = static_cast<std::uint8_t>(code);
    y.Neighbours[y.NeighbourCount] = static_cast<std::uint8_t>(a);
    y.Bonds[y.NeighbourCount++] = static_cast<std::uint8_t>(code);
  }

  /// Bonds among atoms From..AtomCount and to the atoms before them: mostly a tree, a few rings.
  void AddBonds(TStructure& s, int from) {
    const int n = s.AtomCount;
    for (int i = std::max(from, 2); i <= n; ++i) {
      if (Chance(0.85)) Bond(s, i, Between(1, i - 1), AnyBond());
    }
    const int extra = Chance(0.15) ? 6 : Between(0, 2);
    for (int e = 0; e < extra && n >= 3 && from <= n; ++e) Bond(s, Between(from, n), Between(1, n), AnyBond());
  }

  void MakeRandom(TStructure& s, int n) {
    s = TStructure();
    s.AtomCount = static_cast<std::uint8_t>(n);
    for (int i = 1; i <= n; ++i) RandomAtom(s.Atom(i));
    AddBonds(s, 1);
  }

  /// Now and then a code of atom A, or of its bonds, changed to any other.
  void Mutate(TStructure& s, int a) {
    TAtom& atom = s.Atom(a);
    if (Chance(0.1)) atom.Element = static_cast<std::uint8_t>(Chance(0.6) ? (Chance(0.5) ? QueryAtomQ : QueryAtomA) : AnyElement());
    if (Chance(0.15)) atom.SetHCount(Chance(0.7) ? Between(0, atom.HCount()) : Between(0, 15));
    if (Chance(0.05)) atom.AtomFlags ^= StereoFlag;
    if (Chance(0.05)) atom.AtomFlags = static_cast<std::uint8_t>((atom.AtomFlags & ~PropertyBitsMask) | (Between(0, 7) << 4));
    if (Chance(0.05)) atom.AtomLabel = static_cast<std::uint8_t>(Between(0, 3));
    for (int k = 1; k <= atom.NeighbourCount; ++k) {
      if (!Chance(0.08)) continue;
      const int code = Chance(0.6) ? (Chance(0.5) ? BondAny : Between(9, 10)) : AnyBond();
      TAtom& other = s.Atom(atom.Neighbour(k));
      atom.Bond(k) = static_cast<std::uint8_t>(code);
      for (int j = 1; j <= other.NeighbourCount; ++j) {
        if (other.Neighbour(j) == a) other.Bond(j) = static_cast<std::uint8_t>(code);
      }
    }
  }

  /// Some atoms of Source with the bonds among them (a few dropped), renumbered, a few codes changed.
  void CutFrom(const TStructure& source, TStructure& s) {
    const int n = source.AtomCount;
    int order[MaxAtoms];
    for (int i = 0; i < n; ++i) order[i] = i + 1;
    std::shuffle(order, order + n, Rng);
    const int m = Between(1, n);
    int newNumber[MaxAtoms + 1] = {};
    for (int i = 0; i < m; ++i) newNumber[order[i]] = i + 1;
    s = TStructure();
    s.AtomCount = static_cast<std::uint8_t>(m);
    const double dropBond = Chance(0.5) ? 0.0 : 0.15;
    for (int i = 1; i <= m; ++i) {
      s.Atom(i) = source.Atom(order[i - 1]);
      s.Atom(i).NeighbourCount = 0;
    }
    for (int i = 1; i <= m; ++i) {
      const TAtom& src = source.Atom(order[i - 1]);
      for (int k = 1; k <= src.NeighbourCount; ++k) {
        const int other = newNumber[src.Neighbour(k)];
        if (other > i && !Chance(dropBond)) Bond(s, i, other, src.Bond(k));
      }
    }
    for (int i = 1; i <= m; ++i) Mutate(s, i);
  }

  /// Source with atoms added and bonded to it, a few codes changed.
  void GrowFrom(const TStructure& source, TStructure& s) {
    s = source;
    const int n = Between(source.AtomCount, MaxAtoms);
    for (int i = source.AtomCount + 1; i <= n; ++i) RandomAtom(s.Atom(i));
    const int from = s.AtomCount + 1;
    s.AtomCount = static_cast<std::uint8_t>(n);
    AddBonds(s, from);
    for (int i = 1; i <= n; ++i) {
      if (Chance(0.3)) Mutate(s, i);
    }
  }

  std::mt19937 Rng;
  int Elements[4] = {};
  int BondCodes[3] = {};
};

}  // namespace kelsor::testing
