#pragma once
// The molecular formula a connection table gives.

#include "chem/formula.h"
#include "structure/structure.h"

namespace kelsor {

/// The molecular formula of a structure: its atoms (query atoms left out) and the hydrogens
/// that valence rules give them, carbon first, then hydrogen, then by atomic number.
TFormula StructureFormula(const TStructure& structure);

}  // namespace kelsor
