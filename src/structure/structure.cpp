/*
 * Edits and checks a connection table in which a bond is stored twice, once in the slot list of
 * either end atom. AddBond writes both halves, ValidityFault looks up the opposite half of a
 * listed bond through FindNeighbour, and DeleteAtom rewrites the neighbour numbers that point to
 * the atom it moves. AddBond and DeleteAtom do not test the table's consistency; ValidityFault
 * does that and stops at the first broken rule, which ValidityFaultText puts into words.
 */
#include "structure/structure.h"

#include <algorithm>

namespace kelsor {

void TStructure::Assign(const TStructure& source) {
  AtomCount = source.AtomCount;
  MinX = source.MinX;
  MinY = source.MinY;
  ScaleX = source.ScaleX;
  ScaleY = source.ScaleY;
  // AtomCount is taken over uncut while the copy stops at MaxAtoms, so ValidityFault can still
  // report TooManyAtoms on the result.
  const int n = AtomCount <= MaxAtoms ? AtomCount : MaxAtoms;
  std::copy_n(source.Atoms, n, Atoms);
}

void TStructure::AddBond(int from, int to, std::uint8_t code) {
  TAtom& first = Atom(from);
  first.Neighbours[first.NeighbourCount] = static_cast<std::uint8_t>(to);
  first.Bonds[first.NeighbourCount] = code;
  ++first.NeighbourCount;
  // For a bond of an atom to itself, second is the same record as first; the count raised above
  // sends this half to the following slot.
  TAtom& second = Atom(to);
  second.Neighbours[second.NeighbourCount] = static_cast<std::uint8_t>(from);
  second.Bonds[second.NeighbourCount] = code;
  ++second.NeighbourCount;
}

int TStructure::FindNeighbour(int atom, int other) const {
  const TAtom& a = Atom(atom);
  for (int k = 1; k <= a.NeighbourCount; ++k) {
    if (a.Neighbour(k) == other) return k;
  }
  return 0;
}

TValidityFault TStructure::ValidityFault() const {
  if (AtomCount > MaxAtoms) return {TValidityRule::TooManyAtoms, 0, 0};
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtom& a = Atom(i);
    if (a.NeighbourCount < 0 || a.NeighbourCount > MaxNeighbours) return {TValidityRule::TooManyNeighbours, i, 0};
    for (int j = 1; j <= a.NeighbourCount; ++j) {
      const int n = a.Neighbour(j);
      // A bond from an atom to itself is never a connection, even when listed only once.
      if (n == i) return {TValidityRule::BondToItself, i, n};
      if (n < 1 || n > AtomCount) return {TValidityRule::NeighbourOutOfRange, i, n};
      const TAtom& b = Atom(n);
      // Atom n may come later in the outer loop and be unchecked so far, so its count is tested
      // before FindNeighbour walks its slots.
      if (b.NeighbourCount > MaxNeighbours) return {TValidityRule::TooManyNeighbours, n, 0};
      if (b.NeighbourCount < 1) return {TValidityRule::BondOnOneSideOnly, i, n};
      const int back = FindNeighbour(n, i);
      if (back == 0) return {TValidityRule::BondOnOneSideOnly, i, n};
      if (b.Bond(back) != a.Bond(j)) return {TValidityRule::BondCodesDisagree, i, n};
    }
    // The loop above can pass a repeat: if atom 1 lists atom 2 twice with one code and atom 2
    // lists atom 1 once, both slots find the same partner slot.
    for (int j = 1; j <= a.NeighbourCount; ++j) {
      for (int k = j + 1; k <= a.NeighbourCount; ++k) {
        if (a.Neighbour(j) == a.Neighbour(k)) return {TValidityRule::NeighbourListedTwice, i, a.Neighbour(j)};
      }
    }
  }
  return {};
}

std::string ValidityFaultText(const TValidityFault& fault) {
  const std::string atom = "atom " + std::to_string(fault.Atom);
  const std::string other = std::to_string(fault.Neighbour);
  switch (fault.Rule) {
    case TValidityRule::Valid: return "";
    case TValidityRule::TooManyAtoms: return "more than " + std::to_string(MaxAtoms) + " atoms";
    case TValidityRule::TooManyNeighbours:
      return atom + " has more than " + std::to_string(MaxNeighbours) + " neighbours";
    case TValidityRule::BondToItself: return atom + " is bonded to itself";
    case TValidityRule::NeighbourOutOfRange: return atom + " names neighbour " + other + ", which does not exist";
    case TValidityRule::BondOnOneSideOnly:
      return "the bond between atoms " + std::to_string(fault.Atom) + " and " + other + " is listed by one atom only";
    case TValidityRule::BondCodesDisagree:
      return "the bond between atoms " + std::to_string(fault.Atom) + " and " + other +
             " has two different bond codes";
    case TValidityRule::NeighbourListedTwice: return atom + " lists neighbour " + other + " twice";
  }
  return "";
}

void TStructure::DeleteAtom(int index) {
  if (index < 1 || index > AtomCount) return;
  const int last = AtomCount;
  if (index != last) {
    // The last atom fills the gap, so numbering stays dense but its number changes: deleting atom
    // 2 of 5 turns atom 5 into atom 2, and slots naming 5 then name 2.
    Atom(index) = Atom(last);
    for (int i = 1; i < last; ++i) {
      TAtom& a = Atom(i);
      for (int k = 1; k <= a.NeighbourCount; ++k) {
        if (a.Neighbour(k) == last) a.Neighbour(k) = static_cast<std::uint8_t>(index);
      }
    }
  }
  --AtomCount;
}

void TStructure::MirrorCoordinates(bool horizontal) {
  MinX = 32000;
  MinY = 32000;
  std::int16_t maxX = -32000;
  std::int16_t maxY = -32000;
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtom& a = Atom(i);
    if (a.X < MinX) MinX = a.X;
    if (a.Y < MinY) MinY = a.Y;
    if (a.X > maxX) maxX = a.X;
    if (a.Y > maxY) maxY = a.Y;
  }
  for (int i = 1; i <= AtomCount; ++i) {
    TAtom& a = Atom(i);
    if (horizontal) {
      // Reflection keeps the bounding box, so MinX stays right: with X from 10 to 50, 20 becomes
      // 10 + 50 - 20 = 40.
      a.X = static_cast<std::int16_t>(MinX + maxX - a.X);
    } else {
      a.Y = static_cast<std::int16_t>(MinY + maxY - a.Y);
    }
  }
}

}  // namespace kelsor
