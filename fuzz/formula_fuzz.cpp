// Seeds: tests/data/formula
// TFormula::CreateFromText on arbitrary text; refusals (EKelsorException) are expected outcomes.
// The text FormulaToText writes must parse again, into the same formula, whenever the text can
// carry the formula whole: no isotope labels, no range bounds, counts of 1..99. Otherwise the two
// notations part ways by design: the writer puts an isotope in front ('13C1'), which the parser
// passes over, and the parser takes the last two digits of a count above 99 as the next element's
// isotope ('C513C'); entries that the text no longer tells apart then merge, and their sum can
// exceed an amount's 255 ('H124 13H123 2H9' is refused). For those formulas only a clean
// refusal is accepted.

#include <cstdint>
#include <string>

#include "chem/formula.h"
#include "chem/kelsor_exception.h"
#include "fuzz_support.h"

using namespace kelsor;

namespace {

/// Written as "symbol count" and read back as the same entry: the count's last two digits
/// would otherwise be read as the next entry's isotope.
bool TextCarriesWhole(const TFormula& formula) {
  for (int i = 0; i < formula.EntryCount; ++i) {
    if (formula.Isotopes[i] != 0 || (formula.Elements[i] & RangeUpperBound) != 0) return false;
    if (formula.Amounts[i] < 1 || formula.Amounts[i] > 99) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TFormula formula;
  try {
    formula = TFormula::CreateFromText(text);
  } catch (const EKelsorException&) {
    return 0;
  }
  KELSOR_FUZZ_CHECK(formula.EntryCount <= MaxFormulaEntries);
  const std::string shown = FormulaToText(formula);
  const bool whole = TextCarriesWhole(formula);
  TFormula again;
  try {
    again = TFormula::CreateFromText(shown);
  } catch (const EKelsorException&) {
    if (whole) fuzz::Fail("the text FormulaToText wrote does not parse");
    return 0;
  }
  if (whole) {
    KELSOR_FUZZ_CHECK(again.EntryCount == formula.EntryCount);
    for (int i = 0; i < formula.EntryCount; ++i) {
      KELSOR_FUZZ_CHECK(again.Elements[i] == formula.Elements[i]);
      KELSOR_FUZZ_CHECK(again.Amounts[i] == formula.Amounts[i]);
      KELSOR_FUZZ_CHECK(again.Isotopes[i] == formula.Isotopes[i]);
    }
  }
  try {
    TFormula doubled = formula;
    AddFormula(doubled, formula, 1);
    KELSOR_FUZZ_CHECK(doubled.EntryCount <= MaxFormulaEntries);
  } catch (const EKelsorException&) {
  }
  (void)AmountOf(formula, 6);
  return 0;
}
