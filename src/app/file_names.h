#pragma once
// Pieces of a file name that the import driver looks at.

#include <string>

namespace kelsor {

/// The text after the last "." of the whole name (directory part included); empty when the
/// name holds no ".". So "C:\a.b\data" gives "b\data", and the import reads it as a Molfile.
std::string FileExtension(const std::string& path);

/// The name up to, not including, its last "."; the whole name when it holds no ".".
std::string FileNameWithoutExtension(const std::string& path);

/// Path converted to upper case, ASCII letters only (no locale).
std::string UpperCase(std::string text);

/// The name's extension is "SLB" in any case: the import opens it as a structure database.
bool IsDatabaseFileName(const std::string& path);

}  // namespace kelsor
