#pragma once
// Structure codes decoded straight into the compact form of a target, for the S-matrix run's
// block: no TStructure in between, the computed hydrogen counts found on the way.

#include <cstdint>
#include <span>

#include "structure/compact_target.h"

namespace kelsor {

/// Decodes the structure codes of one record (the layout DecodeStructureCodes reads) into Atoms
/// (room for MaxAtoms) as AppendCompactAtoms writes the structure DecodeStructureCodes gives, and
/// answers its atom count. Only an ordinary structure is taken: -1 (Atoms undefined) for codes
/// that are cut off, more than MaxAtoms atoms, a neighbour outside the structure, listed twice or
/// the atom itself, and a bond its two atoms do not give alike; DecodeStructureCodes tells what
/// is wrong with those. With ComputedHCounts (room for MaxAtoms) each atom's hydrogen count as
/// TStructure::ComputeHydrogens gives it is written there, and a hydrogen atom with one neighbour
/// (which folding hydrogens would take away) also answers -1.
int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms, std::uint8_t* computedHCounts);

}  // namespace kelsor
