#pragma once
// The abstract structure set: one current entry and the operations to fetch and append entries.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "chem/formula.h"
#include "chem/mass_spectrum.h"
#include "structure/structure.h"

namespace kelsor {

/// Which parts of an entry a fetch loads.
using TEntryParts = std::uint8_t;
inline constexpr TEntryParts PartFormula = 1;
inline constexpr TEntryParts PartSpectrum = 2;
inline constexpr TEntryParts PartStructure = 4;
inline constexpr TEntryParts PartExtra = 8;
inline constexpr TEntryParts PartName = 16;

inline constexpr int MaxSetEntries = 10;
inline constexpr int ExtraDataSize = 28;

/// One record of a database index file (8 bytes, little-endian on disk).
struct TIndexRecord {
  std::int32_t Ident = 0;
  std::int32_t EntryPosition = 0;
};


class TDataset {
 public:
  TDataset();
  virtual ~TDataset();
  TDataset(const TDataset&) = delete;
  TDataset& operator=(const TDataset&) = delete;

  // The current entry.
  TStructure Structure;
  std::unique_ptr<TMassSpectrum> Spectrum;  ///< none until a reader or the database creates it
  std::array<std::uint8_t, ExtraDataSize> ExtraData{};
  std::string Name;
  TFormula Formula;
  std::int32_t Ident = 0;
  std::int32_t CasNumber = 0;  ///< check digit as last digit; 0 = none
  std::int16_t MolWeight = 0;  ///< nominal molecular weight; 0 = none
  std::int32_t Count = 0;      ///< entries in the set

  /// Slot 0: loads entry Index (0-based). The base clears the current entry.
  virtual bool Fetch(std::int32_t index, TEntryParts parts);
  /// Slot 1: looks an identifier up.
  virtual bool FindIdent(std::int32_t ident, TIndexRecord& record, std::int32_t& recordNumber);
  /// Slot 2: loads the entry stored at a position.
  virtual bool FetchAt(std::int32_t position, TEntryParts parts);
  /// Slot 3: stored position of the current entry.
  virtual std::int32_t CurrentPosition();
  /// Slot 4: stores the current entry as a new entry.
  virtual bool Append();
};

}  // namespace kelsor
