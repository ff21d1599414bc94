// Seeds: tests/data/*.lxf tests/data/app/*.lxf
// The Lexiform reader record by record over an arbitrary file into a structure set, as an
// import reads it; every valid structure goes through what a search does to it.
// import_fuzz covers the same reader through the import driver.

#include <cstdint>
#include <sstream>
#include <string>

#include "chem/kelsor_exception.h"
#include "chem/mass_peaks.h"
#include "fuzz_support.h"
#include "formats/lexiform_reader.h"
#include "chem/line_source.h"
#include "structure/structure_set.h"
#include "structure_checks.h"

using namespace kelsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  TLineSource file(stream, "fuzz.lxf");
  TStructureSet set;
  try {
    for (;;) {
      const std::int32_t linesBefore = file.LineNumber();
      const std::int32_t result = ReadLexiformRecord(set, file);
      if (result == ResultRefused) break;
      KELSOR_FUZZ_CHECK((result & ResultEndOfFile) || file.LineNumber() > linesBefore);
      KELSOR_FUZZ_CHECK(set.Structure.AtomCount <= MaxAtoms);
      KELSOR_FUZZ_CHECK(set.Formula.EntryCount <= MaxFormulaEntries);
      if (set.Spectrum) KELSOR_FUZZ_CHECK(set.Spectrum->PeakCount >= 0 && set.Spectrum->PeakCount <= MaxPeaks);
      fuzz::ExerciseStructure(set.Structure);
      if (!(result & ResultNoRecord)) set.Append();
      KELSOR_FUZZ_CHECK(set.Count() <= MaxSetEntries);
      if (result & ResultEndOfFile) break;
    }
  } catch (const EStructureImportError&) {
    // A connection table the data model cannot hold ends the import with its message.
  }
  for (int i = 0; i < set.Count(); ++i) {
    KELSOR_FUZZ_CHECK(set.Read(i, PartStructure).Structure.IsValid());
  }
  return 0;
}
