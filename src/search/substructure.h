#pragma once
// The query object of the substructure search: a structure plus the state of its preparation,
// its matching against target structures and the aromatic ring perception.

#include <cstdint>
#include <vector>

#include "platform/message_pump.h"
#include "search/match_rules.h"
#include "structure/structure.h"

namespace kelsor {

/// SearchOptions bits.
inline constexpr std::uint8_t SearchAllMatches = 0x01;    ///< collect every distinct match
inline constexpr std::uint8_t SearchExactDegree = 0x02;   ///< neighbour counts must be equal
inline constexpr std::uint8_t SearchComponents = 0x04;    ///< the query has several components
inline constexpr std::uint8_t SearchPropertyBits = 0x08;  ///< compare AtomFlags bits 4-6
inline constexpr std::uint8_t SearchStereo = 0x10;        ///< test the configuration at stereo centres
inline constexpr std::uint8_t SearchAtomLabel = 0x40;     ///< compare AtomLabel

/// Elements that make a good start atom, the rarest last: O, N, S, Cl, Si, Br, P, F.
inline constexpr std::uint8_t RarityList[] = {8, 7, 16, 17, 14, 35, 15, 9};

/// Ring list limits of the aromatic ring perception.
inline constexpr int MaxRings = 499;
inline constexpr int MaxRingSize = 30;

/// RingClass values.
inline constexpr std::uint8_t RingNotAromatic = 0;
inline constexpr std::uint8_t RingAromatic = 1;
inline constexpr std::uint8_t RingWithQueryBond = 2;

/// One ring found by the perception: its atoms in ring order.
struct TRingRecord {
  std::uint8_t RingAtoms[MaxRingSize];  ///< RingAtoms[p - 1] is ring position p
  std::uint8_t RingClass;
  std::uint8_t RingSize;
};
static_assert(sizeof(TRingRecord) == 32);

/// The rings found by the perception, smallest first, at most MaxRings.
using TRingList = std::vector<TRingRecord>;

/// One distinct match of a search that collects all matches.
struct TMatch {
  std::uint8_t Atoms[MaxAtoms] = {};  ///< Atoms[q - 1]: target atom matched to query atom q
};

/// One pair of the current mapping.
struct TMatchPair {
  std::uint8_t Target = 0;
  std::uint8_t Query = 0;
};

/// Score of an atom as the place where the search of its component begins.
std::uint8_t StartScore(const TAtom& atom);

/// A structure with the search state. Owns its match list, so it is not copied; load a
/// structure into it with Assign or by copying Atoms and AtomCount.
class TSubStructure : public TStructure {
 public:
  TSubStructure() = default;
  virtual ~TSubStructure();
  TSubStructure(const TSubStructure&) = delete;
  TSubStructure& operator=(const TSubStructure&) = delete;

  std::uint8_t MatchSize = 0;             ///< pairs of the last complete match
  TMatchPair MatchPairs[MaxAtoms] = {};   ///< the mapping in the order its pairs were made
  std::int8_t ComponentLinks[MaxAtoms] = {};
  std::uint8_t ComponentStarts[2 * MaxAtoms] = {};  ///< start atom per component, then 0
  std::uint8_t StartAtom = 0;
  std::uint8_t SearchOptions = 0;
  std::vector<TMatch> MatchList;  ///< distinct matches collected with SearchAllMatches, oldest first

  void ClearMatchList() { MatchList.clear(); }
  /// Renumbers the atoms component by component, fills ComponentStarts with the first atom of
  /// each component and sets or clears SearchComponents. Returns the component count.
  std::uint8_t SplitComponents();
  void ClearComponentLinks();
  /// Sets StartAtom and each component's start to its atom with the highest StartScore.
  void ChooseStartAtoms();
  /// The preparation of a loaded query: folds hydrogens unless SearchExactDegree, splits
  /// components, clears component links when there are several, chooses start atoms.
  void PrepareQuery();
  /// Takes over the structure and the preparation of Prepared (not its matches), so that
  /// several searchers, one per thread, search with the same prepared query.
  void AssignPrepared(const TSubStructure& prepared);

  /// True when the prepared query occurs in the target (TargetCount atoms from TargetAtoms).
  /// Sets MatchSize and MatchPairs; with SearchAllMatches appends new distinct matches to
  /// MatchList. A query with no atoms occurs in every target.
  bool Matches(const TAtom* targetAtoms, std::uint8_t targetCount);
  bool Matches(const TStructure& target) { return Matches(target.Atoms, target.AtomCount); }

  /// True when any bond of the structure has the aromatic code.
  bool HasAromaticBond() const;
  /// Recodes the bonds of every ring with aromatic character to the aromatic code. Renumbers
  /// the atoms component by component when the structure has three atoms or more. One pending
  /// message is dispatched per ring found.
  void PerceiveAromaticRings(TMessagePump& pump);
  /// PerceiveAromaticRings for a table the caller found consistent (IsValid) already.
  void PerceiveAromaticRingsOfConsistentTable(TMessagePump& pump);
  /// Enumerates the rings of every component, smallest first.
  TRingList FindRings(TMessagePump& pump);
  /// Records the rings closing on the paths from Start; Start ends on the last atom visited.
  void SearchRingsFrom(std::uint8_t& start, TRingList& rings, TMessagePump& pump);
  void ClassifyRings(TRingList& rings) const;
  void MarkAromaticRings(const TRingList& rings);

 private:
  static void InsertRing(const std::uint8_t* atoms, int size, TRingList& rings);
};

}  // namespace kelsor
