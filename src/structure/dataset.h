#pragma once
// The abstract structure set: one current entry and the operations to fetch and append entries.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "chem/formula.h"
#include "chem/mass_peaks.h"
#include "structure/structure.h"

namespace kelsor {

/// Which parts of an entry a fetch loads.
using TEntryParts = std::uint8_t;
inline constexpr TEntryParts PartFormula = 1;
inline constexpr TEntryParts PartSpectrum = 2;
inline constexpr TEntryParts PartStructure = 4;
inline constexpr TEntryParts PartExtra = 8;
inline constexpr TEntryParts PartName = 16;
inline constexpr TEntryParts AllParts = PartFormula | PartSpectrum | PartStructure | PartExtra | PartName;

inline constexpr int MaxSetEntries = 10;
inline constexpr int ExtraDataSize = 28;

/// How the current entry came through a fetch, from harmless to fatal.
enum class TEntryFault : std::uint8_t {
  None,          ///< read as stored
  TooManyPeaks,  ///< more than MaxPeaks peaks: the spectrum holds the first MaxPeaks
  TooManyAtoms,  ///< more than MaxAtoms atoms: the structure is left empty
  Corrupt,       ///< the stored entry cannot be read; the part is left empty
};

/// Decodes the structures of a set's entries on several threads at once, without touching the
/// set: Decode gives what Fetch(Index, PartStructure) leaves in Structure and Ident, with the
/// entry's fault and its text; false when there is no such entry.
class TConcurrentStructureReader {
 public:
  virtual ~TConcurrentStructureReader() = default;
  virtual bool Decode(std::int32_t index, TStructure& structure, std::int32_t& ident, TEntryFault& fault,
                      std::string& error) const = 0;
};

/// A set of structure entries with one current entry: a fetch loads an entry into the current
/// entry, Append stores the current entry as a new one. The kinds are an in-memory set
/// (TStructureSet) and a file-backed database (TStructureDatabase).
class TDataset {
 public:
  TDataset();
  virtual ~TDataset();
  TDataset(const TDataset&) = delete;
  TDataset& operator=(const TDataset&) = delete;

  // The current entry.
  TStructure Structure;
  std::unique_ptr<TMassPeaks> Spectrum;  ///< none until a reader or the database creates it
  std::array<std::uint8_t, ExtraDataSize> ExtraData{};
  std::string Name;
  TFormula Formula;
  std::int32_t Ident = 0;
  std::int32_t CasNumber = 0;  ///< check digit as last digit; 0 = none
  std::int16_t MolWeight = 0;  ///< nominal molecular weight; 0 = none
  std::int32_t Count = 0;      ///< entries in the set

  /// Slot 0: clears the current entry and loads entry Index (0-based) with the parts asked
  /// for; false when there is no such entry.
  virtual bool Fetch(std::int32_t index, TEntryParts parts) = 0;
  /// Slot 1: looks an identifier up. Found: EntryNumber is the entry's 0-based number. Not
  /// found: EntryNumber is the number of the entry before which Ident would go.
  virtual bool FindIdent(std::int32_t ident, std::int32_t& entryNumber) = 0;
  /// Slot 2: loads the entry stored at a position (as CurrentPosition gives it).
  virtual bool FetchAt(std::int32_t position, TEntryParts parts) = 0;
  /// Slot 3: stored position of the current entry.
  virtual std::int32_t CurrentPosition() = 0;
  /// Slot 4: stores the current entry as a new entry; false when the set does not take it.
  virtual bool Append() = 0;

  /// How the entry of the last fetch came through; a set that cannot be damaged has no fault.
  virtual TEntryFault EntryFault() const { return TEntryFault::None; }
  /// Why, when EntryFault() is not None: names the file and the place of the entry.
  virtual std::string EntryError() const { return {}; }
  /// What the set left out when it was opened (for example an index file that ends inside a
  /// record); empty when nothing was.
  virtual std::string OpeningWarning() const { return {}; }

  /// A reader for decoding the entries' structures on several threads, holding in memory what it
  /// needs (at most MemoryLimit bytes); none when the set has no such reader or needs more. The
  /// set must outlive the reader.
  virtual std::unique_ptr<TConcurrentStructureReader> ConcurrentStructureReader(std::uint64_t memoryLimit) const;

  /// Clears every field of the current entry: no atoms, no name, formula or peaks, identifier,
  /// CAS number and molecular weight 0; the extra data too when Parts holds PartExtra (a fetch
  /// that does not load the extra data leaves it as it was).
  void ClearEntry(TEntryParts parts = AllParts);
};

}  // namespace kelsor
