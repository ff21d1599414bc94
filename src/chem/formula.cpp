#include "chem/formula.h"
// Parsing and printing are filled in with the formula work.
