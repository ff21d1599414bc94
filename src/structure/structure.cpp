#include "structure/structure.h"

// The operations of TStructure are filled in with the structure model.
