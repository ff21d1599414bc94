#pragma once
// Counting the records of a structure file before it is imported, so that a file too large for a
// structure set can be offered as a database instead.

#include <cstdint>
#include <string>

namespace kelsor {

/// The number of Molfile records of FileName (an SD file, a Molfile, also gzip-compressed), read
/// as the import reads them; -1 when the file cannot be opened or is a keyword structure file or
/// a database.
std::int32_t CountMolfileRecords(const std::string& fileName);

}  // namespace kelsor
