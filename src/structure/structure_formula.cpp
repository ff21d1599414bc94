#include "structure/structure_formula.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace kelsor {

TFormula StructureFormula(const TStructure& structure) {
  // The hydrogens are those ComputeHydrogens would set, taken without changing a copy: an
  // ordinary heavy atom gets the valence rule's count (cut to the four bits HCount holds),
  // hydrogen, unknown and query atoms keep the count they have.
  int amount[128] = {};
  std::uint64_t present[2] = {};  // bit e % 64 of word e / 64: element e occurs
  const int count = std::min<int>(structure.AtomCount, MaxAtoms);
  const TValenceTable& valences = TValenceTable::Get();
  for (int i = 1; i <= count; ++i) {
    const TAtom& a = structure.Atom(i);
    if (a.Element == 0 || a.Element >= 120) continue;
    ++amount[a.Element];
    present[a.Element / 64] |= std::uint64_t{1} << (a.Element % 64);
    int hydrogens = a.HCount();
    if (HydrogensFromValence(a.Element)) {
      // The table holds the sums a consistent table reaches; a larger one is worked out.
      const int sum = structure.BondOrderSum(i);
      hydrogens = (sum < TValenceTable::OrderSums ? valences.Hydrogens(a.Element, a.Charge, sum)
                                                  : ImplicitHydrogens(a.Element, a.Charge, sum)) &
                  HCountMask;
    }
    amount[1] += hydrogens;
  }
  TFormula formula;
  auto add = [&](int element) {
    if (amount[element] == 0 || formula.EntryCount >= MaxFormulaEntries) return;
    formula.Elements[formula.EntryCount] = static_cast<std::uint8_t>(element);
    formula.Amounts[formula.EntryCount] = static_cast<std::uint8_t>(std::min(amount[element], 255));
    formula.Isotopes[formula.EntryCount] = 0;
    ++formula.EntryCount;
  };
  // Carbon first, then hydrogen, then the other elements by atomic number.
  add(6);
  add(1);
  present[0] &= ~((std::uint64_t{1} << 6) | (std::uint64_t{1} << 1) | std::uint64_t{1});
  for (int word = 0; word < 2; ++word) {
    for (std::uint64_t bits = present[word]; bits != 0; bits &= bits - 1)
      add(word * 64 + std::countr_zero(bits));
  }
  return formula;
}

}  // namespace kelsor
