#pragma once
// Counts that rule out a match before the search: a query needs, for every kind of atom and
// bond, at least as many distinct target atoms and bonds that can take them.

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "structure/compact_target.h"
#include "structure/structure.h"

namespace kelsor {

class TSubStructure;

/// 24 counts of one byte (each at most 127), eight to a 64-bit word. For a target they count
/// what it has, for a query what a target needs: a match maps query atoms to distinct target
/// atoms and query bonds to distinct target bonds, so every count of a target the query occurs in
/// is at least the query's.
///
///   atoms by element: C, N, O, S, H, F, Cl, Br, P, other elements of even and of odd number, and
///     the atoms an "A" query atom takes;
///   bonds: those that query codes 1 (single), 2, 3, 4, 10, 9 and 8 (every bond) take;
///   the sum of the hydrogen counts; atoms with at least 2, 3 and 4 neighbours.
///
/// A target atom or bond counts in every set its code lies in. A query atom or bond counts in a
/// set only when every target code it takes (search/match_rules.h) lies in that set; so "Q" and a
/// bond of code 8 need only an atom and a bond, and "A" one of the atoms "A" takes, which include
/// a target "A". The sets a query code counts in are worked out from those rules, once.
///
/// Besides the counts, three 64-bit sets of features: a query's features must all be among the
/// target's. Elements fall into eight classes (C, N, O, S, Cl, H, F/Br/I, every other element),
/// bond codes into four kinds (single for codes 1 and 6, double, triple, aromatic).
///   Features[0] and [1]: bonds by the classes of their two atoms and their kind;
///   Features[2]: atoms by class with at least 1, 2, 3 and 4 neighbours, and with at least 1, 2
///     and 3 hydrogens.
/// A query atom has a class, and a query bond a kind, only when every target code it takes has
/// that same class or kind ("Q", "A" and codes 8, 9 and 10 have none); a target atom has at least
/// the neighbours and hydrogens of its query atom, so every feature of a query is one of each
/// target it occurs in.
///
/// A structure whose connection table is not consistent gives a target that has everything and a
/// query that needs nothing.
struct TMatchScreen {
  std::uint64_t Counts[3] = {};
  std::uint64_t Features[3] = {};
};

/// What TargetScreen gives for a regular target, gathered one atom and one neighbour at a time,
/// as a decoder meets them: the atoms in order, every atom with Atom (its index, 0-based, and
/// element) before its neighbours, every bond twice with Neighbour (the index of the atom listing
/// it, the index of the other atom, below MaxAtoms, and the code), once from each of its atoms,
/// and every atom's neighbour count with Degree. The hydrogen counts are taken as 0; Take then answers the screen
/// and starts the next.
class TTargetScreenBuilder {
 public:
  /// The counts of one code as one-byte increments in the three words of the counts.
  struct TPackedCounts {
    std::uint64_t Words[3];
  };
  /// What the builder adds per code, worked out once.
  struct TTables {
    TPackedCounts Atoms[256];
    /// The counts of bonds of a code: bytes 4 to 11 of the counts (the last four of the second
    /// word, the first four of the third) as the eight bytes of one word.
    std::uint64_t Bonds[16];
    std::uint8_t Classes[256];  ///< the feature class (0..7) of each element
    /// What an atom adds by its neighbours: the counts of atoms with at least 2, 3 and 4
    /// neighbours (the third word) and the neighbour features, by the atom's class (rows) and
    /// neighbour count (columns, 4 and up alike).
    struct TDegreeParts {
      std::uint64_t Counts;
      std::uint64_t Features;
    };
    TDegreeParts Degrees[8][5];
    /// The feature bit (0..127) of a bond between two classes with a code; NoFeature (beyond the
    /// features) for a code without a kind and for the class Unread.
    std::uint8_t BondFeatures[9][9][16];
  };
  static constexpr std::uint8_t NoFeature = 128;
  /// The class of an atom not read yet.
  static constexpr std::uint8_t Unread = 8;

  TTargetScreenBuilder() : tables_(Tables()) {}

  void Atom(int index, std::uint8_t element) {
    classes_[index] = tables_.Classes[element];
    // The counts of atoms lie in the first two words.
    const TPackedCounts& counts = tables_.Atoms[element];
    words_[0] += counts.Words[0];
    words_[1] += counts.Words[1];
  }
  /// Other below MaxAtoms, code below 16.
  void Neighbour(int index, unsigned other, unsigned code) {
    // Counted from both atoms of the bond: halved when taken.
    bondsTwice_ += tables_.Bonds[code];
    // The feature from the atom listed second, which knows the class of both: an atom not read
    // yet has the class Unread, which has no feature (a bit of the third word, which is dropped).
    const std::uint8_t bit = tables_.BondFeatures[classes_[index]][classes_[other]][code];
    bondFeatures_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
  /// Degree 0..MaxNeighbours.
  void Degree(int index, int degree) {
    const TTables::TDegreeParts& parts = tables_.Degrees[classes_[index]][degree < 4 ? degree : 4];
    words_[2] += parts.Counts;
    atomFeatures_ |= parts.Features;
  }
  TMatchScreen Take() {
    // Every bond counted twice: at most 90 in a byte, which halves without a carry.
    const std::uint64_t bonds = (bondsTwice_ >> 1) & 0x7F7F7F7F7F7F7F7FULL;
    const TMatchScreen screen{{words_[0], words_[1] + (bonds << 32), words_[2] + (bonds >> 32)},
                              {bondFeatures_[0], bondFeatures_[1], atomFeatures_}};
    words_[0] = words_[1] = words_[2] = 0;
    bondsTwice_ = 0;
    std::fill_n(classes_, MaxAtoms, Unread);
    bondFeatures_[0] = bondFeatures_[1] = bondFeatures_[2] = 0;
    atomFeatures_ = 0;
    return screen;
  }

  static const TTables& Tables() {
    static const TTables tables = MakeTables();
    return tables;
  }
  static TTables MakeTables();

 private:
  const TTables& tables_;
  // Atoms and bonds count at most 10 and 45 in a byte: the bytes never carry into each other.
  std::uint64_t words_[3] = {};
  std::uint64_t bondsTwice_ = 0;  ///< the counts of bonds as in TTables::Bonds, each bond counted twice
  std::uint64_t bondFeatures_[3] = {};  ///< the bond features, and the bits of codes without one
  std::uint64_t atomFeatures_ = 0;
  std::uint8_t classes_[MaxAtoms] = {Unread, Unread, Unread, Unread, Unread, Unread, Unread, Unread, Unread, Unread};
  static_assert(MaxAtoms == 10);
};

/// What the target (Count atoms from Atoms, as the search sees them) has.
TMatchScreen TargetScreen(const TAtom* atoms, int count);
/// What a target held exactly in compact form has, as TargetScreen of its atoms gives it, with the
/// hydrogen count of atom i taken from HCounts[i] when HCounts is given. A target that is not
/// Exact has to be screened on its own atoms.
TMatchScreen TargetScreen(const TCompactTarget& target, const std::uint8_t* hCounts = nullptr);
/// The screen of a target held exactly in compact form, with the hydrogen count of atom i taken
/// from HCounts[i] (or, without HCounts, from the atoms' flags), made from Screen, the screen of the same target with any other hydrogen counts:
/// as TargetScreen(Target, HCounts) gives it, without going over the bonds again.
TMatchScreen WithHydrogenCounts(const TMatchScreen& screen, const TCompactTarget& target, const std::uint8_t* hCounts);
/// What a prepared query needs.
TMatchScreen QueryScreen(const TSubStructure& query);

/// False when the target cannot hold the query: some count of Need exceeds that of Have.
inline bool MayMatch(const TMatchScreen& need, const TMatchScreen& have) {
  constexpr std::uint64_t High = 0x8080808080808080ULL;
  // Per byte (Have | 128) - Need keeps bit 7 exactly when Have >= Need; no byte borrows from the next.
  const std::uint64_t a = ((have.Counts[0] | High) - need.Counts[0]) & High;
  const std::uint64_t b = ((have.Counts[1] | High) - need.Counts[1]) & High;
  const std::uint64_t c = ((have.Counts[2] | High) - need.Counts[2]) & High;
  const std::uint64_t missing = (need.Features[0] & ~have.Features[0]) | (need.Features[1] & ~have.Features[1]) |
                                (need.Features[2] & ~have.Features[2]);
  return (a & b & c) == High && missing == 0;
}

/// A target's screen readied to be tested against the needs of several queries in turn:
/// Admits(Need) answers as MayMatch(Need, Have), with what depends on Have alone loaded once.
class TReadyScreen {
 public:
#if defined(__SSE2__)
  /// A query's need laid out as the target's screen is loaded: the counts saturate to zero where
  /// the target has as many (every count is at most 127), the features left once the target's
  /// are cleared are zero.
  struct TNeed {
    __m128i Counts01, Counts2, Features0, Features12;
  };
  static TNeed Need(const TMatchScreen& need) {
    return {_mm_set_epi64x(static_cast<long long>(need.Counts[1]), static_cast<long long>(need.Counts[0])),
            _mm_set_epi64x(0, static_cast<long long>(need.Counts[2])),
            _mm_set_epi64x(static_cast<long long>(need.Features[0]), 0),
            _mm_set_epi64x(static_cast<long long>(need.Features[2]), static_cast<long long>(need.Features[1]))};
  }
  explicit TReadyScreen(const TMatchScreen& have)
      : words_{_mm_loadu_si128(reinterpret_cast<const __m128i*>(&have.Counts[0])),
               _mm_loadu_si128(reinterpret_cast<const __m128i*>(&have.Counts[2])),
               _mm_loadu_si128(reinterpret_cast<const __m128i*>(&have.Features[1]))} {}
  bool Admits(const TNeed& need) const {
    const __m128i over = _mm_or_si128(_mm_subs_epu8(need.Counts01, words_[0]), _mm_subs_epu8(need.Counts2, words_[1]));
    const __m128i missing =
        _mm_or_si128(_mm_andnot_si128(words_[1], need.Features0), _mm_andnot_si128(words_[2], need.Features12));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(over, missing), _mm_setzero_si128())) == 0xFFFF;
  }

 private:
  __m128i words_[3];
#else
  using TNeed = TMatchScreen;
  static TNeed Need(const TMatchScreen& need) { return need; }
  explicit TReadyScreen(const TMatchScreen& have) : have_(have) {}
  bool Admits(const TNeed& need) const { return MayMatch(need, have_); }

 private:
  TMatchScreen have_;
#endif
};

}  // namespace kelsor
