#include "structure/structure.h"

#include <algorithm>

namespace kelsor {

void TStructure::Assign(const TStructure& source) {
  AtomCount = source.AtomCount;
  MinX = source.MinX;
  MinY = source.MinY;
  ScaleX = source.ScaleX;
  ScaleY = source.ScaleY;
  const int n = AtomCount <= MaxAtoms ? AtomCount : MaxAtoms;
  std::copy_n(source.Atoms, n, Atoms);
}

void TStructure::AddBond(int from, int to, std::uint8_t code) {
  TAtom& first = Atom(from);
  first.Neighbours[first.NeighbourCount] = static_cast<std::uint8_t>(to);
  first.Bonds[first.NeighbourCount] = code;
  ++first.NeighbourCount;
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

bool TStructure::IsValid() const {
  if (AtomCount > MaxAtoms) return false;
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtom& a = Atom(i);
    if (a.NeighbourCount < 0 || a.NeighbourCount > MaxNeighbours) return false;
    for (int j = 1; j <= a.NeighbourCount; ++j) {
      const int n = a.Neighbour(j);
      // A bond from an atom to itself is never a connection, even when listed only once.
      if (n < 1 || n > AtomCount || n == i) return false;
      const TAtom& b = Atom(n);
      if (b.NeighbourCount < 1 || b.NeighbourCount > MaxNeighbours) return false;
      const int back = FindNeighbour(n, i);
      if (back == 0) return false;
      if (b.Bond(back) != a.Bond(j)) return false;
    }
    for (int j = 1; j <= a.NeighbourCount; ++j) {
      for (int k = j + 1; k <= a.NeighbourCount; ++k) {
        if (a.Neighbour(j) == a.Neighbour(k)) return false;
      }
    }
  }
  return true;
}

void TStructure::DeleteAtom(int index) {
  if (index < 1 || index > AtomCount) return;
  const int last = AtomCount;
  if (index != last) {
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
      a.X = static_cast<std::int16_t>(MinX + maxX - a.X);
    } else {
      a.Y = static_cast<std::int16_t>(MinY + maxY - a.Y);
    }
  }
}

}  // namespace kelsor
