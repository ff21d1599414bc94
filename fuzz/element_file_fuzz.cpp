// Seeds: tests/data/element
// ReadElementFile on arbitrary files; the built-in table is restored after each input.

#include <cstdint>
#include <cstring>

#include "chem/element_table.h"
#include "fuzz_support.h"

using namespace kelsor;

namespace {
const fuzz::TTempFile InputFile(".elm");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int result = ReadElementFile(InputFile.Write(data, size));

  KELSOR_FUZZ_CHECK(result == ElementFileRead || result == ElementFileReadError ||
                    (result >= 1 && result <= MaxElements + 1));
  KELSOR_FUZZ_CHECK(ElementCount <= MaxElements);
  // A file that fails leaves the table as it was: the built-in one, restored after each input.
  if (result != ElementFileRead) {
    KELSOR_FUZZ_CHECK(ElementCount == BuiltInElementCount);
    KELSOR_FUZZ_CHECK(std::memcmp(ElementTable, ElementTableResource, sizeof ElementTable) == 0);
  }
  if (result == ElementFileRead) {
    for (int k = 0; k < ElementCount; ++k) {
      const TElementRecord& e = ElementTable[k];
      KELSOR_FUZZ_CHECK(e.Symbol.Length >= 1 && e.Symbol.Length <= 2);
      KELSOR_FUZZ_CHECK(e.MassNumber[0] > 0);
      for (int i = 1; i < MaxIsotopes && e.MassNumber[i] != 0; ++i)
        KELSOR_FUZZ_CHECK(e.MassNumber[i] > e.MassNumber[i - 1]);
    }
  }
  // The lookups over whatever the file left in the table.
  for (int z = 0; z < 256; ++z) {
    const std::string symbol = ElementToSymbol(static_cast<std::uint8_t>(z));
    KELSOR_FUZZ_CHECK(!symbol.empty() && symbol.size() <= 2);
    (void)SymbolToElement(symbol);
    (void)MainIsotopeMass(static_cast<std::uint8_t>(z));
  }

  LoadElementTable();
  return 0;
}
