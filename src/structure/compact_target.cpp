// Writing targets into the compact form and back.

#include "structure/compact_target.h"

#include <algorithm>
#include <bit>

namespace kelsor {

void AppendCompactAtoms(const TAtom* atoms, int count, std::vector<TCompactAtom>& out) {
  if (count <= 0) return;
  // The appended atoms form a target of their own: neighbour numbers count from its first atom,
  // not from the start of out. Its start is kept as an index because resize may move the elements.
  const std::size_t first = out.size();
  out.resize(first + static_cast<std::size_t>(count));
  WriteCompactAtoms(atoms, count, out.data() + first);
}

void WriteCompactAtoms(const TAtom* atoms, int count, TCompactAtom* compact) {
  if (count <= 0) return;
  // What a target that is not held leaves unwritten reads as zero.
  std::fill_n(compact, count, TCompactAtom{});
  // With more than MaxAtoms atoms the loop is skipped, so the records stay zero apart from the
  // marks.
  bool lost = count > MaxAtoms;
  for (int i = 0; i < count && !lost; ++i) {
    const TAtom& atom = atoms[i];
    TCompactAtom& c = compact[i];
    c.Element = atom.Element;
    c.AtomFlags = atom.AtomFlags;
    c.AtomLabel = atom.AtomLabel;
    const int degree = atom.NeighbourCount;
    if (degree < 0 || degree > CompactSlots) {
      lost = true;
      break;
    }
    // Nibble k of Slots is slot k + 1; nibble j - 1 of Codes is the bond to atom j.
    unsigned mask = 0;
    std::uint64_t slots = 0;
    std::uint64_t codes = 0;
    // Neighbours 3 and 1 with codes 2 and 1 give slots 0x13, codes 0x201 and mask 0x5: slots keep
    // the listing order, while codes and mask go by atom number.
    for (int k = 0; k < degree; ++k) {
      const int j = atom.Neighbours[k];
      const int code = atom.Bonds[k];
      // Outside the target, listed twice, or a code above what a nibble holds.
      if (j < 1 || j > count || (mask & (1u << (j - 1))) != 0 || code > 0x0F) {
        lost = true;
        break;
      }
      mask |= 1u << (j - 1);
      slots |= static_cast<std::uint64_t>(j) << (4 * k);
      codes |= static_cast<std::uint64_t>(code) << (4 * (j - 1));
    }
    c.DegreeAndMarks = static_cast<std::uint8_t>(degree);
    c.NeighbourMask = static_cast<std::uint16_t>(mask);
    for (int b = 0; b < MaxAtoms / 2; ++b) {
      c.SlotNeighbours[b] = static_cast<std::uint8_t>(slots >> (8 * b));
      c.BondCodes[b] = static_cast<std::uint8_t>(codes >> (8 * b));
    }
  }
  // Marking the first atom is enough here, since MarkCompactTarget spreads the mark to the others.
  if (lost) compact[0].DegreeAndMarks |= CompactLost;
  MarkCompactTarget(compact, count);
}

void MarkCompactTarget(TCompactAtom* atoms, int count) {
  if (count <= 0) return;
  std::uint8_t marks = 0;
  for (int i = 0; i < count; ++i) marks |= atoms[i].DegreeAndMarks & CompactLost;
  if (count > MaxAtoms) marks |= CompactLost;
  // A lost target is not walked: its masks may be incomplete, and above MaxAtoms the atom numbers
  // would run past the ten nibbles of BondCodes.
  for (int i = 0; i < count && (marks & CompactLost) == 0; ++i) {
    const TCompactAtom& a = atoms[i];
    if (a.NeighbourMask & (1u << i)) marks |= CompactIrregular;  // bonded to itself
    // Each step clears the lowest set bit, so mask 0x5 visits j = 0, then j = 2. Here i and j
    // count from 0, while BondTo takes numbers from 1.
    for (unsigned rest = a.NeighbourMask; rest != 0; rest &= rest - 1) {
      const int j = std::countr_zero(rest);
      if (j >= count) {
        marks |= CompactLost;  // a neighbour outside the target
        break;
      }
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
    // The code is looked up by atom number, not by slot: when slot 1 holds atom 3, its code comes
    // from nibble 2 of BondCodes.
    for (int k = 1; k <= c.Degree(); ++k) {
      const int j = c.SlotNeighbour(k);
      atom.Neighbour(k) = static_cast<std::uint8_t>(j);
      atom.Bond(k) = c.BondTo(j);
    }
  }
}

}  // namespace kelsor
