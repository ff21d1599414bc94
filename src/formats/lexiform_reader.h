#pragma once
// Reader of one record of a Lexiform file (keyword-tagged library entries, extension LXF).

#include <cstdint>

#include "structure/dataset.h"
#include "chem/line_source.h"
#include "formats/reader_result.h"

namespace kelsor {

/// Result flags of ReadLexiformRecord, besides ResultEndOfFile, ResultNoRecord and ResultRefused.
inline constexpr std::int32_t LexiformHasName = 0x01;
inline constexpr std::int32_t LexiformHasSpectrum = 0x02;
inline constexpr std::int32_t LexiformHasStructure = 0x04;
inline constexpr std::int32_t LexiformHasFormula = 0x10;
inline constexpr std::int32_t LexiformFitted = 0x20;  ///< the coordinates were fitted onto the grid
inline constexpr std::int32_t LexiformHasWeight = 0x40;
/// The flags from LexiformHasName to LexiformHasWeight: a record that sets none of them held
/// nothing to store.
inline constexpr std::int32_t LexiformPartsRead = 0x7F;

/// Reads the lines of one record, from the current line of File through its "/EOR" or "/ENDE" line
/// or the end of the file, into the current entry of Set, and returns its result flags.
/// "/IDENT" starts a record and clears the current entry; without it, earlier records' data stays.
/// Called at the end of the input it reads nothing and returns ResultNoRecord | ResultEndOfFile.
/// Throws EStructureImportError, with File's name and line, for a connection table of more than MaxAtoms atoms.
std::int32_t ReadLexiformRecord(TDataset& set, TLineSource& file);

}  // namespace kelsor
