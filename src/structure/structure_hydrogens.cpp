// Valence rules: bond order sums, implicit hydrogens, folding explicit hydrogens.
#include <array>
#include <utility>

#include "structure/structure.h"

namespace kelsor {

TPeriodicPosition PeriodicPosition(std::uint8_t element) {
  // Last atomic number of each period; the position is counted from the end of the previous one.
  static constexpr int PeriodEnd[] = {2, 10, 18, 36, 54, 86};
  const int z = element;
  int period = 7;
  int previousEnd = 86;
  for (int p = 0; p < 6; ++p) {
    if (z <= PeriodEnd[p]) {
      period = p + 1;
      previousEnd = p == 0 ? 0 : PeriodEnd[p - 1];
      break;
    }
  }
  const int pos = z - previousEnd;

  TPeriodicPosition r;
  r.Period = period;
  if (period <= 3) {
    // He, Be and Mg sit in group 8: they get no implicit hydrogens.
    r.Group = pos == 2 ? 8 : pos;
    r.HasValenceRule = true;
  } else if (period <= 5) {
    if (pos <= 2) {
      r.Group = pos;
      r.HasValenceRule = true;
    } else if (pos <= 7) {
      r.Group = pos;
    } else if (pos <= 10) {
      r.Group = 8;
    } else {
      r.Group = pos - 10;
      r.HasValenceRule = r.Group >= 3;
    }
  } else {
    if (pos <= 2) {
      r.Group = pos;
      r.HasValenceRule = true;
    } else if (pos <= 16) {
      r.Group = 3;
    } else if (pos <= 21) {
      r.Group = pos - 14;
    } else if (pos <= 24) {
      r.Group = 8;
    } else {
      r.Group = pos - 24;
      r.HasValenceRule = r.Group >= 3;
    }
  }
  return r;
}

std::uint8_t TStructure::BondOrderSum(int atom) const {
  const TAtom& a = Atom(atom);
  unsigned weights = 0;
  for (int k = 0; k < a.NeighbourCount; ++k) weights += a.Bonds[k] < 16 ? BondOrderWeight[a.Bonds[k]] : 0u;
  return static_cast<std::uint8_t>(BondOrderSumOfWeights(weights));
}

int ImplicitHydrogens(std::uint8_t element, int charge, int bondOrderSum) {
  // Looked up once per atom of every structure a run loads.
  static const auto positions = [] {
    std::array<TPeriodicPosition, 256> table{};
    for (int z = 0; z < 256; ++z) table[static_cast<std::size_t>(z)] = PeriodicPosition(static_cast<std::uint8_t>(z));
    return table;
  }();
  const TPeriodicPosition& pp = positions[element];
  if (!pp.HasValenceRule) return 0;
  int v = pp.Group;
  // Larger values, the radical mark among them, are not charges that change the valence.
  if (charge >= -3 && charge <= 3) v -= charge;
  const int b = bondOrderSum;
  int h = 0;
  if (v <= 2) {
    h = v - b;
  } else {
    if (v > 4) v = 8 - v;
    const int step = (v == 4 && pp.Period >= 4) ? 2 : 1;
    if (pp.Period >= 4 && (v == 3 || v == 4)) v -= 2;
    while (v < b) v += step;
    h = v - b;
  }
  return h < 0 ? 0 : h;
}

TValenceTable::TValenceTable() {
  for (int row = 0; row < 7; ++row)
    for (int element = 0; element < Elements; ++element)
      for (int sum = 0; sum < OrderSums; ++sum) {
        const auto e = static_cast<std::uint8_t>(element);
        counts_[row][element][sum] =
            static_cast<std::uint8_t>(HydrogensFromValence(e) ? ImplicitHydrogens(e, row - 3, sum) : 0);
      }
}

int TStructure::ComputeHydrogens(int budget) {
  for (int i = 1; i <= AtomCount; ++i) {
    TAtom& a = Atom(i);
    // Hydrogen, unknown and query atoms keep the count they have.
    if (!HydrogensFromValence(a.Element)) continue;
    const int h = ImplicitHydrogens(a.Element, a.Charge, BondOrderSum(i));
    a.SetHCount(h);
    budget -= h;
  }
  return budget;
}

void TStructure::FoldHydrogens(bool deleteAtoms) {
  int i = 1;
  while (i <= AtomCount) {
    TAtom& h = Atom(i);
    if (h.Element != 1 || h.NeighbourCount != 1) {
      ++i;
      continue;
    }
    const int n = h.Neighbour(1);
    TAtom& heavy = Atom(n);
    const int k = FindNeighbour(n, i);
    if (k == 0) {
      // A one-sided bond: nothing to fold into.
      ++i;
      continue;
    }
    // HCount has four bits; saturate rather than carry into the property bits.
    if (heavy.HCount() < HCountMask) heavy.SetHCount(heavy.HCount() + 1);
    const int count = heavy.NeighbourCount;
    for (int j = k; j < count; ++j) {
      heavy.Neighbour(j) = heavy.Neighbour(j + 1);
      heavy.Bond(j) = heavy.Bond(j + 1);
    }
    heavy.Neighbour(count) = 0;
    heavy.Bond(count) = 0;
    // Removing an even slot flips the parity of the remaining order; swapping the first two
    // restores it. With fewer than two neighbours left there is no order to keep.
    if (heavy.IsStereoCentre() && k % 2 == 0 && count - 1 >= 2) {
      std::swap(heavy.Neighbour(1), heavy.Neighbour(2));
      std::swap(heavy.Bond(1), heavy.Bond(2));
    }
    heavy.NeighbourCount = static_cast<std::int8_t>(count - 1);
    h.NeighbourCount = 0;
    if (deleteAtoms) {
      DeleteAtom(i);  // slot i now holds the former last atom: examine it again
    } else {
      ++i;
    }
  }
}

}  // namespace kelsor
