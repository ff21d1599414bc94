#include "structure/dataset.h"

namespace kelsor {

TDataset::TDataset() = default;
TDataset::~TDataset() = default;

std::unique_ptr<TConcurrentStructureReader> TDataset::ConcurrentStructureReader(std::uint64_t) const {
  return nullptr;
}

void TDataset::ClearEntry(TEntryParts parts) {
  Structure.AtomCount = 0;
  Name.clear();
  Formula.EntryCount = 0;
  Ident = 0;
  CasNumber = 0;
  MolWeight = 0;
  if (parts & PartExtra) ExtraData.fill(0);
  if (Spectrum) Spectrum->PeakCount = 0;
}

}  // namespace kelsor
