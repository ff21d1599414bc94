#pragma once
// The import driver: reads a structure file into a new structure set, or opens a database.
//
// The reader is chosen by the file's extension (upper-cased): "SLB" opens a structure database
// (data file NAME.SLB with index NAME.IDN); "LXF" reads keyword structure records; anything else
// reads MDL Molfile / SD records.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/run_reporter.h"

namespace kelsor {

class TDataset;
class TStructure;

/// What an import from a text file passed over without failing.
struct TImportReport {
  /// Records the set did not store (an invalid structure, or one beyond MaxSetEntries): the
  /// summary's "Number of errors".
  std::int32_t Errors = 0;
  /// Number of the Molfile record the file ends in before its bond block is complete (it is
  /// stored with what was read), or 0.
  std::int32_t CutShortRecord = 0;
};

/// Recodes the aromatic rings of a freshly read structure to bond code 4, unless one of its bonds
/// already has that code. Only the atom block changes (atoms are renumbered component by
/// component); the atom count stays.
void PerceiveAromaticity(TStructure& structure, TMessagePump& pump);

/// The summary at the end of an import from a text file: "Import complete." or "Import canceled.",
/// a carriage return, then the counts of imported items and errors.
std::string ImportSummaryText(bool canceled, std::int32_t imported, std::int32_t errors);

/// Imports ImportFileName into a new set stored in Set (whatever Set held is discarded first).
/// Answers false when the import failed: the file could not be opened, a reader refused a record,
/// or a database did not open; true otherwise (also after Cancel). A text file that yields no
/// entry leaves Set empty (null). Progress, the summary and failures go to Reporter.
/// A reader error (EStructureImportError) ends the import at once and passes on to the caller; the records
/// stored before it stay in Set. When Report is given it receives what the import passed over.
bool ImportAll(const std::string& importFileName, std::unique_ptr<TDataset>& set, TRunReporter& reporter,
               TImportReport* report = nullptr);

}  // namespace kelsor
