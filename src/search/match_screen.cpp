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

/// The element class of the features: C, N, O, S, Cl, H, F/Br/I, others.
int ElementClass(std::uint8_t element) {
  switch (element) {
    case 6: return 0;
    case 7: return 1;
    case 8: return 2;
    case 16: return 3;
    case 17: return 4;
    case 1: return 5;
    case 9:
    case 35:
    case 53: return 6;
    default: return 7;
  }
}

/// The kind of a bond code for the features: 0 single (codes 1 and 6), 1 double, 2 triple,
/// 3 aromatic, -1 any other code.
int BondKind(std::uint8_t code) {
  switch (code) {
    case BondSingle:
    case BondStereoDown: return 0;
    case BondDouble: return 1;
    case BondTriple: return 2;
    case BondAromatic: return 3;
    default: return -1;
  }
}

/// Bit number (0..127) of a bond feature: the unordered pair of classes (36 of them) times the four
/// kinds; the pairs of the most common classes come first, the rarest pairs share bits with them.
int BondFeature(int classA, int classB, int kind) {
  if (classA > classB) std::swap(classA, classB);
  const int pair = classA * 8 - classA * (classA - 1) / 2 + (classB - classA);
  return (pair * 4 + kind) % 128;
}

/// Adds the features of atom I (1-based) of a consistent structure; a query atom "Q" or "A" has
/// none, nor has a bond to one.
void AddFeatures(const TAtom* atoms, int i, bool query, std::uint64_t features[3]) {
  const TAtom& a = atoms[i - 1];
  if (query && (a.Element == QueryAtomQ || a.Element == QueryAtomA)) return;
  const int cls = ElementClass(a.Element);
  for (int d = 1; d <= std::min<int>(a.NeighbourCount, 4); ++d) features[2] |= std::uint64_t{1} << (cls * 4 + d - 1);
  for (int h = 1; h <= std::min(a.HCount(), 3); ++h) features[2] |= std::uint64_t{1} << (32 + cls * 3 + h - 1);
  for (int k = 1; k <= a.NeighbourCount; ++k) {
    const int other = a.Neighbour(k);
    if (other <= i) continue;  // each bond once, from its lower atom
    const std::uint8_t otherElement = atoms[other - 1].Element;
    if (query && (otherElement == QueryAtomQ || otherElement == QueryAtomA)) continue;
    const int kind = BondKind(a.Bond(k));
    if (kind < 0) continue;
    const int bit = BondFeature(cls, ElementClass(otherElement), kind);
    features[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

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
  for (int i = 1; i <= count; ++i) AddFeatures(atoms, i, query, screen.Features);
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
    for (std::uint64_t& word : everything.Features) word = ~std::uint64_t{0};
    return everything;
  }
  return Screen(atoms, count, false);
}

TMatchScreen QueryScreen(const TSubStructure& query) {
  if (!Consistent(query.Atoms, query.AtomCount)) return TMatchScreen();
  return Screen(query.Atoms, query.AtomCount, true);
}

}  // namespace kelsor
