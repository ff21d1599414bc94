/*
 * Keeps the current entry of a set in step with Read: Fetch empties it, then takes over the fields
 * of the entry the subclass returns by value.
 */
#include "structure/dataset.h"

#include "chem/kelsor_exception.h"

namespace kelsor {

TDataset::TDataset() = default;
TDataset::~TDataset() = default;

void TDataset::ClearEntry(TEntryParts parts) {
  Structure.AtomCount = 0;
  Name.clear();
  Formula.EntryCount = 0;
  Ident = 0;
  CasNumber = 0;
  MolWeight = 0;
  if (parts & PartExtra) ExtraData.fill(0);
  // The peak object is kept and emptied, so a later fetch without the spectrum leaves Spectrum
  // non-null with no peaks.
  if (Spectrum) Spectrum->PeakCount = 0;
}

bool TDataset::Fetch(std::int32_t index, TEntryParts parts) {
  // Clearing before the range check leaves an empty entry when Fetch returns false or Read throws.
  ClearEntry(parts);
  entryFault_ = TEntryFault::None;
  entryError_.clear();
  if (index < 0 || index >= Count()) return false;
  TEntry entry = Read(index, parts);
  Structure.Assign(entry.Structure);
  Name = std::move(entry.Name);
  Formula = entry.Formula;
  Ident = entry.Ident;
  CasNumber = entry.CasNumber;
  MolWeight = entry.MolWeight;
  if (parts & PartExtra) ExtraData = entry.ExtraData;
  if (entry.Spectrum) Spectrum = std::move(entry.Spectrum);
  entryFault_ = entry.Fault;
  entryError_ = std::move(entry.Error);
  return true;
}

void TDataset::RaiseNoEntry(std::int32_t index) const {
  throw EKelsorException("There is no entry " + std::to_string(index) + " in a set of " + std::to_string(count_) +
                         " entries.");
}

}  // namespace kelsor
