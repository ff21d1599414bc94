#pragma once
// The record format of the element table and the built-in table "ELEMTABLE" held in the
// executable: 90 records of 96 bytes, 83 elements followed by 7 zeroed records.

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
  static TElementSymbol FromText(const std::string& text);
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

/// The built-in table, 90 records (8640 bytes): 83 elements, then 7 zeroed records.
extern const TElementRecord ElementTableResource[MaxElements];

}  // namespace kelsor
