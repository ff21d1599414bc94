// The group's lookup: per target atom one row of lanes (the query atoms of each plan that may take
// it); a plan whose query atoms are not all among its row's lanes, or whose query atoms have fewer
// target atoms among them than it has atoms, cannot occur. The candidates of a plan's query atom
// are one bit of its lane across the rows: the rows are turned into columns once per target and
// each query atom's bit is gathered from its column.

#include "search/plan_group.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelsor {
namespace {

/// The bit of the pair of target atoms T < J (0-based) in a bond set: the pairs of atom 0 first,
/// then those of atom 1, and so on.
struct TPairBits {
  /// One pair: its atoms and where the code of their bond is, read from the target's atoms as
  /// bytes: the byte (from the first atom's first byte) and the nibble's shift.
  struct TPair {
    std::uint8_t T, J, CodeByte, CodeShift;
  };
  std::uint8_t Offset[MaxAtoms] = {};  ///< the bit of pair (T, T + 1)
  TPair Pairs[64] = {};                ///< per bit
  constexpr TPairBits() {
    int bit = 0;
    for (int t = 0; t < MaxAtoms; ++t) {
      Offset[t] = static_cast<std::uint8_t>(bit);
      for (int j = t + 1; j < MaxAtoms; ++j) {
        const int codeByte = t * static_cast<int>(sizeof(TCompactAtom)) + static_cast<int>(offsetof(TCompactAtom, BondCodes)) + j / 2;
        Pairs[bit++] = {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(codeByte),
                        static_cast<std::uint8_t>(4 * (j % 2))};
      }
    }
  }
};
constexpr TPairBits PairBit;
static_assert(MaxAtoms * (MaxAtoms - 1) / 2 <= 64, "the pairs fit one 64-bit set");
static_assert((MaxAtoms - 1) * sizeof(TCompactAtom) + offsetof(TCompactAtom, BondCodes) + MaxAtoms / 2 <= 256,
              "a code's byte fits the table");

/// The pairs of atom T with the atoms after it, as bits of a bond set, from its neighbour mask.
inline std::uint64_t PairsAfter(const TCompactAtom& atom, int t) {
  return std::uint64_t{static_cast<unsigned>(atom.NeighbourMask) >> (t + 1)} << PairBit.Offset[t];
}

#if defined(__SSE2__)
/// Bit j in every lane.
struct TAtomBits {
  alignas(16) std::uint16_t Lanes[16][8];
  constexpr TAtomBits() : Lanes() {
    for (int j = 0; j < 16; ++j)
      for (int lane = 0; lane < 8; ++lane) Lanes[j][lane] = static_cast<std::uint16_t>(1u << j);
  }
  const std::uint16_t* operator[](int j) const { return Lanes[j]; }
};
constexpr TAtomBits AtomBit;

/// The unpacks of one width: Lo and Hi interleave the low and the high halves of two registers.
struct TUnpack8 {
  static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
  static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
};
struct TUnpack16 {
  static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
  static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
};
struct TUnpack32 {
  static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
  static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
};
struct TUnpack64 {
  static __m128i Lo(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
  static __m128i Hi(__m128i a, __m128i b) { return _mm_unpackhi_epi64(a, b); }
};

/// Eight registers of rows turned into columns in three rounds of unpacks, each of twice the width
/// of the one before (TFirst is the width of one lane).
template <class TFirst, class TSecond, class TThird>
[[gnu::always_inline]] inline void TurnEight(const __m128i* r, __m128i* column) {
  const __m128i b0 = TFirst::Lo(r[0], r[1]), b1 = TFirst::Hi(r[0], r[1]);
  const __m128i b2 = TFirst::Lo(r[2], r[3]), b3 = TFirst::Hi(r[2], r[3]);
  const __m128i b4 = TFirst::Lo(r[4], r[5]), b5 = TFirst::Hi(r[4], r[5]);
  const __m128i b6 = TFirst::Lo(r[6], r[7]), b7 = TFirst::Hi(r[6], r[7]);
  const __m128i c0 = TSecond::Lo(b0, b2), c1 = TSecond::Hi(b0, b2);
  const __m128i c2 = TSecond::Lo(b1, b3), c3 = TSecond::Hi(b1, b3);
  const __m128i c4 = TSecond::Lo(b4, b6), c5 = TSecond::Hi(b4, b6);
  const __m128i c6 = TSecond::Lo(b5, b7), c7 = TSecond::Hi(b5, b7);
  column[0] = TThird::Lo(c0, c4);
  column[1] = TThird::Hi(c0, c4);
  column[2] = TThird::Lo(c1, c5);
  column[3] = TThird::Hi(c1, c5);
  column[4] = TThird::Lo(c2, c6);
  column[5] = TThird::Hi(c2, c6);
  column[6] = TThird::Lo(c3, c7);
  column[7] = TThird::Hi(c3, c7);
}

/// Lanes Lane..Lane+7 of eight rows turned into eight columns: Column[q] holds lane Lane + q of
/// rows 0..7.
template <class TRow>
[[gnu::always_inline]] inline void RowsToColumns(const TRow* rows, int lane, __m128i* column) {
  __m128i r[8];
#pragma GCC unroll 8
  for (int t = 0; t < 8; ++t) r[t] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[t] + lane));
  TurnEight<TUnpack16, TUnpack32, TUnpack64>(r, column);
}

/// Eight rows of sixteen 8-bit lanes turned into columns: Column[k] holds lane 2k of rows 0..7 in
/// its first eight bytes and lane 2k + 1 in its last eight (stored in order, lane q's rows are the
/// eight bytes from byte 8q).
[[gnu::always_inline]] inline void NarrowRowsToColumns(const std::uint8_t (*rows)[16], __m128i* column) {
  __m128i r[8];
#pragma GCC unroll 8
  for (int t = 0; t < 8; ++t) r[t] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[t]));
  TurnEight<TUnpack8, TUnpack16, TUnpack32>(r, column);
}
#endif

}  // namespace

TPlanGroup::TPlanGroup(const TQueryPlan* plans, int count, unsigned withHydrogens) {
  count_ = std::min(count, Width);
  upperHalf_ = count_ > HalfWidth;
  std::fill(std::begin(full_), std::end(full_), std::uint16_t{0xFFFF});
  for (auto& lanes : flags_) std::fill(std::begin(lanes), std::end(lanes), std::uint16_t{0xFFFF});
  for (auto& lanes : flagsWithH_) std::fill(std::begin(lanes), std::end(lanes), std::uint16_t{0xFFFF});
  int largest = 0;  // atoms of the largest plan searched
  unsigned codesUsed = 0;  // the query bond codes of the plans' search orders
  for (int q = 0; q < count_; ++q) {
    const TQueryPlan& plan = plans[q];
    plans_[q] = &plan;
    if (!plan.OwnSearch || plan.Count == 0) continue;
    searched_ |= 1u << q;
    atomCount_[q] = static_cast<std::uint16_t>(plan.Count);
    largest = std::max(largest, plan.Count);
    const auto all = static_cast<std::uint16_t>((1u << plan.Count) - 1);
    full_[q] = all;
    const bool hydrogens = (withHydrogens >> q) & 1u;
    usesHydrogens_ = usesHydrogens_ || hydrogens;
    for (int code = 0; code < 256; ++code) {
      element_[code][q] = plan.ElementTakes[code];
      (hydrogens ? flagsWithH_ : flags_)[code][q] = plan.FlagsTakes[code];
      usesFlags_ = usesFlags_ || (!hydrogens && (plan.FlagsTakes[code] & all) != all);
      label_[code][q] = plan.LabelTakes[code];
      usesLabels_ = usesLabels_ || (plan.LabelTakes[code] & all) != all;
    }
    for (int degree = 0; degree < 16; ++degree) degree_[degree][q] = plan.DegreeTakes[degree];
    for (int p = 0; p < plan.Count; ++p) {
      const TQueryPlan::TStep& step = plan.Order[p];
      for (int b = 0; b < step.BackCount; ++b) {
        const TQueryPlan::TBackBond& back = step.Back[b];
        const bool seen = (codesUsed >> back.Code) & 1u;
        sharesBonds_ = sharesBonds_ && (!seen || codeTakes_[back.Code] == back.Takes);
        codeTakes_[back.Code] = back.Takes;
        codesUsed |= 1u << back.Code;
      }
    }
  }
  highCodes_ = (codesUsed & 0xFF00u) != 0;
  // The same lanes eight bits wide, when every plan fits them.
  const auto narrow = [](const TLanes* wide, TNarrowLanes* out, int entries) {
    for (int e = 0; e < entries; ++e)
      for (int q = 0; q < Width; ++q) out[e][q] = static_cast<std::uint8_t>(wide[e][q]);
  };
  narrow_ = largest <= 8;
  narrow(element_, narrowElement_, 256);
  narrow(flags_, narrowFlags_, 256);
  narrow(flagsWithH_, narrowFlagsWithH_, 256);
  narrow(degree_, narrowDegree_, 16);
  narrow(label_, narrowLabel_, 256);
  narrow(&atomCount_, &narrowCount_, 1);
  narrow(&full_, &narrowFull_, 1);
  for (int code = 0; code < 16; ++code)
    for (int queryCode = 0; queryCode < 16; ++queryCode)
      if (((codesUsed >> queryCode) & 1u) && ((codeTakes_[queryCode] >> code) & 1u)) takenBy_[code][queryCode] = 0xFFFF;
#if defined(__SSE2__)
  const unsigned tables = (usesFlags_ ? 2u : 0u) | (usesLabels_ ? 1u : 0u);
  const unsigned withCounts = tables | (usesHydrogens_ ? 4u : 0u);
  look_[0] = narrow_ ? NarrowLookFor(tables) : upperHalf_ ? LookFor<2>(tables) : LookFor<1>(tables);
  look_[1] = narrow_ ? NarrowLookFor(withCounts) : upperHalf_ ? LookFor<2>(withCounts) : LookFor<1>(withCounts);
#else
  narrow_ = false;
#endif
}

template <bool HighCodes>
void TPlanGroup::BondRows(const TCompactTarget& target, std::uint64_t bonds, TBondedAtoms* rows) const {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(target.Atoms);
#if defined(__SSE2__)
  const auto load = [](const std::uint16_t* lanes) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)); };
  const auto orInto = [](std::uint16_t* lanes, __m128i bits) {
    auto* row = reinterpret_cast<__m128i*>(lanes);
    _mm_store_si128(row, _mm_or_si128(_mm_load_si128(row), bits));
  };
  // Every row cleared, whatever the count: cheaper than a loop that stops at it.
#pragma GCC unroll 10
  for (int t = 0; t < MaxAtoms; ++t) {
    _mm_store_si128(reinterpret_cast<__m128i*>(rows[t]), _mm_setzero_si128());
    if constexpr (HighCodes) _mm_store_si128(reinterpret_cast<__m128i*>(rows[t] + 8), _mm_setzero_si128());
  }
  // Each bond once, for both its atoms (its code is the same on both sides of a regular target).
  for (; bonds != 0; bonds &= bonds - 1) {
    const TPairBits::TPair pair = PairBit.Pairs[std::countr_zero(bonds)];
    const int t = pair.T;
    const int j = pair.J;
    const std::uint16_t* takenBy = takenBy_[(bytes[pair.CodeByte] >> pair.CodeShift) & 0x0Fu];
    const __m128i low = load(takenBy);
    orInto(rows[t], _mm_and_si128(low, load(AtomBit[j])));
    orInto(rows[j], _mm_and_si128(low, load(AtomBit[t])));
    if constexpr (HighCodes) {
      const __m128i high = load(takenBy + 8);
      orInto(rows[t] + 8, _mm_and_si128(high, load(AtomBit[j])));
      orInto(rows[j] + 8, _mm_and_si128(high, load(AtomBit[t])));
    }
  }
#else
  for (int t = 0; t < MaxAtoms; ++t) std::fill(rows[t], rows[t] + 16, std::uint16_t{0});
  for (; bonds != 0; bonds &= bonds - 1) {
    const TPairBits::TPair pair = PairBit.Pairs[std::countr_zero(bonds)];
    const int t = pair.T;
    const int j = pair.J;
    const std::uint16_t* takenBy = takenBy_[(bytes[pair.CodeByte] >> pair.CodeShift) & 0x0Fu];
    for (int code = 0; code < 16; ++code) {
      rows[t][code] = static_cast<std::uint16_t>(rows[t][code] | (takenBy[code] & (1u << j)));
      rows[j][code] = static_cast<std::uint16_t>(rows[j][code] | (takenBy[code] & (1u << t)));
    }
  }
#endif
}

#if defined(__SSE2__)
template <int Halves, bool WithHydrogens, bool UsesFlags, bool UsesLabels>
unsigned TPlanGroup::LookWith(const TCompactTarget& target, const std::uint8_t* hCounts, TLookup& lookup) const {
  const int n = target.Count;
  const TCompactAtom* const atoms = target.Atoms;  // read once, not again after each row stored
  const auto load = [](const std::uint16_t* lanes) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)); };
  const __m128i zero = _mm_setzero_si128();
  __m128i served[Halves];
  __m128i idle[Halves];  // per lane, the target atoms no query atom may take
  for (int h = 0; h < Halves; ++h) served[h] = idle[h] = zero;
  std::uint64_t bonds = 0;
  for (int t = 0; t < n; ++t) {
    const TCompactAtom& a = atoms[t];
    bonds |= PairsAfter(a, t);
    const std::uint16_t* element = element_[a.Element];
    const std::uint16_t* degree = degree_[a.Degree()];
    const std::uint16_t* flags = flags_[a.AtomFlags];
    const std::uint16_t* flagsWithH = nullptr;
    if constexpr (WithHydrogens)
      flagsWithH = flagsWithH_[static_cast<std::uint8_t>((a.AtomFlags & ~HCountMask) | (hCounts[t] & HCountMask))];
    const std::uint16_t* label = label_[a.AtomLabel];
    for (int h = 0; h < Halves; ++h) {
      const int lane = HalfWidth * h;
      __m128i row = _mm_and_si128(load(element + lane), load(degree + lane));
      if constexpr (UsesFlags) row = _mm_and_si128(row, load(flags + lane));
      if constexpr (WithHydrogens) row = _mm_and_si128(row, load(flagsWithH + lane));
      if constexpr (UsesLabels) row = _mm_and_si128(row, load(label + lane));
      _mm_store_si128(reinterpret_cast<__m128i*>(lookup.Rows[t] + lane), row);
      served[h] = _mm_or_si128(served[h], row);
      idle[h] = _mm_sub_epi16(idle[h], _mm_cmpeq_epi16(row, zero));
    }
  }
  static_assert(MaxAtoms + 8 >= 16, "the rows up to 16 are cleared");
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k)
    for (int h = 0; h < Halves; ++h) _mm_store_si128(reinterpret_cast<__m128i*>(lookup.Rows[n + k] + HalfWidth * h), zero);
  lookup.Bonds = bonds;
  __m128i searches[2] = {zero, zero};
  for (int h = 0; h < Halves; ++h) {
    const int lane = HalfWidth * h;
    const __m128i taken = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(n)), idle[h]);
    searches[h] = _mm_andnot_si128(_mm_cmpgt_epi16(load(atomCount_ + lane), taken),
                                   _mm_cmpeq_epi16(served[h], load(full_ + lane)));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(searches[0], searches[1])));
}

template <int Halves>
TPlanGroup::TLookFunction TPlanGroup::LookFor(unsigned tables) {
  // The tables that leave every lane as it is are not looked up.
  switch (tables) {
    case 0: return &TPlanGroup::LookWith<Halves, false, false, false>;
    case 1: return &TPlanGroup::LookWith<Halves, false, false, true>;
    case 2: return &TPlanGroup::LookWith<Halves, false, true, false>;
    case 3: return &TPlanGroup::LookWith<Halves, false, true, true>;
    case 4: return &TPlanGroup::LookWith<Halves, true, false, false>;
    case 5: return &TPlanGroup::LookWith<Halves, true, false, true>;
    case 6: return &TPlanGroup::LookWith<Halves, true, true, false>;
    default: return &TPlanGroup::LookWith<Halves, true, true, true>;
  }
}

template <bool WithHydrogens, bool UsesFlags, bool UsesLabels>
unsigned TPlanGroup::NarrowLookWith(const TCompactTarget& target, const std::uint8_t* hCounts, TLookup& lookup) const {
  const int n = target.Count;
  const TCompactAtom* const atoms = target.Atoms;
  const auto load = [](const std::uint8_t* lanes) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)); };
  const __m128i zero = _mm_setzero_si128();
  __m128i served = zero;
  __m128i idle = zero;  // per lane, the target atoms no query atom may take
  std::uint64_t bonds = 0;
  for (int t = 0; t < n; ++t) {
    const TCompactAtom& a = atoms[t];
    bonds |= PairsAfter(a, t);
    __m128i row = _mm_and_si128(load(narrowElement_[a.Element]), load(narrowDegree_[a.Degree()]));
    if constexpr (UsesFlags) row = _mm_and_si128(row, load(narrowFlags_[a.AtomFlags]));
    if constexpr (WithHydrogens)
      row = _mm_and_si128(row, load(narrowFlagsWithH_[static_cast<std::uint8_t>((a.AtomFlags & ~HCountMask) | (hCounts[t] & HCountMask))]));
    if constexpr (UsesLabels) row = _mm_and_si128(row, load(narrowLabel_[a.AtomLabel]));
    _mm_store_si128(reinterpret_cast<__m128i*>(lookup.Narrow[t]), row);
    served = _mm_or_si128(served, row);
    idle = _mm_sub_epi8(idle, _mm_cmpeq_epi8(row, zero));
  }
  static_assert(MaxAtoms + 8 >= 16, "the rows up to 16 are cleared");
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(lookup.Narrow[n + k]), zero);
  lookup.Bonds = bonds;
  const __m128i taken = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(n)), idle);
  const __m128i searches = _mm_andnot_si128(_mm_cmpgt_epi8(load(narrowCount_), taken), _mm_cmpeq_epi8(served, load(narrowFull_)));
  return static_cast<unsigned>(_mm_movemask_epi8(searches));
}

TPlanGroup::TLookFunction TPlanGroup::NarrowLookFor(unsigned tables) {
  switch (tables) {
    case 0: return &TPlanGroup::NarrowLookWith<false, false, false>;
    case 1: return &TPlanGroup::NarrowLookWith<false, false, true>;
    case 2: return &TPlanGroup::NarrowLookWith<false, true, false>;
    case 3: return &TPlanGroup::NarrowLookWith<false, true, true>;
    case 4: return &TPlanGroup::NarrowLookWith<true, false, false>;
    case 5: return &TPlanGroup::NarrowLookWith<true, false, true>;
    case 6: return &TPlanGroup::NarrowLookWith<true, true, false>;
    default: return &TPlanGroup::NarrowLookWith<true, true, true>;
  }
}
#endif

unsigned TPlanGroup::Look(const TCompactTarget& target, const std::uint8_t* hCounts, unsigned which,
                          TLookup& lookup) const {
#if defined(__SSE2__)
  return which & (this->*look_[hCounts != nullptr ? 1 : 0])(target, hCounts, lookup);
#else
  const bool withHydrogens = usesHydrogens_ && hCounts != nullptr;
  const int n = target.Count;
  std::uint16_t served[Width] = {};
  int taken[Width] = {};
  lookup.Bonds = 0;
  for (int t = 0; t < n; ++t) {
    const TCompactAtom& a = target.Atoms[t];
    lookup.Bonds |= PairsAfter(a, t);
    const auto flags = static_cast<std::uint8_t>((a.AtomFlags & ~HCountMask) | ((withHydrogens ? hCounts[t] : 0) & HCountMask));
    for (int q = 0; q < Width; ++q) {
      unsigned row = element_[a.Element][q] & flags_[a.AtomFlags][q] & degree_[a.Degree()][q];
      if (withHydrogens) row &= flagsWithH_[flags][q];
      if (usesLabels_) row &= label_[a.AtomLabel][q];
      lookup.Rows[t][q] = static_cast<std::uint16_t>(row);
      served[q] = static_cast<std::uint16_t>(served[q] | row);
      taken[q] += row != 0;
    }
  }
  unsigned searching = 0;
  for (int q = 0; q < Width; ++q) searching |= static_cast<unsigned>(served[q] == full_[q] && taken[q] >= atomCount_[q]) << q;
  return which & searching;
#endif
}

unsigned TPlanGroup::Search(const TCompactTarget& target, const TLookup& lookup, unsigned lanes) const {
  const int n = target.Count;
  // Candidates[q][a]: the target atoms that the query atom at position a of plan q's order may
  // take, bit a of lane q of every row.
  std::uint16_t candidates[Width][MaxAtoms + 1];  // one spare, for atoms taken two at a time
#if defined(__SSE2__)
  if (narrow_) {
    // Columns[h][q]: lane q of rows 8h..8h+7, one byte per row.
    alignas(16) std::uint8_t columns[2][Width][8];
    for (int h = 0; h < (n > 8 ? 2 : 1); ++h) {
      __m128i pairs[Width / 2];
      NarrowRowsToColumns(lookup.Narrow + 8 * h, pairs);
      for (int k = 0; k < Width / 2; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(columns[h][2 * k]), pairs[k]);
    }
    const auto column = [&columns](int h, int q) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns[h][q])); };
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
      const int q = std::countr_zero(rest);
      __m128i rows = column(0, q);
      if (n <= 8) {
        // Bits a and a + 1 of every row's byte to the sign bits, side by side: the first eight
        // sign bits belong to atom a, the others to atom a + 1.
        for (int a = 0; a < atomCount_[q]; a += 2, rows = _mm_srli_epi16(rows, 2)) {
          const auto both = static_cast<unsigned>(_mm_movemask_epi8(_mm_unpacklo_epi64(_mm_slli_epi16(rows, 7), _mm_slli_epi16(rows, 6))));
          candidates[q][a] = static_cast<std::uint16_t>(both & 0xFFu);
          candidates[q][a + 1] = static_cast<std::uint16_t>(both >> 8);
        }
        continue;
      }
      // Sixteen rows: rows 8..15 in the last eight bytes; two atoms at a time.
      rows = _mm_unpacklo_epi64(rows, column(1, q));
      for (int a = 0; a < atomCount_[q]; a += 2, rows = _mm_srli_epi16(rows, 2)) {
        candidates[q][a] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(rows, 7)));
        candidates[q][a + 1] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(rows, 6)));
      }
    }
  } else {
  // Rows into columns, for each half of the lanes that holds a plan searched: Columns[h][q] holds
  // lane q of rows 8h..8h+7.
  __m128i columns[2][Width];
  for (int lane = 0; lane < Width; lane += HalfWidth) {
    if (((lanes >> lane) & 0xFFu) == 0) continue;
    for (int h = 0; h < (n > 8 ? 2 : 1); ++h) RowsToColumns(lookup.Rows + 8 * h, lane, columns[h] + lane);
  }
  for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
    const int q = std::countr_zero(rest);
    // Low (and High) hold bit a of every row in bit 0 of each lane, bit a + 1 in bit 1.
    __m128i low = columns[0][q];
    if (n <= 8) {
      // Eight rows: bits a and a + 1 of every row to the sign bits, side by side; the sign bits
      // of the first eight bytes belong to atom a, of the others to atom a + 1.
      for (int a = 0; a < atomCount_[q]; a += 2, low = _mm_srli_epi16(low, 2)) {
        const __m128i bits = _mm_packs_epi16(_mm_slli_epi16(low, 15), _mm_slli_epi16(low, 14));
        const auto both = static_cast<unsigned>(_mm_movemask_epi8(bits));
        candidates[q][a] = static_cast<std::uint16_t>(both & 0xFFu);
        candidates[q][a + 1] = static_cast<std::uint16_t>(both >> 8);
      }
      continue;
    }
    __m128i high = columns[1][q];
    for (int a = 0; a < atomCount_[q]; ++a, low = _mm_srli_epi16(low, 1), high = _mm_srli_epi16(high, 1)) {
      // Bit a of every row to the sign bit, then the sign bits of the sixteen rows.
      const __m128i bits = _mm_packs_epi16(_mm_slli_epi16(low, 15), _mm_slli_epi16(high, 15));
      candidates[q][a] = static_cast<std::uint16_t>(_mm_movemask_epi8(bits));
    }
  }
  }
#else
  for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
    const int q = std::countr_zero(rest);
    for (int a = 0; a < atomCount_[q]; ++a) {
      unsigned bits = 0;
      for (int t = 0; t < n; ++t) bits |= ((lookup.Rows[t][q] >> a) & 1u) << t;
      candidates[q][a] = static_cast<std::uint16_t>(bits);
    }
  }
#endif

  // The bonded atoms of every target atom, per query bond code, worked out once for all the plans.
  struct TSharedBonds {
    alignas(16) TBondedAtoms Bonded[MaxAtoms];
    unsigned Read(const TQueryPlan::TBackBond& back, int image) const { return Bonded[image][back.Code]; }
  } bonds;
  if (sharesBonds_) {
    if (highCodes_) {
      BondRows<true>(target, lookup.Bonds, bonds.Bonded);
    } else {
      BondRows<false>(target, lookup.Bonds, bonds.Bonded);
    }
  }
  unsigned hits = 0;
  for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
    const int q = std::countr_zero(rest);
    const bool found = sharesBonds_ ? plans_[q]->SearchWith(target, candidates[q], bonds)
                                    : plans_[q]->Search(target, candidates[q]);
    if (found) hits |= 1u << q;
  }
  return hits;
}

}  // namespace kelsor
