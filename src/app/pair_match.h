#pragma once
// One cell of the S-matrix looked at closely: the substructure and the molecular structure
// readied as the run readies them, whether the substructure occurs, and the atoms of each match.

#include <vector>

#include "app/result_options.h"
#include "search/match_mapping.h"
#include "structure/structure.h"

namespace kelsor {

struct TPairMatch {
  TStructure Query;   ///< the substructure as searched (prepared: renumbered, hydrogens folded)
  TStructure Target;  ///< the molecular structure as searched
  bool Occurs = false;
  /// Atom numbers refer to Query and Target above.
  std::vector<TAtomMapping> Mappings;
};

/// Searches Substructure in Molecule with the run's Options, as the S-matrix run computes the
/// cell (SearchPair), and keeps the mappings. Only this pair is searched.
TPairMatch MatchPair(const TStructure& substructure, const TStructure& molecule, TResultOptions options);

}  // namespace kelsor
