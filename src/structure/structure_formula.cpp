#include "structure/structure_formula.h"

#include <algorithm>

namespace kelsor {

TFormula StructureFormula(const TStructure& structure) {
  TStructure work;
  work.Assign(structure);
  work.ComputeHydrogens(255);
  int amount[128] = {};
  for (int i = 1; i <= work.AtomCount; ++i) {
    const TAtom& a = work.Atom(i);
    if (a.Element == 0 || a.Element >= 120) continue;
    if (a.Element < 128) ++amount[a.Element];
    amount[1] += a.HCount();
  }
  TFormula formula;
  auto add = [&](int element) {
    if (amount[element] == 0 || formula.EntryCount >= MaxFormulaEntries) return;
    formula.Elements[formula.EntryCount] = static_cast<std::uint8_t>(element);
    formula.Amounts[formula.EntryCount] = static_cast<std::uint8_t>(std::min(amount[element], 255));
    formula.Isotopes[formula.EntryCount] = 0;
    ++formula.EntryCount;
  };
  add(6);
  add(1);
  for (int e = 2; e < 128; ++e)
    if (e != 6) add(e);
  return formula;
}

}  // namespace kelsor
