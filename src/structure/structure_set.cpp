#include "structure/structure_set.h"

namespace kelsor {

TStructureList::~TStructureList() {
  // Free in list order, as the owners of the set expect.
  for (auto& item : items_) item.reset();
}

TEntry TStructureSet::Read(std::int32_t index, TEntryParts) const {
  // A negative index names no entry either; it must never reach the list.
  if (index < 0 || index >= List.Count()) RaiseNoEntry(index);
  TEntry entry;
  entry.Ident = index + 1;
  entry.Structure.Assign(List[index]);
  return entry;
}

bool TStructureSet::FindIdent(std::int32_t ident, std::int32_t& entryNumber) {
  const bool found = ident >= 1 && ident <= Count();
  entryNumber = found ? ident - 1 : ident < 1 ? 0 : Count();
  return found;
}

bool TStructureSet::Append() {
  if (!Structure.IsValid() || List.Count() >= MaxSetEntries) return false;
  auto stored = std::make_unique<TStructure>();
  stored->Assign(Structure);
  List.Add(std::move(stored));
  count_ = List.Count();
  return true;
}

}  // namespace kelsor
