#pragma once
// The in-memory structure set: up to MaxSetEntries structures read from a text file.

#include <cstdint>
#include <memory>
#include <vector>

#include "structure/dataset.h"
#include "structure/structure.h"

namespace kelsor {

/// The stored structures of a TStructureSet; destroying the list frees every structure in list order.
class TStructureList {
 public:
  TStructureList() = default;
  TStructureList(const TStructureList&) = delete;
  TStructureList& operator=(const TStructureList&) = delete;
  ~TStructureList();

  int Count() const { return static_cast<int>(items_.size()); }
  /// Entry Index (0-based).
  const TStructure& operator[](int index) const { return *items_[static_cast<std::size_t>(index)]; }
  /// Takes ownership of Structure and adds it at the end.
  void Add(std::unique_ptr<TStructure> structure) { items_.push_back(std::move(structure)); }

 private:
  std::vector<std::unique_ptr<TStructure>> items_;
};

/// A set that keeps only the structure of each entry, in memory. An entry's identifier is
/// its 1-based position; names, formulas and spectra of the current entry are not stored.
class TStructureSet : public TDataset {
 public:
  TStructureSet() = default;

  TStructureList List;

  /// Entry Index (0-based): its structure, whatever the parts, and Index + 1 as its identifier.
  TEntry Read(std::int32_t index, TEntryParts parts) const override;
  /// Identifiers are the positions 1..Count: entry Ident - 1 when it exists.
  bool FindIdent(std::int32_t ident, std::int32_t& entryNumber) override;
  /// Stores a copy of the current structure; false when it is not valid or the set is full.
  bool Append() override;
};

}  // namespace kelsor
