// Seeds: tests/data/*.mol tests/data/*.sdf tests/data/app/*.sdf
// kelsor-db's way into an arbitrary structure file: the records found in the blocks of the file
// (TSdRecordScanner) must be those the line-by-line collector finds (same lines, first line,
// flags, and the same read error at the end), and each is then read for storing as
// `kelsor-db create` reads it.

#include <cstdint>
#include <string>

#include "chem/gzip_input.h"
#include "chem/kelsor_exception.h"
#include "formats/sd_record_scanner.h"
#include "formats/sd_records.h"
#include "fuzz_support.h"
#include "structure/structure_set.h"
#include "structure_checks.h"

using namespace kelsor;

namespace {

bool SameRecord(const TMolfileRecordText& a, const TMolfileRecordText& b) {
  if (a.Lines.size() != b.Lines.size() || a.FirstLine != b.FirstLine || a.RecordNumber != b.RecordNumber ||
      a.TooLarge != b.TooLarge || a.ReadFailed != b.ReadFailed)
    return false;
  for (std::size_t i = 0; i < a.Lines.size(); ++i)
    if (a.Lines[i] != b.Lines[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::TTempFile file(".sdf");
  const std::string path = file.Write(data, size);

  TStructureFileInput lineInput(path);
  TStructureFileLines lines(lineInput);
  TSdRecordCollector collector(lines);
  TStructureFileInput blockInput(path);
  TSdRecordScanner scanner(blockInput);

  TMolfileRecordText byLines;
  TMolfileRecordText inBlocks;
  for (;;) {
    const bool collected = collector.Collect(byLines);
    const bool scanned = scanner.Collect(inBlocks);
    KELSOR_FUZZ_CHECK(collected == scanned);
    if (!collected) break;
    KELSOR_FUZZ_CHECK(SameRecord(byLines, inBlocks));
    TStructureSet entry;
    try {
      const TMolfileRecordOutcome outcome = ParseMolfileRecord(inBlocks, path, "", entry);
      if (outcome.Status == TRecordStatus::Read) fuzz::ExerciseStructure(entry.Structure);
    } catch (const EStructureImportError&) {
      // A record the model cannot hold at all ends kelsor-db create with its message.
    }
  }
  KELSOR_FUZZ_CHECK(lineInput.ReadError() == blockInput.ReadError());
  return 0;
}
