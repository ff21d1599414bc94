#include "app/import.h"

#include "app/file_names.h"
#include "chem/scanning.h"
#include "search/substructure.h"
#include "database/database.h"
#include "formats/lexiform_reader.h"
#include "chem/line_source.h"
#include "formats/molfile_reader.h"
#include "structure/structure_set.h"

namespace kelsor {
namespace {

/// Counters of one import from a text file.
struct TImportCounters {
  std::int32_t Records = 0;  ///< records read (Molfile branch) or stored (LXF branch)
  std::int32_t Errors = 0;   ///< records the set refused on Append
  bool Refused = false;      ///< a reader refused a record: the import ends
  std::int32_t CutShortRecord = 0;  ///< the record the file ended in before its bonds were read
  bool Cancelled = false;    ///< Cancel was pressed
};

void ReadMolfileRecords(TLineSource& file, TStructureSet& set, TImportCounters& counters, TRunReporter& reporter) {
  bool goOn = true;
  do {
    ++counters.Records;
    std::int32_t ident = 0;
    const std::int32_t code = ReadMolfileRecord(set.Structure, file, ident);
    if (code == ResultRefused) {
      counters.Refused = true;
    } else if (code & ResultNoRecord) {
      // Nothing but blank lines was left (an empty file): there is no record to store.
      --counters.Records;
      break;
    } else {
      if ((code & ResultEndOfFile) && !(code & MolfileBondsComplete)) counters.CutShortRecord = counters.Records;
      PerceiveAromaticity(set.Structure, reporter.Pump());
    }
    if (ident == 0) ident = counters.Records;
    set.Ident = ident;
    reporter.SetProgressItem(IntToText(ident, 8));
    if (!counters.Refused && !set.Append()) ++counters.Errors;
    reporter.SetProgressGeneral("Number of imported items:" + IntToText(counters.Records - counters.Errors, 5));
    goOn = reporter.KeepGoing();
  } while (!file.AtEnd() && goOn && !counters.Refused && counters.Records <= MaxSetEntries);
  counters.Cancelled = !goOn;
}

void ReadLexiformRecords(TLineSource& file, TStructureSet& set, TImportCounters& counters, TRunReporter& reporter) {
  std::int32_t code = 0;
  bool goOn = true;
  do {
    code = ReadLexiformRecord(set, file);
    if (code == ResultRefused) counters.Refused = true;
    else PerceiveAromaticity(set.Structure, reporter.Pump());
    if (counters.Records % 32 == 0) {
      reporter.SetProgressItem(IntToText(set.Ident, 8));
      reporter.SetProgressGeneral("Number of imported items:" + IntToText(counters.Records, 5));
    }
    goOn = reporter.KeepGoing();
    if ((code & 127) != 0 && !counters.Refused) {
      if (set.Append()) ++counters.Records;
      else ++counters.Errors;
    }
    goOn = reporter.KeepGoing() && goOn;
  } while (!(code & ResultEndOfFile) && goOn && !counters.Refused && counters.Records <= MaxSetEntries);
  counters.Cancelled = !goOn;
}

bool ImportDatabase(const std::string& importFileName, std::unique_ptr<TDataset>& set, TRunReporter& reporter) {
  set = TStructureDatabase::OpenExisting(FileNameWithoutExtension(importFileName));
  if (!set) return false;
  reporter.Inform("Database with " + IntToText(set->Count, 0) + " entries opened.", "Import Result");
  return true;
}

}  // namespace

void PerceiveAromaticity(TStructure& structure, TMessagePump& pump) {
  TSubStructure work;
  work.Assign(structure);
  if (!work.HasAromaticBond()) work.PerceiveAromaticRings(pump);
  structure.Assign(work);
}

std::string ImportSummaryText(bool canceled, std::int32_t imported, std::int32_t errors) {
  return std::string(canceled ? "Import canceled." : "Import complete.") + '\r' +
         "Number of imported items:" + IntToText(imported, 5) + ". Number of errors:" + IntToText(errors, 4);
}

bool ImportAll(const std::string& importFileName, std::unique_ptr<TDataset>& set, TRunReporter& reporter,
               TImportReport* report) {
  set.reset();
  if (report) *report = TImportReport();
  if (IsDatabaseFileName(importFileName)) return ImportDatabase(importFileName, set, reporter);
  const std::string extension = UpperCase(FileExtension(importFileName));

  TLineSource file(importFileName);
  if (!file.IsOpen()) {
    // No record can be read: the import ends with no set.
    reporter.Fail("Cannot open the file " + importFileName + ".");
    return false;
  }
  auto owned = std::make_unique<TStructureSet>();
  TStructureSet& structures = *owned;
  set = std::move(owned);
  reporter.OpenProgress("Importing Structures");
  reporter.SetProgressTitle("ID-Number:");

  TImportCounters counters;
  // Ends the import on every path, also when a reader raised an error.
  auto finish = [&] {
    if (structures.Count == 0) set.reset();
    if (report) *report = {counters.Errors, counters.CutShortRecord};
    const bool canceled = counters.Refused || counters.Cancelled;
    const std::int32_t imported = set ? set->Count : 0;
    reporter.CloseProgress();
    reporter.Inform(ImportSummaryText(canceled, imported, counters.Errors), "Kelsor");
  };
  try {
    if (extension == "LXF") ReadLexiformRecords(file, structures, counters, reporter);
    else ReadMolfileRecords(file, structures, counters, reporter);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return !counters.Refused;
}

}  // namespace kelsor
