#pragma once
// Which of the load-dependent menu commands are usable for the loaded sets.

namespace kelsor {

class TDataset;

/// Enabled state of the four menu items that depend on the loaded sets. All other items
/// ("Load ...", "Read Element file...", "View Elementfile", "Exit", "About") are always enabled.
struct TMenuState {
  bool ViewSubstructures = false;         ///< "View &Substructures"
  bool ViewMolecularStructures = false;   ///< "View &Molecular Structures"
  bool SMatrix = false;                   ///< "&S-Matrix...": needs both sets
  bool AutoSMatrix = false;               ///< "&Auto S-Matrix...": the substructure set alone

  bool operator==(const TMenuState&) const = default;
};

/// The menu rule: a set "has entries" when it exists and its Count is above 0. Either pointer may
/// be null (no set loaded).
TMenuState UpdateMenuState(const TDataset* substructureSet, const TDataset* molecularSet);

}  // namespace kelsor
