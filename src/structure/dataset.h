#pragma once
// The abstract structure set: entries read by value, and the entry a reader fills for Append.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "chem/formula.h"
#include "chem/mass_peaks.h"
#include "structure/structure.h"

namespace kelsor {

/// Which parts of an entry a read loads.
using TEntryParts = std::uint8_t;
inline constexpr TEntryParts PartFormula = 1;
inline constexpr TEntryParts PartSpectrum = 2;
inline constexpr TEntryParts PartStructure = 4;
inline constexpr TEntryParts PartExtra = 8;
inline constexpr TEntryParts PartName = 16;
inline constexpr TEntryParts AllParts = PartFormula | PartSpectrum | PartStructure | PartExtra | PartName;

inline constexpr int MaxSetEntries = 10;
inline constexpr int ExtraDataSize = 28;

/// How an entry came through a read, from harmless to fatal.
enum class TEntryFault : std::uint8_t {
  None,          ///< read as stored
  TooManyPeaks,  ///< more than MaxPeaks peaks: the spectrum holds the first MaxPeaks
  TooManyAtoms,  ///< more than MaxAtoms atoms: the structure is left empty
  Corrupt,       ///< the stored entry cannot be read; the part is left empty
};

/// One entry of a set as a read gives it. Parts not asked for stay empty (no atoms, no name,
/// an empty formula, no spectrum, zero extra data); Ident, CasNumber and MolWeight always come.
struct TEntry {
  TStructure Structure;
  std::int32_t Ident = 0;
  std::string Name;
  TFormula Formula;
  std::unique_ptr<TMassPeaks> Spectrum;  ///< only when the spectrum was asked for
  std::array<std::uint8_t, ExtraDataSize> ExtraData{};
  std::int32_t CasNumber = 0;  ///< check digit as last digit; 0 = none
  std::int16_t MolWeight = 0;  ///< nominal molecular weight; 0 = none
  TEntryFault Fault = TEntryFault::None;
  std::string Error;  ///< why, when Fault is not None: names the file and the place of the entry

  /// The structure could not be read and stands as an empty one.
  bool Unreadable() const { return Fault == TEntryFault::Corrupt || Fault == TEntryFault::TooManyAtoms; }
};

/// A set of structure entries. Read gives entry Index by value and changes nothing, so several
/// threads may read one set at once (as long as nobody appends). A reader fills the entry fields
/// (Structure, Name, ...) and Append stores them as a new entry. The kinds are an in-memory set
/// (TStructureSet) and a file-backed database (TStructureDatabase).
class TDataset {
 public:
  TDataset();
  virtual ~TDataset();
  TDataset(const TDataset&) = delete;
  TDataset& operator=(const TDataset&) = delete;

  /// Entries in the set.
  std::int32_t Count() const { return count_; }
  /// Entry Index (0-based, below Count()) with the parts asked for. Raises EKelsorException
  /// for an index outside the set, and, for a database, when its files cannot be read.
  virtual TEntry Read(std::int32_t index, TEntryParts parts) const = 0;
  /// Looks an identifier up. Found: EntryNumber is the entry's 0-based number. Not found:
  /// EntryNumber is the number of the entry before which Ident would go.
  virtual bool FindIdent(std::int32_t ident, std::int32_t& entryNumber) = 0;

  // The current entry: what a reader fills before Append, and what Fetch leaves.
  TStructure Structure;
  std::unique_ptr<TMassPeaks> Spectrum;  ///< none until a reader or a fetch of the spectrum creates it
  std::array<std::uint8_t, ExtraDataSize> ExtraData{};
  std::string Name;
  TFormula Formula;
  std::int32_t Ident = 0;
  std::int32_t CasNumber = 0;  ///< check digit as last digit; 0 = none
  std::int16_t MolWeight = 0;  ///< nominal molecular weight; 0 = none

  /// Stores the current entry as a new entry; false when the set does not take it.
  virtual bool Append() = 0;
  /// The current-entry walk over Read: clears the current entry and, for an entry of the set,
  /// loads it with the parts asked for (the extra data only when asked for; otherwise it keeps
  /// what it held); false past the end.
  bool Fetch(std::int32_t index, TEntryParts parts);
  /// How the entry of the last fetch came through.
  TEntryFault EntryFault() const { return entryFault_; }
  /// Why, when EntryFault() is not None.
  const std::string& EntryError() const { return entryError_; }

  /// What the set left out when it was opened (for example an index file that ends inside a
  /// record); empty when nothing was.
  virtual std::string OpeningWarning() const { return {}; }

  /// Clears every field of the current entry: no atoms, no name, formula or peaks, identifier,
  /// CAS number and molecular weight 0; the extra data too when Parts holds PartExtra.
  void ClearEntry(TEntryParts parts = AllParts);

 protected:
  /// The exception Read raises for an index outside the set.
  [[noreturn]] void RaiseNoEntry(std::int32_t index) const;

  std::int32_t count_ = 0;

 private:
  TEntryFault entryFault_ = TEntryFault::None;
  std::string entryError_;
};

}  // namespace kelsor
