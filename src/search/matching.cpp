// Matching a prepared query against one target structure: a backtracking search that places
// the query component by component, grows each component from its start atom, follows
// unbranched chains without choice points and checks ring closures against the pair list.
//
// Every query bond is checked exactly where the search reaches it: as the bond that adds a new
// pair, or as a ring closure onto two atoms already paired. Ring closures are checked from both
// of their ends and leave no marks at other levels, so retrying a branch never leaves a slot of
// another level blocked; a component of a single atom is moved to its next target atom when the
// search falls back to it. Together these make the search exhaustive: it returns true exactly
// when a complete match exists.
//
// Interchangeable query atoms are tried in one order only. Two lone atoms (no bonds) of
// neighbouring components, or two terminal neighbours of one atom on equal bonds, that agree in
// everything the atom test compares can swap their target atoms in any match, and the swapped
// match is met earlier in the search order whenever the later atom holds the lower target. So
// the later atom is tried only on targets beyond the earlier one's: the first match found, and
// the first assignment met for every distinct target atom set, stay the same, while a search
// for all matches no longer walks every permutation of such atoms. With the stereo test the
// terminal neighbours keep every order: their arrangement around the centre decides that test.

#include "chem/element_table.h"
#include "search/match_rules.h"
#include "search/substructure.h"

namespace kelsor {
namespace {

constexpr int MaxSlots = 16;

/// A query atom placed at a branching point (a component start, or an atom whose query atom
/// has two or more neighbours and whose target atom has more than two). Slot tables are
/// indexed by 1-based neighbour slot.
struct TSearchLevel {
  std::uint8_t TargetAtom;
  std::uint8_t QueryAtom;
  std::uint8_t FromTarget;  ///< target atom TargetAtom was reached from; 0 for a component start
  std::uint8_t FromSlot;    ///< slot of FromTarget in TargetAtom's neighbours
  std::uint8_t QuerySlot;   ///< query slot most recently assigned here; 0 none
  bool QueryPending[MaxSlots + 1];
  std::uint8_t TargetSlot[MaxSlots + 1];
  bool TargetFree[MaxSlots + 1];
  bool NoNewPair[MaxSlots + 1];
};

class TSearch {
 public:
  TSearch(TSubStructure& query, const TAtom* target, int targetCount)
      : Query(query), Target(target), TargetCount(targetCount), Options(query.SearchOptions) {}

  bool Run();

 private:
  enum class TStep { FirstStart, ProcessLevel, Try, Retry, Backtrack, LevelExhausted, FallBack,
                     ComponentDone, Match };

  const TAtom& QAtom(int q) const { return Query.Atoms[q - 1]; }
  const TAtom& TAtomOf(int t) const { return Target[t - 1]; }

  bool AtomsCompatible(int q, int t) const;
  /// True when query atoms A and B agree in everything AtomsCompatible compares.
  bool SameAtomTest(int a, int b) const;
  /// Number of neighbour entries of the query that name atom A.
  int ReferencesTo(int a) const;
  /// A query atom without bonds that no other atom names: its component is itself alone.
  bool IsLoneAtom(int a) const { return QAtom(a).NeighbourCount == 0 && ReferencesTo(a) == 0; }
  /// The target atom after which component start q is first tried: beyond the target of the
  /// component placed just before it when both are interchangeable lone atoms, else 0.
  int FirstTargetAfter(int q, int m) const;
  /// The target slot after which query slot k of level lev is first tried: beyond the slot of
  /// the level's previous slot when both lead to interchangeable terminal atoms, else 0.
  int FirstSlotAfter(const TSearchLevel& lev, int k) const;
  bool PlaceComponentStart(int q, int afterT);
  void CreateLevel(int t, int q, int fromT, int fromQ);
  void AppendPair(int t, int q, int parent);
  void DropNewestPair();
  void UndoBranch(int l);
  bool ExtendPair(int k, int s);
  bool ChainStep();
  bool ChiralityAgrees(int l) const;
  void RecordMatch();
  /// The highest level at or below level l that can still change: one with an assigned slot, or a
  /// later component's start (which moves to its next target atom). 0 when none.
  int FallBackLevel(int l) const;
  /// The start of a component other than the first: it can move to its next target atom.
  bool IsMovableComponentStart(int l) const {
    return (Options & SearchComponents) != 0 && l > 1 && Levels[l].FromTarget == 0;
  }

  TSubStructure& Query;
  const TAtom* Target;
  const int TargetCount;
  const std::uint8_t Options;

  int PairCount = 0;
  std::uint8_t Parent[MaxAtoms + 1];                 ///< by 1-based pair number
  std::uint8_t TargetOf[MaxAtoms + 1] = {};          ///< by query atom; 0 while unpaired
  std::uint8_t QueryOf[MaxAtoms + 1] = {};           ///< by target atom; 0 while unpaired
  TSearchLevel Levels[MaxAtoms + 1];                 ///< 1-based
  int Depth = 0;
  int Level = 0;

  // The atoms the last ExtendPair stood on.
  int CurrentQuery = 0, CurrentTarget = 0, FromQuery = 0, FromTarget = 0;
  bool Chain = false;
};

bool TSearch::AtomsCompatible(int q, int t) const {
  const TAtom& qa = QAtom(q);
  const TAtom& ta = TAtomOf(t);
  if (!QueryElementTakes(qa.Element, ta.Element)) return false;
  if (Options & SearchPropertyBits) {
    const int qp = qa.AtomFlags & PropertyBitsMask;
    const int tp = ta.AtomFlags & PropertyBitsMask;
    if (qp != tp && qp != 0 && tp != 0) return false;
  }
  if (Options & SearchAtomLabel) {
    if (qa.AtomLabel != ta.AtomLabel && qa.AtomLabel != 0 && ta.AtomLabel != 0) return false;
  }
  if (Options & SearchExactDegree) {
    if (ta.NeighbourCount != qa.NeighbourCount) return false;
  } else if (ta.NeighbourCount < qa.NeighbourCount) {
    return false;
  }
  return ta.HCount() >= qa.HCount();
}

bool TSearch::SameAtomTest(int a, int b) const {
  const TAtom& x = QAtom(a);
  const TAtom& y = QAtom(b);
  return x.Element == y.Element && x.NeighbourCount == y.NeighbourCount && x.HCount() == y.HCount() &&
         (x.AtomFlags & PropertyBitsMask) == (y.AtomFlags & PropertyBitsMask) && x.AtomLabel == y.AtomLabel;
}

int TSearch::ReferencesTo(int a) const {
  int n = 0;
  for (int i = 1; i <= Query.AtomCount; ++i) {
    const TAtom& atom = QAtom(i);
    for (int k = 1; k <= atom.NeighbourCount; ++k) n += atom.Neighbour(k) == a;
  }
  return n;
}

int TSearch::FirstTargetAfter(int q, int m) const {
  if (m == 0) return 0;
  const int p = Query.ComponentStarts[m - 1];
  if (TargetOf[p] == 0 || !IsLoneAtom(q) || !SameAtomTest(p, q) || !IsLoneAtom(p)) return 0;
  return TargetOf[p];
}

int TSearch::FirstSlotAfter(const TSearchLevel& lev, int k) const {
  const int prev = lev.QuerySlot;
  if (prev == 0 || (Options & SearchStereo) || lev.TargetSlot[prev] == 0) return 0;
  const TAtom& centre = QAtom(lev.QueryAtom);
  const int a = centre.Neighbour(prev);
  const int b = centre.Neighbour(k);
  if (a == b || centre.Bond(prev) != centre.Bond(k) || QAtom(a).NeighbourCount != 1 ||
      !SameAtomTest(a, b) || ReferencesTo(a) != 1 || ReferencesTo(b) != 1)
    return 0;
  return lev.TargetSlot[prev];
}

void TSearch::AppendPair(int t, int q, int parent) {
  ++PairCount;
  Query.MatchPairs[PairCount - 1] = {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(q)};
  Parent[PairCount] = static_cast<std::uint8_t>(parent);
  TargetOf[q] = static_cast<std::uint8_t>(t);
  QueryOf[t] = static_cast<std::uint8_t>(q);
}

void TSearch::DropNewestPair() {
  const TMatchPair p = Query.MatchPairs[PairCount - 1];
  TargetOf[p.Query] = 0;
  QueryOf[p.Target] = 0;
  if (Depth > 0 && Levels[Depth].TargetAtom == p.Target) --Depth;
  --PairCount;
}

void TSearch::CreateLevel(int t, int q, int fromT, int fromQ) {
  TSearchLevel& lev = Levels[++Depth];
  lev.TargetAtom = static_cast<std::uint8_t>(t);
  lev.QueryAtom = static_cast<std::uint8_t>(q);
  lev.FromTarget = static_cast<std::uint8_t>(fromT);
  lev.FromSlot = 0;
  lev.QuerySlot = 0;
  const TAtom& ta = TAtomOf(t);
  for (int s = 1; s <= ta.NeighbourCount; ++s) {
    const bool isFrom = fromT != 0 && ta.Neighbour(s) == fromT;
    lev.TargetFree[s] = !isFrom;
    if (isFrom && lev.FromSlot == 0) lev.FromSlot = static_cast<std::uint8_t>(s);
  }
  const TAtom& qa = QAtom(q);
  for (int s = 1; s <= qa.NeighbourCount; ++s) {
    lev.QueryPending[s] = fromQ == 0 || qa.Neighbour(s) != fromQ;
    lev.TargetSlot[s] = 0;
    lev.NoNewPair[s] = true;
  }
}

bool TSearch::PlaceComponentStart(int q, int afterT) {
  if (TargetOf[q] == 0) {
    for (int t = afterT + 1; t <= TargetCount; ++t) {
      if (QueryOf[t] != 0 || !AtomsCompatible(q, t)) continue;
      AppendPair(t, q, 0);
      CreateLevel(t, q, 0, 0);
      Level = Depth;
      return true;
    }
  }
  Level = Depth;
  return false;
}

void TSearch::UndoBranch(int l) {
  const int t = Levels[l].TargetAtom;
  while (PairCount > 0 && Query.MatchPairs[PairCount - 1].Target != t && Parent[PairCount] != t) {
    DropNewestPair();
  }
  if (PairCount > 0 && Parent[PairCount] == t) DropNewestPair();
}

bool TSearch::ExtendPair(int k, int s) {
  FromQuery = CurrentQuery;
  FromTarget = CurrentTarget;
  const TAtom& fq = QAtom(FromQuery);
  const TAtom& ft = TAtomOf(FromTarget);
  const int q = fq.Neighbour(k);
  const int t = ft.Neighbour(s);
  CurrentQuery = q;
  CurrentTarget = t;
  Chain = false;
  if (!AtomsCompatible(q, t) || !QueryBondTakes(fq.Bond(k), ft.Bond(s))) return false;

  TSearchLevel& cur = Levels[Level];
  const bool fromLevelAtom = FromTarget == cur.TargetAtom;
  if (TargetOf[q] == t) {
    // The bond closes a ring onto atoms already paired.
    if (fromLevelAtom) cur.NoNewPair[k] = true;
    return true;
  }
  if (TargetOf[q] != 0 || QueryOf[t] != 0) return false;

  AppendPair(t, q, FromTarget);
  if (fromLevelAtom) cur.NoNewPair[k] = false;
  if (QAtom(q).NeighbourCount > 1) {
    if (TAtomOf(t).NeighbourCount > 2) {
      CreateLevel(t, q, FromTarget, FromQuery);
    } else {
      Chain = true;  // both atoms have exactly two neighbours: the way on is fixed
    }
  }
  return true;
}

bool TSearch::ChainStep() {
  const TAtom& qa = QAtom(CurrentQuery);
  const TAtom& ta = TAtomOf(CurrentTarget);
  const int k = qa.Neighbour(1) == FromQuery ? 2 : 1;
  const int s = ta.Neighbour(1) == FromTarget ? 2 : 1;
  return ExtendPair(k, s);
}

bool TSearch::ChiralityAgrees(int l) const {
  const TSearchLevel& lev = Levels[l];
  const int d = QAtom(lev.QueryAtom).NeighbourCount;
  // Fewer than three neighbours arrange no configuration to compare.
  if (d < 3) return true;
  int p[MaxSlots + 1];
  for (int i = 1; i <= d; ++i) p[i] = lev.TargetSlot[i] != 0 ? lev.TargetSlot[i] : lev.FromSlot;
  return StereoArrangementAgrees(p, d, TAtomOf(lev.TargetAtom).NeighbourCount);
}

void TSearch::RecordMatch() {
  const int n = Query.AtomCount;
  bool inMatch[MaxAtoms + 1] = {};
  for (int q = 1; q <= n; ++q) inMatch[TargetOf[q]] = true;
  for (const TMatch& known : Query.MatchList) {
    bool same = true;
    for (int q = 0; q < n && same; ++q) {
      const int t = known.Atoms[q];
      same = t >= 1 && t <= MaxAtoms && inMatch[t];
    }
    if (same) return;
  }
  TMatch& match = Query.MatchList.emplace_back();
  for (int q = 1; q <= n; ++q) match.Atoms[q - 1] = TargetOf[q];
}

int TSearch::FallBackLevel(int l) const {
  while (l > 0 && Levels[l].QuerySlot == 0 && !IsMovableComponentStart(l)) --l;
  return l;
}

bool TSearch::Run() {
  const bool stereo = (Options & SearchStereo) != 0;
  const bool allMatches = (Options & SearchAllMatches) != 0;
  bool result = false;
  int candidate = 0;
  int k = 0;
  int s = 0;
  TStep step = TStep::FirstStart;
  for (;;) {
    switch (step) {
      case TStep::FirstStart: {
        while (PairCount > 0) DropNewestPair();
        Depth = 0;
        if (!PlaceComponentStart(Query.StartAtom, candidate)) return result;
        candidate = Query.MatchPairs[0].Target;
        Level = 1;
        step = TStep::ProcessLevel;
        break;
      }
      case TStep::ProcessLevel: {
        TSearchLevel& lev = Levels[Level];
        const int d = QAtom(lev.QueryAtom).NeighbourCount;
        int next = lev.QuerySlot + 1;
        while (next <= d && !lev.QueryPending[next]) ++next;
        if (next <= d) {
          k = next;
          s = FirstSlotAfter(lev, next);
          step = TStep::Try;
        } else if (stereo && QAtom(lev.QueryAtom).IsStereoCentre() && TAtomOf(lev.TargetAtom).IsStereoCentre() &&
                   !ChiralityAgrees(Level)) {
          // A centre that reached this test has at least three neighbours, so its query slot is assigned.
          k = lev.QuerySlot;
          step = TStep::Retry;
        } else if (++Level <= Depth) {
          step = TStep::ProcessLevel;
        } else {
          step = TStep::ComponentDone;
        }
        break;
      }
      case TStep::Try: {
        TSearchLevel& lev = Levels[Level];
        const int nt = TAtomOf(lev.TargetAtom).NeighbourCount;
        int free = s + 1;
        while (free <= nt && !lev.TargetFree[free]) ++free;
        if (free > nt) {
          step = TStep::Backtrack;
          break;
        }
        lev.QuerySlot = static_cast<std::uint8_t>(k);
        lev.TargetSlot[k] = static_cast<std::uint8_t>(free);
        CurrentQuery = lev.QueryAtom;
        CurrentTarget = lev.TargetAtom;
        bool ok = ExtendPair(k, free);
        if (ok) {
          lev.TargetFree[free] = false;
          lev.QueryPending[k] = false;
          while (ok && Chain) ok = ChainStep();
        }
        step = ok ? TStep::ProcessLevel : TStep::Retry;
        break;
      }
      case TStep::Retry: {
        TSearchLevel& lev = Levels[Level];
        s = lev.TargetSlot[k];
        if (s != 0) {
          lev.TargetFree[s] = true;
          if (!lev.NoNewPair[k]) {
            UndoBranch(Level);
            lev.NoNewPair[k] = true;
          }
        }
        step = TStep::Try;
        break;
      }
      case TStep::Backtrack: {
        TSearchLevel& lev = Levels[Level];
        if (lev.TargetSlot[k] > 0) {
          lev.QueryPending[k] = true;
          lev.TargetFree[lev.TargetSlot[k]] = true;
          lev.TargetSlot[k] = 0;
        }
        --k;
        while (k > 0 && lev.TargetSlot[k] == 0) --k;
        lev.QuerySlot = static_cast<std::uint8_t>(k);
        step = k > 0 ? TStep::Retry : TStep::LevelExhausted;
        break;
      }
      case TStep::LevelExhausted: {
        if (IsMovableComponentStart(Level)) {
          const int q = Levels[Level].QueryAtom;
          const int t = Levels[Level].TargetAtom;
          while (PairCount > 0 && Query.MatchPairs[PairCount - 1].Target != t) DropNewestPair();
          DropNewestPair();
          if (PlaceComponentStart(q, t)) {
            step = TStep::ProcessLevel;
            break;
          }
        }
        step = TStep::FallBack;
        break;
      }
      case TStep::FallBack: {
        Level = FallBackLevel(Level);
        if (Level == 0) {
          step = TStep::FirstStart;  // this candidate for the first start is exhausted
        } else if (Levels[Level].QuerySlot != 0) {
          k = Levels[Level].QuerySlot;
          step = TStep::Retry;
        } else {
          step = TStep::LevelExhausted;  // a later component's start moves on
        }
        break;
      }
      case TStep::ComponentDone: {
        if (PairCount >= Query.AtomCount) {
          step = TStep::Match;
          break;
        }
        int highest = 0;
        for (int i = 0; i < PairCount; ++i) {
          if (Query.MatchPairs[i].Query > highest) highest = Query.MatchPairs[i].Query;
        }
        int q = 0;
        int m = 0;
        for (; m < 2 * MaxAtoms && Query.ComponentStarts[m] != 0; ++m) {
          if (Query.ComponentStarts[m] > highest) {
            q = Query.ComponentStarts[m];
            break;
          }
        }
        if (q != 0 && PlaceComponentStart(q, FirstTargetAfter(q, m))) {
          step = PairCount >= Query.AtomCount ? TStep::Match : TStep::ProcessLevel;
        } else {
          Level = Depth;
          step = TStep::FallBack;
        }
        break;
      }
      case TStep::Match: {
        Query.MatchSize = static_cast<std::uint8_t>(PairCount);
        result = true;
        if (!allMatches) return true;
        RecordMatch();
        Level = Depth;
        step = TStep::FallBack;
        break;
      }
    }
  }
}

}  // namespace

bool TSubStructure::Matches(const TAtom* targetAtoms, std::uint8_t targetCount) {
  MatchSize = 0;
  if (AtomCount > targetCount) return false;
  if (AtomCount == 0) {
    // The empty mapping is a complete match of a query without atoms.
    if (SearchOptions & SearchAllMatches) {
      if (MatchList.empty()) MatchList.emplace_back();
    }
    return true;
  }
  TSearch search(*this, targetAtoms, targetCount);
  return search.Run();
}

}  // namespace kelsor
