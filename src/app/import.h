#pragma once
// The import driver: reads a structure file into a new structure set, or opens a database.
//
// The reader is chosen by the file's extension (upper-cased): "SLB" opens a structure database
// (data file NAME.SLB with index NAME.IDN); "LXF" reads keyword structure records; anything else
// reads MDL Molfile / SD records.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/user_interface.h"

namespace kelsor {

class TDataset;
class TStructure;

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
/// entry leaves Set empty (null). In batch mode no window and no message is shown.
/// A reader error (EStrImp) ends the import at once and passes on to the caller; the records
/// stored before it stay in Set. When Errors is given it receives the number of records of a text
/// file the set did not store (an invalid structure, or one beyond MaxSetEntries), which the
/// summary shows as "Number of errors".
bool ImportAll(const std::string& importFileName, std::unique_ptr<TDataset>& set, TUserInterface& ui,
               bool batchMode, std::int32_t* errors = nullptr);

}  // namespace kelsor
