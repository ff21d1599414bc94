#pragma once
// The global element table: symbols, atomic numbers and natural isotopes.
//
// The table starts out as the built-in table (loaded before main runs) and can
// be replaced for the rest of the run by reading an element file.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/element_record.h"

namespace kelsor {




/// Pseudo atomic number of the query atom symbol "Q".
inline constexpr std::uint8_t QueryAtomQ = 120;
/// Pseudo atomic number of the query atom symbol "A".
inline constexpr std::uint8_t QueryAtomA = 121;


/// The table; entries 1..ElementCount are valid, entry k is ElementTable[k - 1].
/// Read-only here: it is written only at start-up and when an element file is read
/// (LoadElementTable, ReadElementFile), never while an import or an S-matrix run is going on,
/// so that a run on several threads and the windows may read it without a lock.
extern const TElementRecord (&ElementTable)[MaxElements];
/// Number of valid entries; written together with the table.
extern const std::uint8_t& ElementCount;

/// Copies the built-in table into ElementTable and sets ElementCount to 83.
/// Runs by itself before main; call it again to drop a table read from a file.
void LoadElementTable();

/// Results of ReadElementFile besides the number k > 0 of the first invalid block.
inline constexpr int ElementFileRead = 0;
inline constexpr int ElementFileNotOpened = -1;
inline constexpr int ElementFileReadError = -2;

/// Reads an element file into the table. Answers 0 when read; -1 when the file
/// cannot be opened; -2 when reading fails after the file was opened (an input
/// error, UTF-16 text, a line longer than MaxLineLength); k > 0 when element
/// block k is invalid. The file is read into a table of its own that replaces
/// the current one only when the whole file was read: after any failure the
/// table and ElementCount are as they were. A file with more than 90 blocks
/// answers 91; a file without any block answers 1.
int ReadElementFile(const std::string& fileName);

/// Atomic number of a symbol (only its first two characters count, any case:
/// "CL", "cl" and "Cl" all give 17); QueryAtomQ for "Q", QueryAtomA for "A",
/// 0 when no entry matches.
std::uint8_t SymbolToElement(std::string_view symbol);

/// Symbol of the first entry with the atomic number; "Q" for QueryAtomQ,
/// "A" for QueryAtomA and "X" when no entry has it.
std::string ElementToSymbol(std::uint8_t atomicNumber);

/// Mass number of the most abundant isotope of the first entry with the atomic
/// number (of equal maxima the first); 0 when no entry has it.
int MainIsotopeMass(std::uint8_t atomicNumber);

}  // namespace kelsor
