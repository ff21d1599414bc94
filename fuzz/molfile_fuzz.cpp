// Seeds: tests/data/*.mol tests/data/*.sdf tests/data/app/*.sdf
// The Molfile/SD reader record by record over an arbitrary file, as an import reads it;
// every structure it hands on goes through the hydrogen completion and folding of a search.
// import_fuzz covers the same reader through the import driver.

#include <cstdint>
#include <sstream>
#include <string>

#include "chem/kelsor_exception.h"
#include "fuzz_support.h"
#include "structure_checks.h"
#include "chem/line_source.h"
#include "formats/molfile_reader.h"
#include "structure/structure.h"

using namespace kelsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  TLineSource file(stream, "fuzz.sdf");
  try {
    for (;;) {
      TStructure structure;
      std::int32_t ident = 0;
      const std::int32_t linesBefore = file.LineNumber();
      const std::int32_t result = ReadMolfileRecord(structure, file, ident);
      if (result == ResultRefused) break;
      // An import calls the reader until the end of the file: every record must move on.
      KELSOR_FUZZ_CHECK((result & ResultEndOfFile) || file.LineNumber() > linesBefore);
      KELSOR_FUZZ_CHECK(structure.AtomCount <= MaxAtoms);
      fuzz::ExerciseStructure(structure);
      if (result & ResultEndOfFile) break;
    }
  } catch (const EStructureImportError&) {
    // A counts line the data model cannot hold ends the import with its message.
  }
  return 0;
}
