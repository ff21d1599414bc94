#pragma once
// The global element table: symbols, atomic numbers and natural isotopes.
//
// The table starts out as the built-in table (loaded before main runs) and can
// be replaced for the rest of the run by reading an element file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kelsor {

/// Element symbol as stored in a record: a length byte (1 or 2) and two
/// characters; a character beyond the length is not significant.
struct TElementSymbol {
  std::uint8_t Length;
  char Chars[2];

  /// The symbol's text (at most two characters).
  std::string ToString() const;
  /// The first two characters of Text (fewer if it is shorter).
  static TElementSymbol FromText(const std::string& Text);
  /// Same length and the same characters up to the length.
  bool operator==(const TElementSymbol& other) const;
};

inline constexpr int MaxIsotopes = 10;

/// One element, 96 bytes, little-endian; the built-in table is a plain array
/// of these records.
///   offset  size  field
///        0     3  Symbol        length-prefixed, at most 2 characters
///        3     1  AtomicNumber
///        4    10  MassNumber    isotope mass numbers, strictly ascending, 0 after the last
///       14     2  Reserved      not significant
///       16    80  Abundance     10 doubles, natural abundance in percent, 0 after the last
#pragma pack(push, 1)
struct TElementRecord {
  TElementSymbol Symbol;
  std::uint8_t AtomicNumber;
  std::uint8_t MassNumber[MaxIsotopes];  ///< MassNumber[i - 1] is isotope i
  std::uint8_t Reserved[2];
  double Abundance[MaxIsotopes];  ///< Abundance[i - 1] is isotope i
};
#pragma pack(pop)

static_assert(sizeof(TElementSymbol) == 3);
static_assert(sizeof(TElementRecord) == 96);
static_assert(offsetof(TElementRecord, AtomicNumber) == 3);
static_assert(offsetof(TElementRecord, MassNumber) == 4);
static_assert(offsetof(TElementRecord, Abundance) == 16);
static_assert(std::is_trivially_copyable_v<TElementRecord>);
static_assert(std::is_standard_layout_v<TElementRecord>);

inline constexpr int MaxElements = 90;
inline constexpr int BuiltInElementCount = 83;

/// Pseudo atomic number of the query atom symbol "Q".
inline constexpr std::uint8_t QueryAtomQ = 120;
/// Pseudo atomic number of the query atom symbol "A".
inline constexpr std::uint8_t QueryAtomA = 121;

/// The built-in table, 90 records (8640 bytes): 83 elements, then 7 zeroed records.
extern const TElementRecord ElementTableResource[MaxElements];

/// The table; entries 1..ElementCount are valid, entry k is ElementTable[k - 1].
extern TElementRecord ElementTable[MaxElements];
/// Number of valid entries.
extern std::uint8_t ElementCount;

/// Copies the built-in table into ElementTable and sets ElementCount to 83.
/// Runs by itself before main; call it again to drop a table read from a file.
void LoadElementTable();

/// Results of ReadElementFile besides the number k > 0 of the first invalid block.
inline constexpr int ElementFileRead = 0;
inline constexpr int ElementFileNotOpened = -1;
inline constexpr int ElementFileReadError = -2;

/// Reads an element file into the table. Answers 0 when read; -1 when the file
/// cannot be opened (the table is untouched); -2 when reading fails after the
/// file was opened; k > 0 when element block k is invalid. After a failure
/// (k or -2) ElementCount is the number k of the block that failed, entries
/// 1..k-1 hold the file's elements and entry k keeps its old contents. A file
/// with more than 90 blocks answers 91 with ElementCount 90 and the first 90
/// blocks in the table; a file without any block answers 1.
int ReadElementFile(const std::string& FileName);

/// Atomic number of a symbol (only its first two characters count, any case:
/// "CL", "cl" and "Cl" all give 17); QueryAtomQ for "Q", QueryAtomA for "A",
/// 0 when no entry matches.
std::uint8_t SymbolToElement(const std::string& Symbol);

/// Symbol of the first entry with the atomic number; "Q" for QueryAtomQ,
/// "A" for QueryAtomA and "X" when no entry has it.
std::string ElementToSymbol(std::uint8_t AtomicNumber);

/// Mass number of the most abundant isotope of the first entry with the atomic
/// number (of equal maxima the first); 0 when no entry has it.
int MainIsotopeMass(std::uint8_t AtomicNumber);

}  // namespace kelsor
