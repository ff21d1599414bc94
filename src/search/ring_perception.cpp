// Aromatic ring perception: enumerates the rings of a structure without aromatic bonds and
// recodes the bonds of every ring with aromatic character, so that a ring drawn with
// alternating single and double bonds compares equal to one drawn with aromatic bonds.

#include <cstring>

#include "search/substructure.h"

namespace kelsor {

bool TSubStructure::HasAromaticBond() const {
  const int count = AtomCount < MaxAtoms ? AtomCount : MaxAtoms;
  for (int i = 1; i <= count; ++i) {
    const TAtom& a = Atom(i);
    for (int k = 1; k <= a.NeighbourCount && k <= MaxNeighbours; ++k) {
      if (a.Bond(k) == BondAromatic) return true;
    }
  }
  return false;
}

void TSubStructure::PerceiveAromaticRings(TMessagePump& pump) {
  // An inconsistent table is refused by the structure sets anyway; its neighbour numbers
  // cannot be trusted to stay inside the atom array.
  if (AtomCount < 3 || !IsValid()) return;
  PerceiveAromaticRingsOfConsistentTable(pump);
}

void TSubStructure::PerceiveAromaticRingsOfConsistentTable(TMessagePump& pump) {
  if (AtomCount < 3) return;
  TRingList rings = FindRings(pump);
  if (rings.empty()) return;
  ClassifyRings(rings);
  MarkAromaticRings(rings);
}

TRingList TSubStructure::FindRings(TMessagePump& pump) {
  TRingList rings;
  std::uint8_t start = 1;
  const std::uint8_t components = SplitComponents();
  if (components < 2) {
    SearchRingsFrom(start, rings, pump);
    return rings;
  }
  do {
    SearchRingsFrom(start, rings, pump);
    std::uint8_t next = 0;
    for (int m = 0; m < 2 * MaxAtoms && ComponentStarts[m] != 0; ++m) {
      if (ComponentStarts[m] > start) {
        next = ComponentStarts[m];
        break;
      }
    }
    start = next;
  } while (start != 0);
  return rings;
}

void TSubStructure::SearchRingsFrom(std::uint8_t& start, TRingList& rings, TMessagePump& pump) {
  // Atoms with fewer than two neighbours lie on no ring.
  while (start < AtomCount && Atom(start).NeighbourCount <= 1) ++start;
  if (start < 1 || start > AtomCount || Atom(start).NeighbourCount < 2) return;

  struct TBranch {
    std::uint8_t Atom;
    std::uint8_t Slot;
    std::uint8_t Prev;
    std::uint8_t Length;
  };
  std::uint8_t path[MaxAtoms + 1];  // 1-based; the path is simple, so ten atoms at most
  TBranch stack[MaxAtoms];
  int depth = 0;
  int length = 0;
  int cur = start;
  int prev = 0;

  enum class TStep { StepOnto, ClosureTest, Backtrack };
  TStep step = TStep::StepOnto;
  for (;;) {
    switch (step) {
      case TStep::StepOnto: {
        if (length == MaxAtoms) {  // a simple path never gets here
          step = TStep::Backtrack;
          break;
        }
        path[++length] = static_cast<std::uint8_t>(cur);
        const TAtom& a = Atom(cur);
        const int k = a.Neighbour(1) == prev ? 2 : 1;
        if (a.NeighbourCount > 2 || length == 1) {
          stack[depth++] = {static_cast<std::uint8_t>(cur), static_cast<std::uint8_t>(k),
                            static_cast<std::uint8_t>(prev), static_cast<std::uint8_t>(length)};
        }
        prev = cur;
        cur = a.Neighbour(k);
        step = Atom(cur).NeighbourCount < 2 ? TStep::Backtrack : TStep::ClosureTest;
        break;
      }
      case TStep::ClosureTest: {
        int b = 0;
        for (int e = 0; e < depth; ++e) {
          if (stack[e].Atom == cur) {
            b = stack[e].Length;
            break;
          }
        }
        if (b == 0) {
          step = TStep::StepOnto;
          break;
        }
        pump.DispatchOne();
        if (length - b < MaxRingSize) InsertRing(&path[b], length - b + 1, rings);
        step = TStep::Backtrack;
        break;
      }
      case TStep::Backtrack: {
        if (depth == 0) return;
        TBranch& top = stack[depth - 1];
        cur = top.Atom;
        start = top.Atom;
        length = top.Length;
        const TAtom& a = Atom(cur);
        int k = top.Slot + 1;
        while (k <= a.NeighbourCount && a.Neighbour(k) == top.Prev) ++k;
        if (k > a.NeighbourCount) {
          --depth;
          break;
        }
        top.Slot = static_cast<std::uint8_t>(k);
        prev = cur;
        cur = a.Neighbour(k);
        step = Atom(cur).NeighbourCount < 2 ? TStep::Backtrack : TStep::ClosureTest;
        break;
      }
    }
  }
}

void TSubStructure::InsertRing(const std::uint8_t* atoms, int size, TRingList& rings) {
  // A full list keeps the smallest rings: a ring no smaller than its largest is not taken.
  if (rings.size() >= static_cast<std::size_t>(MaxRings) && size >= rings.back().RingSize) return;
  bool inRing[MaxAtoms + 1] = {};
  for (int p = 0; p < size; ++p) inRing[atoms[p]] = true;
  auto at = rings.begin();
  while (at != rings.end() && at->RingSize < size) ++at;
  for (; at != rings.end() && at->RingSize == size; ++at) {
    bool same = true;
    for (int p = 0; p < size && same; ++p) same = inRing[at->RingAtoms[p]];
    if (same) return;
  }
  TRingRecord ring{};
  std::memcpy(ring.RingAtoms, atoms, static_cast<std::size_t>(size));
  ring.RingClass = RingNotAromatic;
  ring.RingSize = static_cast<std::uint8_t>(size);
  rings.insert(at, ring);
  // The largest ring of a full list makes room.
  if (rings.size() > static_cast<std::size_t>(MaxRings)) rings.pop_back();
}

void TSubStructure::ClassifyRings(TRingList& rings) const {
  for (TRingRecord& ring : rings) {
    const int size = ring.RingSize;
    if ((size - 2) % 4 != 0) {
      ring.RingClass = RingNotAromatic;
      continue;
    }
    int ringClass = RingAromatic;
    int nitrogens = 0;
    bool seenAromatic = false;
    // The alternation starts at the first single or double bond of the ring; bonds of code 0
    // and 3 before it give no starting value.
    bool haveAlternation = false;
    bool previousDouble = false;
    for (int pos = 1; ringClass == RingAromatic && pos <= size; ++pos) {
      const int a = ring.RingAtoms[pos - 1];
      const int next = pos < size ? ring.RingAtoms[pos] : ring.RingAtoms[0];
      const int element = Atom(a).Element;
      if (element < 6) ringClass = RingNotAromatic;
      if (element == 7 && ++nitrogens > size / 2) ringClass = RingNotAromatic;
      const int slot = FindNeighbour(a, next);
      int b = slot != 0 ? Atom(a).Bond(slot) : BondNone;
      if (b == BondStereoDown) b = BondSingle;
      if (b > BondAromatic) {
        ringClass = RingWithQueryBond;
      } else if (seenAromatic && b < BondAromatic) {
        ringClass = RingNotAromatic;
      } else if (b == BondSingle || b == BondDouble) {
        const bool isDouble = b == BondDouble;
        if (haveAlternation && isDouble == previousDouble) ringClass = RingNotAromatic;
        previousDouble = isDouble;
        haveAlternation = true;
      } else if (b == BondAromatic) {
        seenAromatic = true;
      }
    }
    ring.RingClass = static_cast<std::uint8_t>(ringClass);
  }
}

void TSubStructure::MarkAromaticRings(const TRingList& rings) {
  for (const TRingRecord& ring : rings) {
    if (ring.RingClass != RingAromatic) continue;
    for (int pos = 1; pos <= ring.RingSize; ++pos) {
      const int a = ring.RingAtoms[pos - 1];
      const int next = pos < ring.RingSize ? ring.RingAtoms[pos] : ring.RingAtoms[0];
      const int forward = FindNeighbour(a, next);
      const int backward = FindNeighbour(next, a);
      if (forward != 0) Atom(a).Bond(forward) = BondAromatic;
      if (backward != 0) Atom(next).Bond(backward) = BondAromatic;
    }
  }
}

}  // namespace kelsor
