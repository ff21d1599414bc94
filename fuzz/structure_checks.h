#pragma once
// What a search does to a structure it is handed, for the reader targets.

#include <cstdint>

#include "fuzz_support.h"
#include "structure/structure.h"

namespace kelsor::fuzz {

/// A valid structure goes through hydrogen completion, folding and component sorting as a
/// molecule of an S-matrix run does, and must stay valid.
inline void ExerciseStructure(const TStructure& structure) {
  if (!structure.IsValid()) return;
  TStructure molecule;
  molecule.Assign(structure);
  molecule.ComputeHydrogens(255);
  molecule.FoldHydrogens(true);
  KELSOR_FUZZ_CHECK(molecule.IsValid());
  std::uint8_t components = 0;
  std::uint8_t order[MaxAtoms] = {};
  std::uint8_t numbers[MaxAtoms] = {};
  molecule.SortComponents(components, order, numbers);
  KELSOR_FUZZ_CHECK(molecule.IsValid());
}

}  // namespace kelsor::fuzz
