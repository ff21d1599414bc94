// Seeds: tests/data/*.sdf tests/data/*.mol tests/data/*.lxf tests/data/app/*.sdf examples/*.sdf
// ImportAll on an arbitrary structure file, once as a Molfile/SD file and once as
// a keyword file. Every structure the set then delivers goes through what a search does to it.

#include <cstdint>
#include <memory>
#include <string>

#include "app/import.h"
#include "chem/kelsor_exception.h"
#include "fuzz_support.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "structure_checks.h"

using namespace kelsor;

namespace {

const fuzz::TTempFile SdFile(".sdf");
const fuzz::TTempFile LxfFile(".lxf");

void Import(const std::string& path) {
  TRecordingReporter ui;
  std::unique_ptr<TDataset> set;
  try {
    (void)ImportAll(path, set, ui);
  } catch (const EStructureImportError&) {
    // Ends the import; the records stored before it stay in the set.
  }
  if (!set) return;
  KELSOR_FUZZ_CHECK(set->Count() >= 0 && set->Count() <= MaxSetEntries);
  for (std::int32_t i = 0; i < set->Count(); ++i) {
    const TEntry entry = set->Read(i, PartStructure);
    KELSOR_FUZZ_CHECK(entry.Structure.IsValid());
    fuzz::ExerciseStructure(entry.Structure);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Import(SdFile.Write(data, size));
  Import(LxfFile.Write(data, size));
  return 0;
}
