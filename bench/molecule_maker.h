/*
 * Grows each molecule atom by atom under a valence budget. Make starts from a carbon six-ring or a
 * single atom, hangs every further atom on an earlier one with valence to spare, may close one
 * more ring, and finally scatters coordinates. Since all choices come from one generator, adding,
 * dropping or reordering a single draw changes every later molecule of the same seed.
 */
#pragma once
// The random small molecules of the benchmarks: 4 to 10 heavy atoms (C, N, O, S, Cl), connected,
// often a Kekule benzene ring and sometimes a further ring; the same seed gives the same molecules.

#include <cstdint>
#include <random>

#include "support/structure_builder.h"
#include "structure/structure.h"

namespace kelsor::bench {

using kelsor::testing::AddBond;

struct TElementKind {
  std::uint8_t Element;
  int MaxDegree;
  int Weight;
};
// The weights add up to 100, matching the 1 to 100 roll in PickElement; keep that sum when
// changing a row.
constexpr TElementKind Kinds[] = {{6, 4, 70}, {7, 3, 12}, {8, 2, 12}, {16, 2, 3}, {17, 1, 3}};

class TMoleculeMaker {
 public:
  explicit TMoleculeMaker(unsigned seed) : random_(seed) {}

  void Make(TStructure& s) {
    s = TStructure();
    const int atoms = Between(4, MaxAtoms);
    int first = 1;
    if (Chance(40) && atoms >= 6) {
      for (int i = 1; i <= 6; ++i) AddAtom(s, 6);
      // Odd i gives the double bonds 1-2, 3-4 and 5-6, and i = 6 closes the ring back to atom 1.
      // Each carbon then has a bond order sum of 3, so one valence is left for a substituent.
      for (int i = 1; i <= 6; ++i) AddBond(s, i, i % 6 + 1, i % 2 ? BondDouble : BondSingle);
      first = 7;
    } else {
      AddAtom(s, PickElement());
      first = 2;
    }
    for (int i = first; i <= atoms; ++i) {
      const std::uint8_t element = PickElement();
      const int partner = FreeAtom(s, i - 1);
      // Without a partner the molecule keeps the atoms it has, even if more were drawn; adding the
      // atom anyway would leave it unconnected.
      if (partner == 0) break;
      AddAtom(s, element);
      const bool carbonPair = element == 6 && s.Atom(partner).Element == 6;
      // Spare is read before the bond exists, so the partner needs at least 2 free. The 15 percent
      // draw happens only for carbon pairs.
      AddBond(s, partner, s.AtomCount, carbonPair && Chance(15) && Spare(s, partner) > 1 ? BondDouble : BondSingle);
    }
    if (Chance(25)) CloseRing(s);
    for (int i = 1; i <= s.AtomCount; ++i) {
      s.Atom(i).X = static_cast<std::int16_t>(Between(0, 63));
      s.Atom(i).Y = static_cast<std::int16_t>(Between(0, 63));
    }
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  std::uint8_t PickElement() {
    int roll = Between(1, 100);
    for (const TElementKind& kind : Kinds) {
      // A roll of 85 fails 70 and becomes 15, fails 12 and becomes 3, then passes the next 12:
      // element 8.
      if (roll <= kind.Weight) return kind.Element;
      roll -= kind.Weight;
    }
    return 6;
  }
  static int MaxDegree(std::uint8_t element) {
    for (const TElementKind& kind : Kinds)
      if (kind.Element == element) return kind.MaxDegree;
    return 4;
  }
  static int Spare(const TStructure& s, int atom) {
    return MaxDegree(s.Atom(atom).Element) - s.BondOrderSum(atom);
  }
  // Tries 20 random atoms among 1..last; 0 means none of them had valence left, not that none
  // exists.
  int FreeAtom(const TStructure& s, int last) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int atom = Between(1, last);
      if (Spare(s, atom) > 0) return atom;
    }
    return 0;
  }
  static void AddAtom(TStructure& s, std::uint8_t element) {
    TAtom& atom = s.Atom(++s.AtomCount);
    atom = TAtom{};
    atom.Element = element;
  }
  void CloseRing(TStructure& s) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int a = Between(1, s.AtomCount);
      const int b = Between(1, s.AtomCount);
      // The atoms must differ, be unbonded to each other and each have a free valence. After 20
      // failed draws the structure stays as it was.
      if (a == b || s.FindNeighbour(a, b) != 0 || Spare(s, a) < 1 || Spare(s, b) < 1) continue;
      AddBond(s, a, b, BondSingle);
      return;
    }
  }

  std::mt19937 random_;
};

}  // namespace kelsor::bench
