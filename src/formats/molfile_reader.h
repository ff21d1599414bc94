#pragma once
// Reader of one record of an MDL Molfile or SD file (V2000 connection table).

#include <cstdint>

#include "chem/line_source.h"
#include "formats/reader_result.h"
#include "structure/structure.h"

namespace kelsor {

/// Result flags of ReadMolfileRecord, besides ResultEndOfFile, ResultNoRecord and ResultRefused.
inline constexpr std::int32_t MolfileHasName = 0x01;       ///< the first header line is not empty
inline constexpr std::int32_t MolfileBondsComplete = 0x04; ///< the bond block was read completely
inline constexpr std::int32_t MolfileScaled = 0x20;        ///< the coordinates were scaled onto the grid

/// Reads the record that starts at the current line of File into Structure and returns its result
/// flags. Ident gets the number at the end of the program line (0 when there is none).
/// The record ends with its "M  END" line; when data items and a "$$$$" line follow it (an SD
/// record), the reader consumes them too. A record without "M  END" ends with its "$$$$" line.
/// Called at the end of the input it reads nothing and returns ResultNoRecord | ResultEndOfFile.
/// Throws EStructureImportError, with File's name and line, for a counts line it cannot use (an atom count outside
/// 1..MaxAtoms, as in a V3000 record, or more than MaxBonds bond lines).
std::int32_t ReadMolfileRecord(TStructure& structure, TLineSource& file, std::int32_t& ident);

}  // namespace kelsor
