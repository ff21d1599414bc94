// Compiling a prepared query into a search order with table-driven atom and bond tests, and the
// search over a compact target: for each position of the order in turn, the candidates (target
// atoms the query atom may take, next to the images of earlier atoms, not yet used), the feasibility of
// one candidate (every bond back to an earlier position has an image that the query bond takes),
// extend (take the candidate) and backtrack (give it back and try the next).

#include "search/query_plan.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "chem/element_table.h"
#include "search/match_rules.h"

namespace kelsor {
namespace {

/// How strongly an element narrows the candidates: "Q" not at all, "A", carbon and hydrogen
/// little, the heteroatoms of RarityList more the rarer, any other element most.
int ElementWeight(std::uint8_t element) {
  switch (element) {
    case QueryAtomQ: return 0;
    case QueryAtomA: return 1;
    case 6: return 2;
    case 1: return 3;
    default: break;
  }
  for (int i = 0; i < static_cast<int>(std::size(RarityList)); ++i) {
    if (RarityList[i] == element) return 4 + i;
  }
  return 4 + static_cast<int>(std::size(RarityList));
}

/// Atom A narrows the candidates more than atom B would as the next atom of the order.
int Constraint(const TAtom& atom) {
  return ElementWeight(atom.Element) * 64 + atom.NeighbourCount * 4 + std::min(atom.HCount(), 3);
}

/// The number of connected components of a consistent connection table.
int ComponentCount(const TStructure& s) {
  std::uint16_t seen = 0;
  int components = 0;
  for (int start = 1; start <= s.AtomCount; ++start) {
    if (seen & (1u << (start - 1))) continue;
    ++components;
    int stack[MaxAtoms];
    int top = 0;
    stack[top++] = start;
    seen = static_cast<std::uint16_t>(seen | (1u << (start - 1)));
    while (top > 0) {
      const TAtom& a = s.Atom(stack[--top]);
      for (int k = 1; k <= a.NeighbourCount; ++k) {
        const int j = a.Neighbour(k);
        if (seen & (1u << (j - 1))) continue;
        seen = static_cast<std::uint16_t>(seen | (1u << (j - 1)));
        stack[top++] = j;
      }
    }
  }
  return components;
}

}  // namespace

TQueryPlan TQueryPlan::Compile(const TSubStructure& prepared) {
  TQueryPlan plan;
  auto reference = std::make_shared<TSubStructure>();
  reference->AssignPrepared(prepared);
  plan.Reference = reference;
  const TSubStructure& query = *reference;
  const int n = query.AtomCount;
  plan.Count = n;
  const std::uint8_t options = query.SearchOptions;
  plan.OwnSearch = n <= MaxAtoms && query.IsValid() &&
                   ((options & SearchComponents) != 0 || ComponentCount(query) <= 1);
  if (!plan.OwnSearch) return plan;

  // The search order: each component from its most constraining atom, then always the atom with
  // the most bonds to atoms already placed, the more constraining one first among equals.
  int position[MaxAtoms];
  std::fill(std::begin(position), std::end(position), -1);
  for (int p = 0; p < n; ++p) {
    int best = -1;
    int bestBonds = -1;
    int bestConstraint = -1;
    for (int q = 0; q < n; ++q) {
      if (position[q] >= 0) continue;
      const TAtom& a = query.Atoms[q];
      int bonds = 0;
      for (int k = 1; k <= a.NeighbourCount; ++k) bonds += position[a.Neighbour(k) - 1] >= 0;
      const int constraint = Constraint(a);
      if (bonds > bestBonds || (bonds == bestBonds && constraint > bestConstraint)) {
        best = q;
        bestBonds = bonds;
        bestConstraint = constraint;
      }
    }
    position[best] = p;
    TStep& step = plan.Order[p];
    step.Atom = static_cast<std::uint8_t>(best);
    const TAtom& a = query.Atoms[best];
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      const int earlier = position[a.Neighbour(k) - 1];
      if (earlier < 0 || earlier == p) continue;
      TBackBond& back = step.Back[step.BackCount++];
      back.Position = static_cast<std::uint8_t>(earlier);
      back.Code = static_cast<std::uint8_t>(a.Bond(k) & 0x0F);
      back.Takes = 0;
      for (int code = 0; code < 16; ++code) {
        if (QueryBondTakes(a.Bond(k), static_cast<TBondCode>(code))) back.Takes |= static_cast<std::uint16_t>(1u << code);
      }
    }
  }

  // The atom tests, one table per field of the target atom, with the bit of each query atom's
  // position in the order.
  for (int q = 0; q < n; ++q) {
    const TAtom& a = query.Atoms[q];
    const auto bit = static_cast<std::uint16_t>(1u << position[q]);
    for (int code = 0; code < 256; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      if (QueryElementTakes(a.Element, c)) plan.ElementTakes[code] |= bit;
      bool flagsOk = (code & HCountMask) >= a.HCount();
      if (options & SearchPropertyBits) {
        const int qp = a.AtomFlags & PropertyBitsMask;
        const int tp = code & PropertyBitsMask;
        flagsOk = flagsOk && (qp == tp || qp == 0 || tp == 0);
      }
      if (flagsOk) plan.FlagsTakes[code] |= bit;
      const bool labelOk = (options & SearchAtomLabel) == 0 || a.AtomLabel == code || a.AtomLabel == 0 || code == 0;
      if (labelOk) plan.LabelTakes[code] |= bit;
    }
    for (int degree = 0; degree < 16; ++degree) {
      const bool ok = (options & SearchExactDegree) ? degree == a.NeighbourCount : degree >= a.NeighbourCount;
      if (ok) plan.DegreeTakes[degree] |= bit;
    }
  }

  for (int p = 0; p < n; ++p) {
    plan.FirstBack[p] = plan.Order[p].Back[0];
    plan.BackCounts[p] = plan.Order[p].BackCount;
  }
  plan.Connected = n <= 1 || std::all_of(plan.Order + 1, plan.Order + n, [](const TStep& step) { return step.BackCount > 0; });

  if (options & SearchStereo) {
    for (int q = 0; q < n; ++q) {
      plan.TestsStereo = plan.TestsStereo || (query.Atoms[q].IsStereoCentre() && query.Atoms[q].NeighbourCount >= 3);
    }
  }
  return plan;
}

bool TQueryPlan::Matches(const TCompactTarget& target) const {
  if (!target.Exact()) throw std::invalid_argument("a target the compact form does not hold");
  if (!OwnSearch || !target.Regular()) return ReferenceMatches(target);
  if (Count == 0) return true;
  if (Count > target.Count) return false;
  std::uint16_t candidates[MaxAtoms];
  if (!FindCandidates(target, candidates)) return false;
  return Search(target, candidates);
}

bool TQueryPlan::ReferenceMatches(const TCompactTarget& target) const {
  TAtom atoms[MaxAtoms];
  ExpandAtoms(target, atoms);
  TSubStructure query;
  query.AssignPrepared(*Reference);
  return query.Matches(atoms, target.Count);
}

bool TQueryPlan::FindCandidates(const TCompactTarget& target, std::uint16_t* candidates) const {
  // First the query atoms each target atom may serve; unless every query atom is among them, no
  // match exists and the candidates are not needed.
  std::uint16_t takers[MaxAtoms];
  unsigned served = 0;
  for (int t = 0; t < target.Count; ++t) {
    const TCompactAtom& a = target.Atoms[t];
    takers[t] = static_cast<std::uint16_t>(ElementTakes[a.Element] & FlagsTakes[a.AtomFlags] &
                                           DegreeTakes[a.Degree()] & LabelTakes[a.AtomLabel]);
    served |= takers[t];
  }
  if (served != (1u << Count) - 1) return false;
  std::fill(candidates, candidates + Count, std::uint16_t{0});
  unsigned used = 0;
  for (int t = 0; t < target.Count; ++t) {
    unsigned bits = takers[t];
    used += bits != 0;
    while (bits != 0) {
      const int q = std::countr_zero(bits);
      bits &= bits - 1;
      candidates[q] = static_cast<std::uint16_t>(candidates[q] | (1u << t));
    }
  }
  // Fewer target atoms that any query atom may take than query atoms: no match.
  return static_cast<int>(used) >= Count;
}

std::uint16_t TQueryPlan::Feasible(const TCompactAtom& image, unsigned takes) {
  unsigned bonded = 0;
  for (unsigned neighbours = image.NeighbourMask; neighbours != 0; neighbours &= neighbours - 1) {
    const int j = std::countr_zero(neighbours);
    bonded |= ((takes >> TCompactAtom::Nibble(image.BondCodes, j)) & 1u) << j;
  }
  return static_cast<std::uint16_t>(bonded);
}

bool TQueryPlan::Search(const TCompactTarget& target, const std::uint16_t* candidates) const {
  // The bonds read from the target's atoms each time.
  struct TFromTarget {
    const TCompactTarget& Target;
    unsigned Read(const TBackBond& back, int image) const { return Feasible(Target.Atoms[image], back.Takes); }
  } bonds{target};
  return SearchWith(target, candidates, bonds);
}

bool TQueryPlan::StereoAgrees(const TCompactTarget& target, const std::uint8_t* images) const {
  int imageOf[MaxAtoms];
  for (int p = 0; p < Count; ++p) imageOf[Order[p].Atom] = images[p];
  for (int q = 0; q < Count; ++q) {
    const TAtom& centre = Reference->Atoms[q];
    const TCompactAtom& image = target.Atoms[imageOf[q]];
    const int d = centre.NeighbourCount;
    if (!centre.IsStereoCentre() || (image.AtomFlags & StereoFlag) == 0 || d < 3) continue;
    // The target slots of the centre's neighbours, in the order of the query's slots.
    int slot[MaxNeighbours + 1];
    for (int i = 1; i <= d; ++i) slot[i] = image.SlotOf(imageOf[centre.Neighbour(i) - 1] + 1);
    const bool agrees = StereoArrangementAgrees(slot, d, image.Degree());
    if (!agrees) return false;
  }
  return true;
}

}  // namespace kelsor
