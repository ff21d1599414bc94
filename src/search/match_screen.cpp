#include "search/match_screen.h"

#include <algorithm>
#include <bit>

#include "search/match_rules.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

enum TScreenCount : int {
  // Atoms, each count a set of target elements.
  CountCarbon, CountNitrogen, CountOxygen, CountSulfur, CountHydrogen, CountFluorine, CountChlorine, CountBromine,
  CountPhosphorus, CountOtherEven, CountOtherOdd, CountAnyAtom,
  // Bonds, each count a set of target bond codes.
  CountSingle, CountDouble, CountTriple, CountAromatic, CountDoubleOrTriple, CountNotTriple, CountBonds,
  // Compared atom by atom whatever the elements.
  CountHydrogenSum, CountDegree2, CountDegree3, CountDegree4,
  CountKinds
};
static_assert(CountKinds <= 24, "three words of eight one-byte counts");

constexpr int Codes = 256;  // elements and bond codes are single bytes

/// The element counts a target atom of Element belongs to.
std::uint32_t TargetElementCounts(std::uint8_t element) {
  struct TNamed {
    std::uint8_t Element;
    TScreenCount Count;
  };
  static constexpr TNamed Named[] = {{6, CountCarbon},   {7, CountNitrogen}, {8, CountOxygen},
                                     {16, CountSulfur},  {1, CountHydrogen}, {9, CountFluorine},
                                     {17, CountChlorine}, {35, CountBromine}, {15, CountPhosphorus}};
  std::uint32_t counts = 0;
  bool named = false;
  for (const TNamed& n : Named) {
    if (QueryElementTakes(n.Element, element)) {
      counts |= 1u << n.Count;
      named = true;
    }
  }
  if (!named) counts |= 1u << (element % 2 == 0 ? CountOtherEven : CountOtherOdd);
  if (QueryElementTakes(QueryAtomA, element)) counts |= 1u << CountAnyAtom;
  return counts;
}

/// The bond counts a target bond of Code belongs to: those of the bonds that query codes 1, 2, 3,
/// 4, 10, 9 and 8 take.
std::uint32_t TargetBondCounts(TBondCode code) {
  struct TNamed {
    TBondCode Query;
    TScreenCount Count;
  };
  static constexpr TNamed Named[] = {{BondSingle, CountSingle},     {BondDouble, CountDouble},
                                     {BondTriple, CountTriple},     {BondAromatic, CountAromatic},
                                     {BondQueryDoubleOrTriple, CountDoubleOrTriple},
                                     {BondQueryNotTriple, CountNotTriple}, {BondAny, CountBonds}};
  std::uint32_t counts = 0;
  for (const TNamed& n : Named) {
    if (QueryBondTakes(n.Query, code)) counts |= 1u << n.Count;
  }
  return counts;
}

/// The element class of the features: C, N, O, S, Cl, H, F/Br/I, others.
std::int8_t ElementClass(std::uint8_t element) {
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
std::int8_t BondKind(TBondCode code) {
  switch (code) {
    case BondSingle:
    case BondStereoDown: return 0;
    case BondDouble: return 1;
    case BondTriple: return 2;
    case BondAromatic: return 3;
    default: return -1;
  }
}

/// What an atom or bond code stands for in the screen, as a target and as a query. A query code
/// counts where every target code it takes counts, and has a feature class only when every target
/// code it takes has that same class: the search maps it onto one of those.
struct TCodeTable {
  std::uint32_t TargetCounts[Codes];
  std::uint32_t QueryCounts[Codes];
  std::int8_t TargetClass[Codes];
  std::int8_t QueryClass[Codes];  ///< -1 when the codes it takes differ in class, or have none

  template <class TTakes, class TCounts, class TClass>
  TCodeTable(TTakes takes, TCounts counts, TClass classOf) {
    for (int t = 0; t < Codes; ++t) {
      TargetCounts[t] = counts(static_cast<std::uint8_t>(t));
      TargetClass[t] = classOf(static_cast<std::uint8_t>(t));
    }
    for (int q = 0; q < Codes; ++q) {
      std::uint32_t common = ~0u;
      int cls = -2;  // no code taken yet
      for (int t = 0; t < Codes; ++t) {
        if (!takes(static_cast<std::uint8_t>(q), static_cast<std::uint8_t>(t))) continue;
        common &= TargetCounts[t];
        cls = (cls == -2 || cls == TargetClass[t]) ? TargetClass[t] : -1;
      }
      QueryCounts[q] = common;
      QueryClass[q] = static_cast<std::int8_t>(cls < 0 ? -1 : cls);
    }
  }
};

const TCodeTable& AtomTable() {
  static const TCodeTable table(QueryElementTakes, TargetElementCounts, ElementClass);
  return table;
}

const TCodeTable& BondTable() {
  static const TCodeTable table(QueryBondTakes, TargetBondCounts, BondKind);
  return table;
}

void AddCounts(std::uint32_t counts, int c[CountKinds]) {
  for (; counts != 0; counts &= counts - 1) ++c[std::countr_zero(counts)];
}

/// Bit number (0..127) of a bond feature: the unordered pair of classes (36 of them) times the four
/// kinds; the pairs of the most common classes come first, the rarest pairs share bits with them.
int BondFeature(int classA, int classB, int kind) {
  if (classA > classB) std::swap(classA, classB);
  const int pair = classA * 8 - classA * (classA - 1) / 2 + (classB - classA);
  return (pair * 4 + kind) % 128;
}

/// Screen of a consistent structure, as a target or, with Query, as what a query needs.
TMatchScreen Screen(const TAtom* atoms, int count, bool query) {
  const TCodeTable& atomTable = AtomTable();
  const TCodeTable& bondTable = BondTable();
  const std::uint32_t* atomCounts = query ? atomTable.QueryCounts : atomTable.TargetCounts;
  const std::uint32_t* bondCounts = query ? bondTable.QueryCounts : bondTable.TargetCounts;
  const std::int8_t* atomClass = query ? atomTable.QueryClass : atomTable.TargetClass;
  const std::int8_t* bondKind = query ? bondTable.QueryClass : bondTable.TargetClass;

  TMatchScreen screen;
  std::uint64_t* features = screen.Features;
  int c[CountKinds] = {};
  for (int i = 1; i <= count; ++i) {
    const TAtom& a = atoms[i - 1];
    AddCounts(atomCounts[a.Element], c);
    c[CountHydrogenSum] += a.HCount();
    c[CountDegree2] += a.NeighbourCount >= 2;
    c[CountDegree3] += a.NeighbourCount >= 3;
    c[CountDegree4] += a.NeighbourCount >= 4;
    const int cls = atomClass[a.Element];
    if (cls >= 0) {
      for (int d = 1; d <= std::min<int>(a.NeighbourCount, 4); ++d) features[2] |= std::uint64_t{1} << (cls * 4 + d - 1);
      for (int h = 1; h <= std::min(a.HCount(), 3); ++h) features[2] |= std::uint64_t{1} << (32 + cls * 3 + h - 1);
    }
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      const int other = a.Neighbour(k);
      if (other <= i) continue;  // each bond once, from its lower atom
      AddCounts(bondCounts[a.Bond(k)], c);
      const int otherClass = atomClass[atoms[other - 1].Element];
      const int kind = bondKind[a.Bond(k)];
      if (cls < 0 || otherClass < 0 || kind < 0) continue;
      const int bit = BondFeature(cls, otherClass, kind);
      features[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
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

TMatchScreen Everything() {
  TMatchScreen everything;
  for (std::uint64_t& word : everything.Counts) word = 0x7F7F7F7F7F7F7F7FULL;
  for (std::uint64_t& word : everything.Features) word = ~std::uint64_t{0};
  return everything;
}

/// Where the hydrogen counts lie in a screen: one byte of the counts, and the upper half of the
/// atom features (the lower half holds the neighbour features).
constexpr int HydrogenSumWord = CountHydrogenSum / 8;
constexpr int HydrogenSumShift = 8 * (CountHydrogenSum % 8);
constexpr std::uint64_t HydrogenFeatures = 0xFFFFFFFF00000000ULL;

TTargetScreenBuilder::TPackedCounts Pack(std::uint32_t counts) {
  TTargetScreenBuilder::TPackedCounts packed{};
  for (; counts != 0; counts &= counts - 1) {
    const int kind = std::countr_zero(counts);
    packed.Words[kind / 8] += std::uint64_t{1} << (8 * (kind % 8));
  }
  return packed;
}

}  // namespace

TMatchScreen TargetScreen(const TAtom* atoms, int count) {
  if (!Consistent(atoms, count)) return Everything();
  return Screen(atoms, count, false);
}

TTargetScreenBuilder::TTables TTargetScreenBuilder::MakeTables() {
  TTables t{};
  static_assert(CountAnyAtom < 16 && CountSingle >= 8, "atoms count in the first two words, bonds in the last two");
  for (int code = 0; code < Codes; ++code) {
    t.Atoms[code] = Pack(AtomTable().TargetCounts[code]);
    t.Classes[code] = static_cast<std::uint8_t>(AtomTable().TargetClass[code]);
  }
  static_assert(CountSingle >= 12 && CountBonds < 20, "the counts of bonds lie in bytes 12 to 19");
  for (int code = 0; code < 16; ++code) {
    const TTargetScreenBuilder::TPackedCounts packed = Pack(BondTable().TargetCounts[code]);
    t.Bonds[code] = (packed.Words[1] >> 32) | (packed.Words[2] << 32);
  }
  static_assert(CountDegree2 / 8 == 2 && CountDegree4 / 8 == 2, "the neighbour counts lie in the third word");
  std::fill_n(&t.BondFeatures[0][0][0], sizeof t.BondFeatures, NoFeature);
  for (int cls = 0; cls < 8; ++cls) {
    for (int degree = 0; degree <= 4; ++degree) {
      std::uint32_t counts = 0;
      if (degree >= 2) counts |= 1u << CountDegree2;
      if (degree >= 3) counts |= 1u << CountDegree3;
      if (degree >= 4) counts |= 1u << CountDegree4;
      t.Degrees[cls][degree] = {Pack(counts).Words[2], ((std::uint64_t{1} << degree) - 1) << (cls * 4)};
    }
    for (int other = 0; other < 8; ++other)
      for (int code = 0; code < 16; ++code) {
        const int kind = BondTable().TargetClass[code];
        t.BondFeatures[cls][other][code] =
            kind < 0 ? NoFeature : static_cast<std::uint8_t>(BondFeature(cls, other, kind));
      }
  }
  return t;
}

TMatchScreen TargetScreen(const TCompactTarget& target, const std::uint8_t* hCounts) {
  // A table that breaks a rule (held exactly or not) is not consistent.
  if (!target.Regular()) return Everything();
  TTargetScreenBuilder builder;
  for (int i = 0; i < target.Count; ++i) {
    const TCompactAtom& a = target.Atoms[i];
    builder.Atom(i, a.Element);
    for (unsigned rest = a.NeighbourMask; rest != 0; rest &= rest - 1) {
      const int j = std::countr_zero(rest);
      builder.Neighbour(i, static_cast<unsigned>(j), a.BondTo(j + 1));
    }
    builder.Degree(i, a.Degree());
  }
  return WithHydrogenCounts(builder.Take(), target, hCounts);
}

TMatchScreen WithHydrogenCounts(const TMatchScreen& screen, const TCompactTarget& target, const std::uint8_t* hCounts) {
  if (!target.Regular()) return screen;
  const std::uint8_t* classes = TTargetScreenBuilder::Tables().Classes;
  int sum = 0;
  std::uint64_t features = 0;
  for (int i = 0; i < target.Count; ++i) {
    const TCompactAtom& a = target.Atoms[i];
    const int h = (hCounts != nullptr ? hCounts[i] : a.AtomFlags) & HCountMask;
    sum += h;
    features |= ((std::uint64_t{1} << std::min(h, 3)) - 1) << (32 + classes[a.Element] * 3);
  }
  TMatchScreen out = screen;
  out.Counts[HydrogenSumWord] = (out.Counts[HydrogenSumWord] & ~(std::uint64_t{0xFF} << HydrogenSumShift)) |
                                (static_cast<std::uint64_t>(std::min(sum, 127)) << HydrogenSumShift);
  out.Features[2] = (out.Features[2] & ~HydrogenFeatures) | features;
  return out;
}

TMatchScreen QueryScreen(const TSubStructure& query) {
  if (!Consistent(query.Atoms, query.AtomCount)) return TMatchScreen();
  return Screen(query.Atoms, query.AtomCount, true);
}

}  // namespace kelsor
