#include "structure/structure_set.h"

namespace kelsor {

TStructureList::~TStructureList() {
  // Free in list order, as the owners of the set expect.
  for (auto& item : items_) item.reset();
}

bool TStructureSet::Fetch(std::int32_t index, TEntryParts parts) {
  ClearEntry(parts);
  // A negative index names no entry either; it must never reach the list.
  if (index < 0 || index >= List.Count()) return false;
  Ident = index + 1;
  Structure.Assign(List[index]);
  return true;
}

bool TStructureSet::FindIdent(std::int32_t ident, std::int32_t& entryNumber) {
  const bool found = ident >= 1 && ident <= Count;
  entryNumber = found ? ident - 1 : ident < 1 ? 0 : Count;
  return found;
}

bool TStructureSet::Append() {
  if (!Structure.IsValid() || List.Count() >= MaxSetEntries) return false;
  auto stored = std::make_unique<TStructure>();
  stored->Assign(Structure);
  List.Add(std::move(stored));
  Count = List.Count();
  return true;
}

}  // namespace kelsor
