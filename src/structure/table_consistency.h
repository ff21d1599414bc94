#pragma once
// The consistency of a connection table, answered quickly for a check made on every record read.

#include "structure/structure.h"

namespace kelsor {

/// The same answer as Structure.IsValid(), found from the neighbour lists as bit sets.
bool IsConsistentTable(const TStructure& structure);

}  // namespace kelsor
