#pragma once
// Reader of one record of a Lexiform file (keyword-tagged library entries, extension LXF).

#include <cstdint>

#include "structure/dataset.h"
#include "chem/line_source.h"
#include "formats/reader_notes.h"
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
/// The file ends inside the data lines of a keyword: the record holds only what was read (a
/// connection table only its atoms read). Comes with ResultEndOfFile.
inline constexpr std::int32_t LexiformCutShort = 0x200;

/// Reads the lines of one record, from the current line of File through its "/EOR" or "/ENDE" line
/// or the end of the file, into the current entry of Set, and returns its result flags.
/// "/IDENT" starts a record and clears the current entry; without it, earlier records' data stays.
/// Called at the end of the input it reads nothing and returns ResultNoRecord | ResultEndOfFile.
/// A record without an end line also ends before the "/IDENT" of the next record. A key line met
/// where a keyword's data lines are expected ends them (the count of the keyword's key line is too
/// high) and is read as a key line.
/// Throws EStructureImportError, with File's name and line, for a connection table of more than MaxAtoms atoms.
/// Notes, when given, receives every change between the file and the entry: data a key line
/// announces but the file lacks, unknown or shifted key lines, lines passed over, a connection table
/// of 0 atoms. A record of more than MaxRecordBytes is read to its end and refused.
std::int32_t ReadLexiformRecord(TDataset& set, TLineSource& file, TReaderNotes* notes = nullptr);

}  // namespace kelsor
