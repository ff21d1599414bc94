// Renumbering a structure component by component.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "structure/structure.h"

namespace kelsor {
namespace {

/// Every atom has at most MaxNeighbours neighbours, each an atom of the structure.
bool NeighboursInRange(const TStructure& structure) {
  for (int i = 1; i <= structure.AtomCount; ++i) {
    const TAtom& a = structure.Atom(i);
    if (a.NeighbourCount < 0 || a.NeighbourCount > MaxNeighbours) return false;
    for (int k = 1; k <= a.NeighbourCount; ++k)
      if (a.Neighbour(k) < 1 || a.Neighbour(k) > structure.AtomCount) return false;
  }
  return true;
}

/// The atoms form one component, counting a bond where the atom of the lower number lists it (as
/// the labelling below does), and every neighbour is an atom of the structure: found with bit sets,
/// spreading from atom 1.
bool OneComponentInRange(const TStructure& structure) {
  const int count = structure.AtomCount;
  if (count > MaxAtoms) return false;
  std::uint32_t adjacent[MaxAtoms + 1] = {};
  for (int i = 1; i <= count; ++i) {
    const TAtom& a = structure.Atom(i);
    if (a.NeighbourCount < 0 || a.NeighbourCount > MaxNeighbours) return false;
    for (int k = 0; k < a.NeighbourCount; ++k) {
      const int n = a.Neighbours[k];
      if (n < 1 || n > count) return false;
      if (n > i) {
        adjacent[i] |= 1u << n;
        adjacent[n] |= 1u << i;
      }
    }
  }
  std::uint32_t reached = 1u << 1;
  std::uint32_t frontier = reached;
  while (frontier != 0) {
    std::uint32_t next = 0;
    for (std::uint32_t bits = frontier; bits != 0; bits &= bits - 1) next |= adjacent[std::countr_zero(bits)];
    frontier = next & ~reached;
    reached |= next;
  }
  return reached == (((1u << count) - 1) << 1);
}

}  // namespace

void TStructure::SortComponents(std::uint8_t& componentCount, std::uint8_t orderInComponent[MaxAtoms],
                                std::uint8_t newNumber[MaxAtoms]) {
  componentCount = 0;
  if (AtomCount == 0) return;
  const int count = AtomCount;

  // Nearly every structure is one component whose atoms keep their numbers; the places after
  // the last atom are cleared, as the renumbering below would leave them.
  if (OneComponentInRange(*this)) {
    componentCount = 1;
    for (int i = 1; i <= count; ++i) {
      orderInComponent[i - 1] = static_cast<std::uint8_t>(i);
      newNumber[i - 1] = static_cast<std::uint8_t>(i);
    }
    std::fill(std::begin(Atoms) + count, std::end(Atoms), TAtom{});
    return;
  }

  // Labelling: every atom ends with the label of its connected component.
  std::uint8_t label[MaxAtoms + 1] = {};
  for (int i = 1; i <= count; ++i) {
    const TAtom& a = Atom(i);
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      const int n = a.Neighbour(k);
      if (i >= n) continue;
      int lab = label[n];
      int other = 0;
      if (label[i] != 0) {
        other = lab;
        lab = label[i];
      }
      if (lab == 0) {
        lab = i;
      } else if (other != 0 && other != lab) {
        for (int j = 1; j <= count; ++j) {
          if (label[j] == other) label[j] = static_cast<std::uint8_t>(lab);
        }
      }
      label[i] = static_cast<std::uint8_t>(lab);
      label[n] = static_cast<std::uint8_t>(lab);
    }
    if (label[i] == 0) label[i] = static_cast<std::uint8_t>(i);
  }

  // Counting: order number of each atom inside its component.
  std::uint8_t componentOfLabel[MaxAtoms + 1] = {};
  std::uint8_t size[MaxAtoms + 1] = {};
  std::uint8_t order[MaxAtoms + 1] = {};
  for (int i = 1; i <= count; ++i) {
    std::uint8_t& c = componentOfLabel[label[i]];
    if (c == 0) c = ++componentCount;
    order[i] = ++size[c];
  }

  // A single component whose atoms name only atoms of the structure keeps every number: only the
  // places after the last atom are cleared, as the renumbering below would leave them.
  if (componentCount == 1 && NeighboursInRange(*this)) {
    for (int i = 1; i <= count; ++i) {
      orderInComponent[i - 1] = order[i];
      newNumber[i - 1] = static_cast<std::uint8_t>(i);
    }
    std::fill(std::begin(Atoms) + count, std::end(Atoms), TAtom{});
    return;
  }

  // Renumbering, one component after the other, into a fresh atom array.
  TAtom work[MaxAtoms] = {};
  int placed = 0;
  int start = 1;
  while (start != 0) {
    const int base = placed;
    const int lab = label[start];
    int next = 0;
    for (int i = start; i <= count; ++i) {
      if (label[i] != lab) {
        if (next == 0 && order[i] == 1) next = i;
        continue;
      }
      TAtom& t = work[placed];
      t = Atom(i);
      for (int k = 1; k <= t.NeighbourCount; ++k) {
        t.Neighbour(k) = static_cast<std::uint8_t>(base + order[t.Neighbour(k)]);
      }
      ++placed;
      orderInComponent[placed - 1] = order[i];
      newNumber[i - 1] = static_cast<std::uint8_t>(placed);
    }
    start = next;
  }
  std::copy(std::begin(work), std::end(work), std::begin(Atoms));
}

}  // namespace kelsor
