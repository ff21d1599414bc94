#include "search/match_screen.h"

#include <algorithm>

#include "chem/element_table.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

enum TScreenCount : int {
  CountCarbon, CountNitrogen, CountOxygen, CountSulfur, CountHydrogen, CountFluorine, CountChlorine, CountBromine,
  CountPhosphorus, CountOtherEven, CountOtherOdd, CountAnyAtom,
  CountSingle, CountDouble, CountTriple, CountAromatic, CountDoubleOrTriple, CountBonds,
  CountHydrogenSum, CountDegree2, CountDegree3, CountDegree4,
  CountKinds
};

int ElementCount(std::uint8_t element) {
  switch (element) {
    case 6: return CountCarbon;
    case 7: return CountNitrogen;
    case 8: return CountOxygen;
    case 16: return CountSulfur;
    case 1: return CountHydrogen;
    case 9: return CountFluorine;
    case 17: return CountChlorine;
    case 35: return CountBromine;
    case 15: return CountPhosphorus;
    default: return element % 2 == 0 ? CountOtherEven : CountOtherOdd;
  }
}

bool IsAnyAtomTarget(std::uint8_t element) { return element != 6 && element != 1 && element < 100; }

/// Counts of a consistent structure; Query says whether the counts are what it needs.
TMatchScreen Screen(const TAtom* atoms, int count, bool query) {
  int c[CountKinds] = {};
  for (int i = 1; i <= count; ++i) {
    const TAtom& a = atoms[i - 1];
    if (!query || (a.Element != QueryAtomQ && a.Element != QueryAtomA)) ++c[ElementCount(a.Element)];
    if (query ? a.Element == QueryAtomA || (a.Element != QueryAtomQ && IsAnyAtomTarget(a.Element))
              : IsAnyAtomTarget(a.Element))
      ++c[CountAnyAtom];
    c[CountHydrogenSum] += a.HCount();
    c[CountDegree2] += a.NeighbourCount >= 2;
    c[CountDegree3] += a.NeighbourCount >= 3;
    c[CountDegree4] += a.NeighbourCount >= 4;
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      if (a.Neighbour(k) <= i) continue;  // each bond once, from its lower atom
      ++c[CountBonds];
      switch (a.Bond(k)) {
        case BondSingle:
        case BondStereoDown: ++c[CountSingle]; break;
        case BondDouble: ++c[CountDouble]; ++c[CountDoubleOrTriple]; break;
        case BondTriple: ++c[CountTriple]; ++c[CountDoubleOrTriple]; break;
        case BondAromatic: ++c[CountAromatic]; break;
        case BondQueryDoubleOrTriple: if (query) ++c[CountDoubleOrTriple]; break;
        default: break;
      }
    }
  }
  TMatchScreen screen;
  for (int kind = 0; kind < CountKinds; ++kind)
    screen.Counts[kind / 8] |= static_cast<std::uint64_t>(std::min(c[kind], 127)) << (8 * (kind % 8));
  return screen;
}

bool Consistent(const TAtom* atoms, int count) {
  if (count < 0 || count > MaxAtoms) return false;
  TStructure s;
  s.AtomCount = static_cast<std::uint8_t>(count);
  std::copy_n(atoms, count, s.Atoms);
  return s.IsValid();
}

}  // namespace

TMatchScreen TargetScreen(const TAtom* atoms, int count) {
  if (!Consistent(atoms, count)) {
    TMatchScreen everything;
    for (std::uint64_t& word : everything.Counts) word = 0x7F7F7F7F7F7F7F7FULL;
    return everything;
  }
  return Screen(atoms, count, false);
}

TMatchScreen QueryScreen(const TSubStructure& query) {
  if (!Consistent(query.Atoms, query.AtomCount)) return TMatchScreen();
  return Screen(query.Atoms, query.AtomCount, true);
}

}  // namespace kelsor
