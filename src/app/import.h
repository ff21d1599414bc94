#pragma once
// The import driver: reads a structure file into a new structure set, or opens a database.
//
// The reader is chosen by the file's extension (upper-cased): "SLB" opens a structure database
// (data file NAME.SLB with index NAME.IDN); "LXF" reads keyword structure records; anything else
// reads MDL Molfile / SD records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/run_reporter.h"

namespace kelsor {

class TDataset;
class TStructure;

/// A record of a text file that the set did not store because its structure is not valid.
struct TLeftOutRecord {
  std::int32_t Number = 0;  ///< 1-based number of the record in the file
  std::string Name;         ///< its name line (Molfile) or name (keyword file); may be empty
  std::string Reason;       ///< the rule of a consistent connection table it breaks
};

/// Why ImportAll answered false.
enum class TImportFailure {
  None,
  DatabaseNotOpened,  ///< the database's data file or index file did not open
  FileNotOpened,      ///< the structure file could not be opened
  RecordRefused,      ///< a reader refused a record (StopRecord)
};

/// What an import from a text file passed over, and where it stopped when it failed.
struct TImportReport {
  /// Why the import failed, when it did.
  TImportFailure Failure = TImportFailure::None;
  /// Records the set did not store (an invalid structure, or one beyond MaxSetEntries): the
  /// summary's "Number of errors".
  std::int32_t Errors = 0;
  /// Number of the Molfile record the file ends in before its bond block is complete (it is
  /// stored with what was read), or 0.
  std::int32_t CutShortRecord = 0;
  /// The records left out for an invalid structure, in file order.
  std::vector<TLeftOutRecord> Invalid;
  /// The records left out because the set was full: numbers FirstBeyondCapacity to
  /// LastBeyondCapacity (0 when none). A Molfile import reads one record beyond the set's
  /// capacity; the records after it are only counted.
  std::int32_t FirstBeyondCapacity = 0;
  std::int32_t LastBeyondCapacity = 0;
  /// The record that ended the import, refused by its reader or raising a reader error (0 when
  /// none), its name and, for a Molfile record, the atom count of its counts line.
  std::int32_t StopRecord = 0;
  std::string StopRecordName;
  std::int32_t StopRecordAtoms = 0;
  /// What the readers stored otherwise than the file says, one line per change: "FILE, record N,
  /// line L: what was done." ImportAll also shows them (Warn).
  std::vector<std::string> ReaderNotes;
};

/// Recodes the aromatic rings of a freshly read structure to bond code 4, unless one of its bonds
/// already has that code. Only the atom block changes (atoms are renumbered component by
/// component); the atom count stays.
void PerceiveAromaticity(TStructure& structure, TMessagePump& pump);
/// PerceiveAromaticity for a structure whose connection table was found consistent (IsValid).
void PerceiveAromaticityOfConsistentTable(TStructure& structure, TMessagePump& pump);

/// The summary at the end of an import from a text file: "Import complete." or "Import canceled.",
/// a carriage return, then the counts of imported items and errors.
std::string ImportSummaryText(bool canceled, std::int32_t imported, std::int32_t errors);

/// Imports ImportFileName into a new set stored in Set (whatever Set held is discarded first).
/// Answers false when the import failed: the file could not be opened, a reader refused a record,
/// or a database did not open; true otherwise (also after Cancel). A text file that yields no
/// entry leaves Set empty (null). Progress, the summary and failures go to Reporter.
/// A reader error (EStructureImportError) ends the import at once and passes on to the caller; the records
/// stored before it stay in Set. Whatever a reader stored otherwise than the file says goes to
/// Reporter's Warn at the end: one warning per change when nobody watches (batch mode), else one
/// warning listing them. When Report is given it receives what the import passed over
/// (also when a reader error ends it); a Molfile import then also counts the records after the
/// last one it reads.
bool ImportAll(const std::string& importFileName, std::unique_ptr<TDataset>& set, TRunReporter& reporter,
               TImportReport* report = nullptr);

}  // namespace kelsor
