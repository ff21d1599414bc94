// Construction of the query object and the preparation of a query for the search.
#include "search/substructure.h"

#include <algorithm>
#include <iterator>

namespace kelsor {

TSubStructure::~TSubStructure() = default;

// Records the atom that SortComponents numbered 1 in each component, in ascending atom order and
// ended by 0; FindRings relies on that order to step to the next component. With fewer than two
// components the list is empty and the SearchComponents flag is cleared, so flag and list agree.
std::uint8_t TSubStructure::SplitComponents() {
  std::uint8_t componentCount = 0;
  std::uint8_t orderInComponent[MaxAtoms] = {};
  std::uint8_t newNumber[MaxAtoms] = {};
  SortComponents(componentCount, orderInComponent, newNumber);
  if (componentCount < 2) {
    ComponentStarts[0] = 0;
    SearchOptions &= static_cast<std::uint8_t>(~SearchComponents);
    return componentCount;
  }
  int entries = 0;
  for (int i = 1; i <= AtomCount; ++i) {
    if (orderInComponent[i - 1] == 1) ComponentStarts[entries++] = static_cast<std::uint8_t>(i);
  }
  ComponentStarts[entries] = 0;
  SearchOptions |= SearchComponents;
  return static_cast<std::uint8_t>(entries);
}

void TSubStructure::ClearComponentLinks() {
  for (std::int8_t& link : ComponentLinks) link = 0;
}

std::uint8_t StartScore(const TAtom& atom) {
  // Unsigned 8-bit arithmetic throughout: a score that wraps past 255 ranks the atom low, and
  // which start atom a query gets decides the order in which matches are found.
  std::uint8_t score = static_cast<std::uint8_t>(atom.NeighbourCount);
  std::uint8_t bondSum = 0;
  // The first aromatic bond counts 2 and each later one 1: two sum to 3, three to 4.
  std::uint8_t aromaticAdd = 2;
  for (int k = 1; k <= atom.NeighbourCount && k <= MaxNeighbours; ++k) {
    const std::uint8_t b = atom.Bond(k);
    if (b == BondSingle || b >= BondStereoDown) {
      bondSum = static_cast<std::uint8_t>(bondSum + 1);
    } else if (b == BondAromatic) {
      bondSum = static_cast<std::uint8_t>(bondSum + aromaticAdd);
      aromaticAdd = 1;
    } else {
      bondSum = static_cast<std::uint8_t>(bondSum + b);
      score = static_cast<std::uint8_t>(score + b);
    }
  }
  const int element = atom.Element;
  if (element > 2 && element < 110) {
    int group = PeriodicPosition(atom.Element).Group;
    // Turns a group above 4 into a bond count to compare with bondSum: group 5 gives 3, group 6
    // gives 2.
    if (group > 4) group = 8 - group;
    // Saturated by its explicit bonds: no hydrogens to vary, a distinctive atom.
    if (bondSum >= group) score = static_cast<std::uint8_t>(score + 4);
    if (element != 6) {
      // An element missing from RarityList keeps 9 and so adds 36; the first listed one adds only
      // 4.
      int p = 9;
      for (int r = 0; r < static_cast<int>(sizeof(RarityList)); ++r) {
        if (RarityList[r] == element) {
          p = r + 1;
          break;
        }
      }
      score = static_cast<std::uint8_t>(score + 4 * p);
    }
  }
  return score;
}

void TSubStructure::ChooseStartAtoms() {
  const bool components = (SearchOptions & SearchComponents) != 0;
  int best = 0;
  int bestAtom = 1;
  int m = 1;  // 1-based component number
  for (int i = 1; i <= AtomCount; ++i) {
    if (components && m < 2 * MaxAtoms && ComponentStarts[m] == i) {
      if (m == 1) StartAtom = static_cast<std::uint8_t>(bestAtom);
      // Reaching the next component's first atom closes the range before it. With starts 1, 4, 0,
      // atom 4 stores the best of atoms 1 to 3 in entry 0, then reads entry 1, still 4, as the new
      // default.
      ComponentStarts[m - 1] = static_cast<std::uint8_t>(bestAtom);
      ++m;
      bestAtom = ComponentStarts[m - 1];
      best = 0;
    }
    const int score = StartScore(Atom(i));
    // The strict comparison lets the lowest-numbered atom win a tie.
    if (score > best) {
      best = score;
      bestAtom = i;
    }
  }
  if (components) {
    ComponentStarts[m - 1] = static_cast<std::uint8_t>(bestAtom);
  } else {
    StartAtom = static_cast<std::uint8_t>(bestAtom);
  }
}

void TSubStructure::PrepareQuery() {
  // Folding is skipped when the number of drawn neighbours must match exactly. The split has to
  // come before ChooseStartAtoms, which reads its flag and list and overwrites the entries.
  if ((SearchOptions & SearchExactDegree) == 0) FoldHydrogens(true);
  SplitComponents();
  if (ComponentStarts[0] != 0) ClearComponentLinks();
  ChooseStartAtoms();
}

// Carries over the results of PrepareQuery without running it again. ReferenceMatches makes such a
// copy for each call, so its search works on a local query and not on the plan's shared one.
void TSubStructure::AssignPrepared(const TSubStructure& prepared) {
  Assign(prepared);
  std::copy(std::begin(prepared.ComponentLinks), std::end(prepared.ComponentLinks), std::begin(ComponentLinks));
  std::copy(std::begin(prepared.ComponentStarts), std::end(prepared.ComponentStarts), std::begin(ComponentStarts));
  StartAtom = prepared.StartAtom;
  SearchOptions = prepared.SearchOptions;
  ClearMatchList();
}

}  // namespace kelsor
