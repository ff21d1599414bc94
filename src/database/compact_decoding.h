#pragma once
// Structure codes decoded straight into the compact form of a target, for the S-matrix run's
// block: no TStructure in between, the computed hydrogen counts found on the way, and the atoms
// and bonds handed on as they are read, so that the caller can build what it needs of them (the
// search's screen) without going over the target again.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "database/database_codes.h"
#include "structure/compact_target.h"

namespace kelsor {

/// Takes nothing of what DecodeCompactTarget reads.
struct TIgnoreDecodedParts {
  void Atom(int, std::uint8_t) {}
  void Neighbour(int, unsigned, unsigned) {}
  void Degree(int, int) {}
};

/// Decodes the structure codes of one record (the layout DecodeStructureCodes reads) into Atoms
/// (room for MaxAtoms) as AppendCompactAtoms writes the structure DecodeStructureCodes gives, and
/// answers its atom count. Only an ordinary structure is taken: -1 (Atoms undefined) for codes
/// that are cut off, more than MaxAtoms atoms, a neighbour outside the structure, listed twice or
/// the atom itself, and a bond its two atoms do not give alike; DecodeStructureCodes tells what
/// is wrong with those. Codes longer than MaxStraightCodes also answer -1, whatever they hold.
/// With ComputedHCounts (room for MaxAtoms) each atom's hydrogen count as
/// TStructure::ComputeHydrogens gives it is written there, and a hydrogen atom with one neighbour
/// (which folding hydrogens would take away) also answers -1.
///
/// Parts is told of the target as it is read (indices 0-based): Atom(i, element) as atom i
/// begins, Neighbour(i, j, code) for each neighbour j that atom i lists (so every bond of a
/// target comes twice, once from each of its atoms; j is below MaxAtoms, but may lie beyond the
/// atoms read so far), then Degree(i, neighbours) as its list ends. What it was told stands for
/// the target only when the answer is not -1.
template <class TParts>
int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms, std::uint8_t* computedHCounts,
                        TParts& parts);

inline int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms,
                               std::uint8_t* computedHCounts) {
  TIgnoreDecodedParts none;
  return DecodeCompactTarget(codes, atoms, computedHCounts, none);
}

/// The longest structure codes DecodeCompactTarget reads itself: ten atoms of ten neighbours, a
/// charge and an isotope need 10 * 21 bytes.
inline constexpr std::size_t MaxStraightCodes = 240;

namespace compact_decoding {

/// Zero bytes behind the codes copied for reading: an atom begun at the last byte reads four
/// bytes past it (isotope, coordinates, an empty chain), a chain two (its nibble byte and one
/// neighbour byte) before a zero byte ends it.
inline constexpr std::size_t Padding = 16;

/// The lowest bit of nibble J for each atom J (0-based) of a target.
inline constexpr std::uint64_t NibbleOf[MaxAtoms] = {1ULL << 0,  1ULL << 4,  1ULL << 8,  1ULL << 12, 1ULL << 16,
                                                      1ULL << 20, 1ULL << 24, 1ULL << 28, 1ULL << 32, 1ULL << 36};
static_assert(MaxAtoms == 10);

}  // namespace compact_decoding

template <class TParts>
[[gnu::always_inline]] inline int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms,
                                                      std::uint8_t* computedHCounts, TParts& parts) {
  constexpr int ChargeNibble = StructureCodeChargeNibble;
  constexpr int ChargeOffset = StructureCodeChargeOffset;
  if (codes.size() > MaxStraightCodes) return -1;
  // The codes are read from a copy with zero bytes behind them, so that no read needs to look
  // where the codes end: a group cut off reads on into the zeros, which end any chain, and is
  // found at the end because the reading went past the last byte.
  alignas(16) std::uint8_t copy[MaxStraightCodes + compact_decoding::Padding];
  if (!codes.empty()) std::memcpy(copy, codes.data(), codes.size());  // an empty span may hold no pointer
  std::memset(copy + codes.size(), 0, compact_decoding::Padding);
  const std::uint8_t* p = copy;
  const std::uint8_t* const end = p + codes.size();

  // For each atom, what the atoms before it list it with: bit 48 + j when atom j does, and that
  // bond's code in nibble j. An atom must list the atoms before it exactly so (a neighbour after
  // it is found when that one is read), which makes every bond listed on both sides with one
  // code and no atom its own neighbour.
  std::uint64_t listedBy[MaxAtoms] = {};
  std::uint64_t disagree = 0;
  unsigned allNeighbours = 0;
  const TValenceTable* valence = computedHCounts != nullptr ? &TValenceTable::Get() : nullptr;
  const std::uint8_t* neutral = valence != nullptr ? valence->Row(0) : nullptr;
  int count = 0;
  // Nibble COUNT's lowest bit, and bit 48 + COUNT: where this atom notes what it lists.
  std::uint64_t ownNibble = 1;
  std::uint64_t listingBit = std::uint64_t{1} << 48;
  while (p < end) {
    if (count == MaxAtoms) return -1;
    const std::uint8_t elementByte = *p++;
    if (elementByte > 128) [[unlikely]] ++p;  // the isotope: no search reads it
    const std::uint8_t flags = p[1] & 0xF0;
    p += 2;
    const std::uint8_t element = elementByte & 0x7F;
    parts.Atom(count, element);

    // Shifts by a varying count are multiplications by a power of two here: the shifts would
    // all want the one register that holds a shift count.
    unsigned mask = 0;
    std::uint64_t slots = 0;
    std::uint64_t slotNibble = 1;
    std::uint64_t codesByNeighbour = 0;
    int charge = 0;
    unsigned weights = 0;
    // One neighbour place with its bond code; false for a neighbour beyond the atoms a target
    // holds or listed twice.
    const auto take = [&](unsigned neighbour, unsigned bond) {
      const unsigned value = neighbour & 0x7Fu;
      const unsigned other = value - 1;  // an empty place wraps round
      if (other >= MaxAtoms || bond == ChargeNibble) [[unlikely]] {
        if (value == 0) return true;
        if (bond != ChargeNibble) return false;
        charge = static_cast<int>(value) - ChargeOffset;
        return true;
      }
      if (((mask >> other) & 1u) != 0) return false;
      mask |= 1u << other;
      slots |= value * slotNibble;
      slotNibble <<= 4;
      codesByNeighbour |= bond * compact_decoding::NibbleOf[other];
      listedBy[other] |= bond * ownNibble + listingBit;
      weights += BondOrderWeight[bond];
      parts.Neighbour(count, other, bond);
      return true;
    };
    // The chain comes in pairs of places: a neighbour byte with the byte of the pair's two bond
    // codes after it, then the second neighbour byte. An empty first byte ends the chain without
    // codes.
    for (;;) {
      const unsigned first = *p++;
      if (first == 0) break;
      const unsigned nibbles = *p++;
      if (!take(first, nibbles & 0x0Fu)) return -1;
      if ((first & StructureCodeMoreFollows) == 0) break;
      const unsigned second = *p++;
      if (!take(second, nibbles >> 4)) return -1;
      if ((second & StructureCodeMoreFollows) == 0) break;
    }
    disagree |= (((static_cast<std::uint64_t>(mask) << 48) & (listingBit - 1)) |
                 (codesByNeighbour & (ownNibble - 1))) ^
                listedBy[count];
    allNeighbours |= mask;
    const int degree = std::countr_zero(slotNibble) / 4;
    parts.Degree(count, degree);

    TCompactAtom& atom = atoms[count];
    if constexpr (std::endian::native == std::endian::little) {
      // Element, AtomFlags, AtomLabel (0), DegreeAndMarks, NeighbourMask and the first four
      // slots; then the other slots and the bond codes (slots and codes fill ten nibbles each).
      const std::uint64_t head = element | (std::uint64_t{flags} << 8) |
                                 (static_cast<std::uint64_t>(degree) << 24) |
                                 (static_cast<std::uint64_t>(mask) << 32) | (slots << 48);
      const std::uint64_t tail = (slots >> 16) | (codesByNeighbour << 24);
      static_assert(offsetof(TCompactAtom, SlotNeighbours) == 6 && offsetof(TCompactAtom, BondCodes) == 11);
      std::memcpy(reinterpret_cast<unsigned char*>(&atom), &head, sizeof head);
      std::memcpy(reinterpret_cast<unsigned char*>(&atom) + sizeof head, &tail, sizeof tail);
    } else {
      atom.Element = element;
      atom.AtomFlags = flags;
      atom.AtomLabel = 0;
      atom.DegreeAndMarks = static_cast<std::uint8_t>(degree);
      atom.NeighbourMask = static_cast<std::uint16_t>(mask);
      for (int b = 0; b < MaxAtoms / 2; ++b) {
        atom.SlotNeighbours[b] = static_cast<std::uint8_t>(slots >> (8 * b));
        atom.BondCodes[b] = static_cast<std::uint8_t>(codesByNeighbour >> (8 * b));
      }
    }
    if (valence != nullptr) {
      if (element == 1 && degree == 1) return -1;
      // Nine neighbours make at most 27.
      const unsigned sum = BondOrderSumOfWeights(weights);
      const std::uint8_t* row = charge == 0 ? neutral : valence->Row(charge);
      computedHCounts[count] = static_cast<std::uint8_t>(TValenceTable::InRow(row, element, sum) & HCountMask);
    }
    ++count;
    ownNibble <<= 4;
    listingBit <<= 1;
  }
  // Nothing read past the codes, every neighbour inside the structure, and every atom listing
  // the atoms before it as they list it.
  if (p != end || (allNeighbours >> count) != 0 || disagree != 0) return -1;
  return count;
}

}  // namespace kelsor
