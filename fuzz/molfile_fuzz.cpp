// Seeds: tests/data/*.mol tests/data/*.sdf tests/data/app/*.sdf
// The Molfile/SD reader record by record over an arbitrary file, as an import reads it;
// every structure it hands on goes through the hydrogen completion and folding of a search.
// TODO: go through the import driver once it exists.

#include <cstdint>
#include <sstream>
#include <string>

#include "chem/kelsor_exception.h"
#include "fuzz_support.h"
#include "structure/line_source.h"
#include "structure/molfile_reader.h"
#include "structure/structure.h"

using namespace kelsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  TLineSource file(stream, "fuzz.sdf");
  try {
    for (int record = 0; record < 100000; ++record) {
      TStructure structure;
      std::int32_t ident = 0;
      const std::int32_t result = ReadMolfileRecord(structure, file, ident);
      if (result == ResultRefused) break;
      KELSOR_FUZZ_CHECK(structure.AtomCount <= MaxAtoms);
      if (structure.IsValid()) {
        TStructure molecule;
        molecule.Assign(structure);
        molecule.ComputeHydrogens(255);
        molecule.FoldHydrogens(true);
        KELSOR_FUZZ_CHECK(molecule.IsValid());
        std::uint8_t components = 0;
        std::uint8_t order[MaxAtoms] = {};
        std::uint8_t numbers[MaxAtoms] = {};
        molecule.SortComponents(components, order, numbers);
        KELSOR_FUZZ_CHECK(molecule.IsValid());
      }
      if (result & ResultEndOfFile) break;
    }
  } catch (const EStrImp&) {
    // A counts line the data model cannot hold ends the import with its message.
  }
  return 0;
}
