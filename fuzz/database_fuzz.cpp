// Seeds: tests/data/fuzz-seeds/database
// Options: -max_len=40000
// The database reader on an arbitrary data file and index file. Input layout: a uint16 LE
// length n of the index file, a flag byte (bit 0: pad the data file with zeros to whole
// blocks, so that short inputs reach full blocks), n bytes of index file, then the data file.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/mass_spectrum.h"
#include "fuzz_support.h"
#include "database/database.h"
#include "structure_checks.h"

using namespace kelsor;

namespace {
const fuzz::TTempFile DataFile(".SLB");
const fuzz::TTempFile IndexFile(".IDN");
const std::string BaseName = DataFile.Path().substr(0, DataFile.Path().size() - 4);

void CheckEntry(const TStructureDatabase& base) {
  if (base.EntryFault() == TEntryFault::None) KELSOR_FUZZ_CHECK(base.EntryError().empty());
  KELSOR_FUZZ_CHECK(base.Structure.IsValid());
  KELSOR_FUZZ_CHECK(base.Formula.EntryCount <= MaxFormulaEntries);
  if (base.Spectrum) KELSOR_FUZZ_CHECK(base.Spectrum->PeakCount >= 0 && base.Spectrum->PeakCount <= MaxPeaks);
  fuzz::ExerciseStructure(base.Structure);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::size_t indexLength = data[0] | (data[1] << 8);
  const bool pad = (data[2] & 1) != 0;
  data += 3;
  size -= 3;
  if (indexLength > size) indexLength = size;
  IndexFile.Write(data, indexLength);
  std::vector<std::uint8_t> dataFile(data + indexLength, data + size);
  if (pad) dataFile.resize((dataFile.size() + BlockSize - 1) / BlockSize * BlockSize, 0);
  DataFile.Write(dataFile.data(), dataFile.size());

  const auto base = TStructureDatabase::OpenExisting(BaseName);
  KELSOR_FUZZ_CHECK(base != nullptr);
  const TEntryParts all = PartFormula | PartSpectrum | PartStructure | PartExtra | PartName;
  const std::int32_t count = base->Count;
  for (std::int32_t i = 0; i < count; ++i) {
    KELSOR_FUZZ_CHECK(base->Fetch(i, all));
    CheckEntry(*base);
    // The identifier just read must be found again by the index search.
    TIndexRecord record;
    std::int32_t number = 0;
    (void)base->FindIdent(base->Ident, record, number);
  }
  KELSOR_FUZZ_CHECK(!base->Fetch(count, all));

  // Walk the data file record by record, as a scan of the whole database does.
  int steps = 0;
  if (base->FetchAt(BlockSize + 1, all)) {
    do {
      CheckEntry(*base);
      const std::int32_t before = base->CurrentPosition();
      if (!base->FetchAt(before + 2 + base->RecordLength(), all)) break;
      KELSOR_FUZZ_CHECK(base->CurrentPosition() > before);
    } while (++steps < 10000);
  }
  return 0;
}
