// Writing targets into the compact form and back.

#include "structure/compact_target.h"

#include <algorithm>

namespace kelsor {
namespace {

/// True when every neighbour of Atom lies in 1..Count, none is listed twice and the neighbour
/// count fits the compact form.
bool HeldExactly(const TAtom& atom, int count) {
  if (atom.NeighbourCount < 0 || atom.NeighbourCount > CompactSlots) return false;
  unsigned seen = 0;
  for (int k = 1; k <= atom.NeighbourCount; ++k) {
    const int j = atom.Neighbour(k);
    if (j < 1 || j > count) return false;
    if (seen & (1u << j)) return false;
    seen |= 1u << j;
  }
  return true;
}

}  // namespace

void AppendCompactAtoms(const TAtom* atoms, int count, std::vector<TCompactAtom>& out) {
  if (count <= 0) return;
  const std::size_t first = out.size();
  out.resize(first + static_cast<std::size_t>(count));
  TCompactAtom* compact = out.data() + first;
  bool lost = count > MaxAtoms;
  for (int i = 0; i < count; ++i) {
    const TAtom& atom = atoms[i];
    TCompactAtom& c = compact[i];
    c = TCompactAtom{};
    c.Element = atom.Element;
    c.AtomFlags = atom.AtomFlags;
    c.AtomLabel = atom.AtomLabel;
    if (lost || !HeldExactly(atom, count)) {
      lost = true;
      continue;
    }
    c.DegreeAndMarks = static_cast<std::uint8_t>(atom.NeighbourCount);
    for (int k = 1; k <= atom.NeighbourCount; ++k) {
      const int j = atom.Neighbour(k);
      c.NeighbourMask = static_cast<std::uint16_t>(c.NeighbourMask | (1u << (j - 1)));
      TCompactAtom::SetNibble(c.SlotNeighbours, k - 1, j);
      // A code above 15 cannot be held in a nibble.
      if (atom.Bond(k) > 0x0F) lost = true;
      TCompactAtom::SetNibble(c.BondCodes, j - 1, atom.Bond(k));
    }
  }
  if (lost) compact[0].DegreeAndMarks |= CompactLost;
  MarkCompactTarget(compact, count);
}

void MarkCompactTarget(TCompactAtom* atoms, int count) {
  if (count <= 0) return;
  std::uint8_t marks = 0;
  for (int i = 0; i < count; ++i) marks |= atoms[i].DegreeAndMarks & CompactLost;
  if (count > MaxAtoms) marks |= CompactLost;
  for (int i = 0; i < count && marks == 0; ++i) {
    const TCompactAtom& a = atoms[i];
    if (a.NeighbourMask & (1u << i)) marks |= CompactIrregular;  // bonded to itself
    for (int j = 0; j < count; ++j) {
      if ((a.NeighbourMask & (1u << j)) == 0) continue;
      const TCompactAtom& b = atoms[j];
      if ((b.NeighbourMask & (1u << i)) == 0 || b.BondTo(i + 1) != a.BondTo(j + 1)) marks |= CompactIrregular;
    }
  }
  for (int i = 0; i < count; ++i) atoms[i].DegreeAndMarks |= marks;
}

void ExpandAtoms(const TCompactTarget& target, TAtom* out) {
  for (int i = 0; i < target.Count; ++i) {
    const TCompactAtom& c = target.Atoms[i];
    TAtom& atom = out[i];
    atom = TAtom{};
    atom.Element = c.Element;
    atom.AtomFlags = c.AtomFlags;
    atom.AtomLabel = c.AtomLabel;
    atom.NeighbourCount = static_cast<std::int8_t>(c.Degree());
    for (int k = 1; k <= c.Degree(); ++k) {
      const int j = c.SlotNeighbour(k);
      atom.Neighbour(k) = static_cast<std::uint8_t>(j);
      atom.Bond(k) = c.BondTo(j);
    }
  }
}

}  // namespace kelsor
