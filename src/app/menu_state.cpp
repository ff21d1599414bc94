/*
 * Derives the menu flags afresh from the entry counts of the two sets.
 */
#include "app/menu_state.h"

#include "structure/dataset.h"

namespace kelsor {
namespace {
// The null test comes first, so Count is never called without a set.
bool HasEntries(const TDataset* set) { return set != nullptr && set->Count() > 0; }
}  // namespace

TMenuState UpdateMenuState(const TDataset* substructureSet, const TDataset* molecularSet) {
  TMenuState state;
  if (HasEntries(substructureSet)) {
    state.ViewSubstructures = true;
    state.AutoSMatrix = true;
    state.SMatrix = HasEntries(molecularSet);
  }
  state.ViewMolecularStructures = HasEntries(molecularSet);
  return state;
}

}  // namespace kelsor
