// Seeds: tests/data/fuzz-seeds/command_file
// ParseCommandFile on arbitrary files.

#include <cstdint>
#include <string>

#include "app/batch_settings.h"
#include "chem/kelsor_exception.h"
#include "fuzz_support.h"

using namespace kelsor;

namespace {
const fuzz::TTempFile InputFile(".cmd");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBatchSettings settings;
  try {
    settings = ParseCommandFile(InputFile.Write(data, size));
  } catch (const EStructureImportError&) {
    return 0;  // not a text file of lines (UTF-16, an endless line): the run refuses to start
  }
  for (const std::string* value : {&settings.SubstrFileName, &settings.StructureFileName, &settings.ResultFileName,
                                   &settings.ProgressFileName, &settings.StopFileName, &settings.SemEndFileName,
                                   &settings.ElementFileName}) {
    KELSOR_FUZZ_CHECK(value->size() <= size);
    (void)IsNameGiven(*value);
  }
  return 0;
}
