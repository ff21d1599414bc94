// Seeds: tests/data/formula
// TFormula::CreateFromText on arbitrary text; refusals (EKelsorException) are expected outcomes.

#include <cstdint>
#include <string>

#include "chem/formula.h"
#include "chem/kelsor_exception.h"
#include "fuzz_support.h"

using namespace kelsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TFormula formula = TFormula::CreateFromText(text);
    KELSOR_FUZZ_CHECK(formula.EntryCount <= MaxFormulaEntries);
    const std::string shown = FormulaToText(formula);
    TFormula doubled = formula;
    AddFormula(doubled, formula, 1);
    KELSOR_FUZZ_CHECK(doubled.EntryCount <= MaxFormulaEntries);
    (void)AmountOf(formula, 6);
    (void)TFormula::CreateFromText(shown);
  } catch (const EKelsorException&) {
  }
  return 0;
}
