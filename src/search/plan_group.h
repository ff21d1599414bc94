#pragma once
// Up to sixteen compiled plans searched over one target together. Their atom tests sit side by
// side in shared lookup tables, one 16-bit lane per plan in two halves of eight, so that one lookup
// per field of a target atom answers for every plan which of its query atoms may take that atom;
// the candidates of every plan's query atoms come out of those lanes at once.

#include <cstdint>

#include "search/query_plan.h"
#include "structure/compact_target.h"

namespace kelsor {

class TPlanGroup {
 public:
  static constexpr int Width = 16;
  static constexpr int HalfWidth = 8;  ///< lanes in one 16-byte half of a row

  /// Plans[0..Count-1] (Count at most Width). Plan q searches the target with the computed
  /// hydrogen counts in place of its own when bit q of WithHydrogens is set. The plans must
  /// outlive the group.
  TPlanGroup(const TQueryPlan* plans, int count, unsigned withHydrogens);

  /// The plans (bit q for plan q) that Matches answers: those with their own search and at least
  /// one atom. The others answer through TQueryPlan::Matches.
  unsigned Searched() const { return searched_; }

  /// What the lookup found in one target for every plan of the group: per target atom, one lane
  /// per plan, the query atoms of the plan that may take it (bit p for the atom at position p of
  /// its order).
  struct TLookup {
    /// Rows past the target's atoms are zero up to row 16 in the halves Look fills; eight spare
    /// rows let Look clear them with eight stores per half whatever the count.
    alignas(16) std::uint16_t Rows[MaxAtoms + 8][Width];
    /// The same in one 8-bit lane per plan, when every plan searched has at most eight atoms.
    alignas(16) std::uint8_t Narrow[MaxAtoms + 8][Width];
    /// The target's bonds, each once: one bit per pair of atoms t < j (0-based) that are bonded.
    std::uint64_t Bonds;
  };

  /// The first step over a Regular() target: bit q for each plan q among Which (all of them in
  /// Searched()) whose query atoms all may take some target atom, with at least as many target
  /// atoms among those as it has atoms; no other plan occurs in the target. HCounts holds the
  /// computed hydrogen counts of the target's atoms (may be null when no plan of Which uses them).
  unsigned Look(const TCompactTarget& target, const std::uint8_t* hCounts, unsigned which, TLookup& lookup) const;
  /// The second step: bit q set for each plan q among Lanes (bits of Look's answer) that occurs in
  /// the target, answered as TQueryPlan::Matches answers.
  unsigned Search(const TCompactTarget& target, const TLookup& lookup, unsigned lanes) const;

  /// Both steps.
  unsigned Matches(const TCompactTarget& target, const std::uint8_t* hCounts, unsigned which) const {
    TLookup lookup;
    const unsigned lanes = Look(target, hCounts, which, lookup);
    return lanes != 0 ? Search(target, lookup, lanes) : 0;
  }

 private:
  using TLanes = std::uint16_t[Width];

  using TLookFunction = unsigned (TPlanGroup::*)(const TCompactTarget&, const std::uint8_t*, TLookup&) const;
  /// LookWith over the first Halves halves of the lanes with the tables of Tables: 4 the computed
  /// hydrogen counts, 2 the flags, 1 the labels.
  template <int Halves>
  static TLookFunction LookFor(unsigned tables);
  /// Look's lookup with only the tables some plan needs, over the first Halves halves of the
  /// lanes (those that hold plans); answers the plans that may occur.
  template <int Halves, bool WithHydrogens, bool UsesFlags, bool UsesLabels>
  unsigned LookWith(const TCompactTarget& target, const std::uint8_t* hCounts, TLookup& lookup) const;
  /// LookWith over one 8-bit lane per plan (TLookup::Narrow), for plans of at most eight atoms.
  static TLookFunction NarrowLookFor(unsigned tables);
  template <bool WithHydrogens, bool UsesFlags, bool UsesLabels>
  unsigned NarrowLookWith(const TCompactTarget& target, const std::uint8_t* hCounts, TLookup& lookup) const;
  /// Per target atom (Rows[t], 16-byte aligned) and query bond code, the target atoms bonded to it
  /// by a bond that code takes, from the target's bonds (Bonds as in TLookup). HighCodes: some
  /// plan has a bond of a code 8..15; without, only codes 0..7 are filled.
  template <bool HighCodes>
  void BondRows(const TCompactTarget& target, std::uint64_t bonds, TBondedAtoms* rows) const;

  /// Look's lookup chosen once: [1] when the computed hydrogen counts are given, [0] when not.
  TLookFunction look_[2] = {};
  const TQueryPlan* plans_[Width] = {};
  int count_ = 0;
  unsigned searched_ = 0;
  bool upperHalf_ = false;      ///< some plan sits in the second half of the lanes
  bool usesHydrogens_ = false;  ///< some plan searches with the computed hydrogen counts
  bool usesLabels_ = false;     ///< some plan compares atom labels
  bool usesFlags_ = false;      ///< some plan searching with the target's own flags compares them
  /// Every bond of the plans' search orders takes the target codes its query code stands for
  /// here, so the bonded atoms of a target are worked out once per query code for all the plans.
  bool sharesBonds_ = true;
  bool highCodes_ = false;  ///< some plan has a bond of a query code 8..15
  bool narrow_ = false;     ///< every plan searched has at most eight atoms: Look fills TLookup::Narrow
  std::uint16_t codeTakes_[16] = {};  ///< target codes each query bond code takes
  // Per target code, one lane per query bond code (codes 0..7, then 8..15): all set when the
  // query code is one of the plans' and takes the target code.
  alignas(16) std::uint16_t takenBy_[16][16] = {};
  alignas(16) std::uint16_t atomCount_[Width] = {};  ///< query atoms of each plan searched
  alignas(16) std::uint16_t full_[Width] = {};  ///< every query atom of the plan (all bits for a lane not searched)
  // Per target code, one lane per plan: the query atoms that may take an atom with that code.
  alignas(16) TLanes element_[256] = {};
  alignas(16) TLanes flags_[256] = {};        ///< by the atom's own flags; all set for a lane with hydrogens
  alignas(16) TLanes flagsWithH_[256] = {};   ///< by the flags with computed counts; all set for the others
  alignas(16) TLanes degree_[16] = {};
  alignas(16) TLanes label_[256] = {};
  // The same tables with one 8-bit lane per plan.
  using TNarrowLanes = std::uint8_t[Width];
  alignas(16) TNarrowLanes narrowCount_ = {};
  alignas(16) TNarrowLanes narrowFull_ = {};
  alignas(16) TNarrowLanes narrowElement_[256] = {};
  alignas(16) TNarrowLanes narrowFlags_[256] = {};
  alignas(16) TNarrowLanes narrowFlagsWithH_[256] = {};
  alignas(16) TNarrowLanes narrowDegree_[16] = {};
  alignas(16) TNarrowLanes narrowLabel_[256] = {};
};

}  // namespace kelsor
