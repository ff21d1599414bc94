// The properties block of a V2000 record: "M  CHG" and "M  RAD" lines give every atom its charge,
// superseding the atom block's charges; "M  ISO" lines give the isotopes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "formats/molfile_reader.h"

namespace kelsor {
namespace {

/// Nitromethane with charge codes ChargeN and ChargeO in the atom lines of N and of the single-bonded O,
/// then the property lines Properties.
std::string Nitromethane(const std::string& chargeN, const std::string& chargeO, const std::string& properties) {
  // ChargeN and ChargeO must be exactly three characters wide, as they fill columns 37-39 of an
  // atom line; another width would shift the parity and all later fields. The text before them
  // ends at column 36, with the mass difference. Properties needs its own line end after each
  // line, because "M  END" is appended directly behind it.
  return "nitromethane\n  test\n\n"
         "  4  3  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.0000    0.0000    0.0000 N   0" +
         chargeN +
         "  0  0  0  0  0  0  0  0  0\n"
         "    1.5000    0.8660    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.5000   -0.8660    0.0000 O   0" +
         chargeO +
         "  0  0  0  0  0  0  0  0  0\n"
         "  1  2  1  0  0  0  0\n"
         "  2  3  2  0  0  0  0\n"
         "  2  4  1  0  0  0  0\n" +
         properties + "M  END\n";
}

// The vectors count from 0 and atoms from 1, so the value for atom 4 is element 3. Each vector
// needs four entries, because the loop below reads all four without checking the size.
struct TPropertiesCase {
  const char* Name;
  std::string Text;
  std::vector<int> Charges;    ///< of atoms 1..4
  std::vector<int> MassDiffs;  ///< of atoms 1..4
  std::vector<int> Hydrogens;  ///< after ComputeHydrogens
};

// Atom block codes 3, 4 and 5 become +1, RadicalCharge and -1. A CHG or RAD line also voids the
// codes of atoms it does not list: with code 5 on atom 4 and a CHG line naming just atom 2, atom 4
// ends at 0 and the oxygen takes a hydrogen again. ISO lines carry mass numbers, kept as the
// distance from the main isotope: 13 on carbon gives 1, 11 gives -1.
TEST(MolfileProperties, SupersedeTheAtomBlock) {
  LoadElementTable();
  const TPropertiesCase cases[] = {
      {"charges in the atom block only", Nitromethane("  3", "  5", ""), {0, 1, 0, -1}, {0, 0, 0, 0}, {3, 0, 0, 0}},
      {"charges in M  CHG only",
       Nitromethane("  0", "  0", "M  CHG  2   2   1   4  -1\n"),
       {0, 1, 0, -1},
       {0, 0, 0, 0},
       {3, 0, 0, 0}},
      {"no charges: one hydrogen too many", Nitromethane("  0", "  0", ""), {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 1}},
      {"M  CHG supersedes every atom block charge",
       Nitromethane("  3", "  5", "M  CHG  1   2   1\n"),
       {0, 1, 0, 0},
       {0, 0, 0, 0},
       {3, 0, 0, 1}},
      {"two M  CHG lines",
       Nitromethane("  0", "  0", "M  CHG  1   2   1\nM  CHG  1   4  -1\n"),
       {0, 1, 0, -1},
       {0, 0, 0, 0},
       {3, 0, 0, 0}},
      {"M  RAD alone supersedes the atom block too",
       Nitromethane("  3", "  5", "M  RAD  1   1   2\n"),
       {RadicalCharge, 0, 0, 0},
       {0, 0, 0, 0},
       {3, 0, 0, 1}},
      {"atom block radical", Nitromethane("  4", "  0", ""), {0, RadicalCharge, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 1}},
      {"M  ISO gives the mass difference",
       Nitromethane("  0", "  0", "M  ISO  2   1  13   2  15\n"),
       {0, 0, 0, 0},
       {1, 1, 0, 0},
       {3, 0, 0, 1}},
      {"M  ISO of the main isotope",
       Nitromethane("  0", "  0", "M  ISO  1   3  16\n"),
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {3, 0, 0, 1}},
      {"M  ISO of a lighter isotope",
       Nitromethane("  0", "  0", "M  ISO  1   1  11\n"),
       {0, 0, 0, 0},
       {-1, 0, 0, 0},
       {3, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::istringstream in(c.Text);
    TLineSource file(in, "nitro.sdf");
    TStructure s;
    std::int32_t ident = 0;
    ReadMolfileRecord(s, file, ident);
    ASSERT_EQ(s.AtomCount, 4);
    // HCount is compared after this call. Charge and MassDiff are read after it too, so it must
    // leave both as the reader set them.
    s.ComputeHydrogens(255);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE("atom " + std::to_string(i));
      EXPECT_EQ(s.Atom(i).Charge, c.Charges[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(s.Atom(i).MassDiff, c.MassDiffs[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(s.Atom(i).HCount(), c.Hydrogens[static_cast<std::size_t>(i - 1)]);
    }
  }
}

}  // namespace
}  // namespace kelsor
