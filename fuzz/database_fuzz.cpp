// Seeds: tests/data/fuzz-seeds/database
// Options: -max_len=40000
// The database reader on an arbitrary data file and index file. Input layout: a uint16 LE
// length n of the index file, a flag byte (bit 0: pad the data file with zeros to whole
// blocks, so that short inputs reach full blocks), n bytes of index file, then the data file.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/kelsor_exception.h"
#include "chem/mass_peaks.h"
#include "fuzz_support.h"
#include "database/database.h"
#include "database/database_record.h"
#include "structure_checks.h"

using namespace kelsor;

namespace {
const fuzz::TTempFile DataFile(".SLB");
const fuzz::TTempFile IndexFile(".IDN");
const std::string BaseName = DataFile.Path().substr(0, DataFile.Path().size() - 4);

void CheckEntry(const TEntry& entry) {
  if (entry.Fault == TEntryFault::None) KELSOR_FUZZ_CHECK(entry.Error.empty());
  KELSOR_FUZZ_CHECK(entry.Structure.IsValid());
  KELSOR_FUZZ_CHECK(entry.Formula.EntryCount <= MaxFormulaEntries);
  KELSOR_FUZZ_CHECK(entry.Spectrum && entry.Spectrum->PeakCount >= 0 && entry.Spectrum->PeakCount <= MaxPeaks);
  fuzz::ExerciseStructure(entry.Structure);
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

  std::unique_ptr<TStructureDatabase> base;
  try {
    base = TStructureDatabase::OpenExisting(BaseName);
  } catch (const EStructureImportError&) {
    // Refused only for an index of more entries than the data file can hold (48 bytes a record).
    KELSOR_FUZZ_CHECK(indexLength / 8 > dataFile.size() / BlockSize * ((BlockSize - 1) / 48));
    return 0;
  }
  KELSOR_FUZZ_CHECK(base != nullptr);
  const TEntryParts all = PartFormula | PartSpectrum | PartStructure | PartExtra | PartName;
  const std::int32_t count = base->Count();
  KELSOR_FUZZ_CHECK(count == static_cast<std::int32_t>(indexLength / 8));
  // The identifiers of the index records, as the input holds them (int32 LE, first of 8 bytes).
  std::vector<std::int32_t> indexIdents(static_cast<std::size_t>(count));
  bool ascending = true;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + 8 * i;
    indexIdents[i] = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24);
    if (i > 0 && indexIdents[i] < indexIdents[i - 1]) ascending = false;
  }
  // The index search answers for an identifier: found, and then the number of an index record
  // holding that identifier (with duplicates, any of them), or not found. A "found" is never wrong;
  // an identifier of an index in ascending order (duplicates allowed) is always found. For an
  // index out of order a binary search cannot promise that, so there only "found" is checked.
  const auto checkFound = [&](std::int32_t ident, bool mustBeFound) {
    TIndexRecord record;
    std::int32_t number = -1;
    const bool found = base->FindIdent(ident, record, number);
    if (mustBeFound) KELSOR_FUZZ_CHECK(found);
    if (found) {
      KELSOR_FUZZ_CHECK(number >= 0 && number < count);
      KELSOR_FUZZ_CHECK(indexIdents[number] == ident);
      KELSOR_FUZZ_CHECK(record.Ident == ident);
    } else {
      KELSOR_FUZZ_CHECK(number >= 0 && number <= count);
    }
  };
  for (std::int32_t i = 0; i < count; ++i) {
    const TEntry entry = base->Read(i, all);
    CheckEntry(entry);
    // Entry i is found again by its index identifier; the identifier its record holds (the same
    // one in a sound database) is found whenever the index lists it.
    checkFound(indexIdents[i], ascending);
    const bool listed = std::find(indexIdents.begin(), indexIdents.end(), entry.Ident) != indexIdents.end();
    checkFound(entry.Ident, ascending && listed);
  }
  return 0;
}
