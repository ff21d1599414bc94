#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chem/element_table.h"
#include "structure/structure_formula.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::MakeStructure;

/// The formula's entries in their order, as (atomic number, amount) pairs.
std::vector<std::pair<int, int>> Entries(const TFormula& formula) {
  std::vector<std::pair<int, int>> entries;
  for (int i = 0; i < formula.EntryCount; ++i) entries.emplace_back(formula.Elements[i], formula.Amounts[i]);
  return entries;
}

TEST(StructureFormula, CountsValenceHydrogensCarbonFirstThenHydrogenThenByNumber) {
  struct TCase {
    const char* Name;
    TStructure Structure;
    std::vector<std::pair<int, int>> Expected;
  };
  TStructure charged = MakeStructure({7, 8}, {});
  charged.Atom(1).Charge = 1;              // ammonium: four hydrogens
  charged.Atom(2).Charge = RadicalCharge;  // a radical mark leaves the valence as it is
  const TCase cases[] = {
      {"ethanol", MakeStructure({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}}), {{6, 2}, {1, 6}, {8, 1}}},
      {"aromatic ring", MakeStructure({6, 6, 6, 6, 6, 6}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}}),
       {{6, 6}, {1, 6}}},
      {"order by atomic number", MakeStructure({35, 17, 7, 6}, {{4, 1, 1}, {4, 2, 1}, {4, 3, 1}}),
       {{6, 1}, {1, 3}, {7, 1}, {17, 1}, {35, 1}}},
      {"no carbon", charged, {{1, 6}, {7, 1}, {8, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Entries(StructureFormula(c.Structure)), c.Expected);
  }
}

TEST(StructureFormula, KeepsTheCountsOfAtomsWithoutValenceRuleAndLeavesQueryAtomsOut) {
  // Carbon, an explicit hydrogen, a query atom, an unknown atom and element 112.
  TStructure s = MakeStructure({6, 1, QueryAtomQ, 0, 112}, {{1, 2, 1}});
  s.Atom(1).SetHCount(9);  // replaced by the valence rule's 3
  s.Atom(2).SetHCount(1);
  s.Atom(3).SetHCount(2);
  s.Atom(4).SetHCount(1);
  s.Atom(5).SetHCount(3);
  const std::vector<std::pair<int, int>> expected = {{6, 1}, {1, 3 + 1 + 1 + 3}, {112, 1}};
  EXPECT_EQ(Entries(StructureFormula(s)), expected);
}

TEST(StructureFormula, BondOrderSumBeyondTheValenceTableIsWorkedOut) {
  // Tin with eleven triple bonds (two carbons listed twice: no consistent table, but one a
  // formula is still asked of) reaches a bond order sum of 33: its valence steps by two from 2
  // to 34, one hydrogen. The carbons of one triple bond get one, those of two none.
  TStructure s = MakeStructure({50, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {});
  for (const int carbon : {2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3}) testing::AddBond(s, 1, carbon, BondTriple);
  ASSERT_EQ(s.BondOrderSum(1), 33);
  const std::vector<std::pair<int, int>> expected = {{6, 9}, {1, 1 + 7}, {50, 1}};
  EXPECT_EQ(Entries(StructureFormula(s)), expected);
}

}  // namespace
}  // namespace kelsor
