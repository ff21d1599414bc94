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
  void Bond(int, int, int) {}
  void Degree(int, int) {}
};

/// Decodes the structure codes of one record (the layout DecodeStructureCodes reads) into Atoms
/// (room for MaxAtoms) as AppendCompactAtoms writes the structure DecodeStructureCodes gives, and
/// answers its atom count. Only an ordinary structure is taken: -1 (Atoms undefined) for codes
/// that are cut off, more than MaxAtoms atoms, a neighbour outside the structure, listed twice or
/// the atom itself, and a bond its two atoms do not give alike; DecodeStructureCodes tells what
/// is wrong with those. With ComputedHCounts (room for MaxAtoms) each atom's hydrogen count as
/// TStructure::ComputeHydrogens gives it is written there, and a hydrogen atom with one neighbour
/// (which folding hydrogens would take away) also answers -1.
///
/// Parts is told of the target as it is read (indices 0-based): Atom(i, element) as atom i
/// begins; when the list of atom i ends, Bond(j, i, code) for each bond of atom i to an atom j
/// before it, then Degree(i, neighbours). What it was told stands for the
/// target only when the answer is not -1.
template <class TParts>
int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms, std::uint8_t* computedHCounts,
                        TParts& parts);

inline int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms,
                               std::uint8_t* computedHCounts) {
  TIgnoreDecodedParts none;
  return DecodeCompactTarget(codes, atoms, computedHCounts, none);
}

namespace compact_decoding {

/// What a bond code adds to the bond order sum as TStructure::BondOrderSum counts it (aromatic
/// bonds apart) in the low byte, and one aromatic bond in the second byte: the sum over an atom's
/// bonds gives both at once.
inline constexpr std::uint16_t WeightOfCode[16] = {0, 1, 2, 3, 0x100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
static_assert(BondSingle == 1 && BondDouble == 2 && BondTriple == 3 && BondAromatic == 4 && BondStereoDown == 6);

}  // namespace compact_decoding

template <class TParts>
[[gnu::always_inline]] inline int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms,
                                                      std::uint8_t* computedHCounts, TParts& parts) {
  constexpr int ChargeNibble = StructureCodeChargeNibble;
  constexpr int ChargeOffset = StructureCodeChargeOffset;
  const std::uint8_t* p = codes.data();
  const std::uint8_t* const end = p + codes.size();
  // The masks and bond codes of the atoms read so far (nibble j - 1 for atom j), to compare with
  // what a later atom lists; every listing of an atom before is checked against those, and the
  // listings in all must then be twice those checked, so that no atom lists one after it that
  // does not list it in turn.
  unsigned masks[MaxAtoms];
  std::uint64_t bondCodes[MaxAtoms];
  int listings = 0;
  int listingsBack = 0;
  unsigned allNeighbours = 0;
  const TValenceTable* valence = computedHCounts != nullptr ? &TValenceTable::Get() : nullptr;
  const std::uint8_t* neutral = valence != nullptr ? valence->Row(0) : nullptr;
  int count = 0;
  while (p < end) {
    if (count == MaxAtoms) return -1;
    const std::uint8_t elementByte = *p++;
    if (elementByte > 128) {
      if (p == end) return -1;
      ++p;  // the isotope: no search reads it
    }
    if (end - p < 3) return -1;  // the coordinates and at least one neighbour byte
    const std::uint8_t flags = p[1] & 0xF0;
    p += 2;
    const std::uint8_t element = elementByte & 0x7F;
    parts.Atom(count, element);

    const unsigned self = 1u << count;
    const unsigned before = self - 1;
    unsigned mask = 0;
    std::uint64_t slots = 0;
    std::uint64_t codesByNeighbour = 0;
    unsigned slotShift = 0;
    int charge = 0;
    unsigned weights = 0;
    // One neighbour place with its bond code; false for a neighbour beyond the atoms a target
    // holds or listed twice.
    const auto take = [&](std::uint8_t neighbour, unsigned bond) {
      const unsigned value = neighbour & 0x7Fu;
      if (value == 0) return true;
      if (bond == ChargeNibble) {
        charge = static_cast<int>(value) - ChargeOffset;
        return true;
      }
      if (value > MaxAtoms) return false;
      const unsigned bit = 1u << (value - 1);
      if ((mask & bit) != 0) return false;
      mask |= bit;
      slots |= static_cast<std::uint64_t>(value) << slotShift;
      slotShift += 4;
      codesByNeighbour |= static_cast<std::uint64_t>(bond) << (4 * (value - 1));
      weights += compact_decoding::WeightOfCode[bond];
      return true;
    };
    // The chain comes in pairs of places: a neighbour byte with the byte of the pair's two bond
    // codes after it, then the second neighbour byte. An empty first byte ends the chain without
    // codes.
    for (;;) {
      const std::uint8_t first = *p++;
      if (first == 0) break;
      if (p == end) return -1;
      const std::uint8_t nibbles = *p++;
      if (!take(first, nibbles & 0x0Fu)) return -1;
      if ((first & StructureCodeMoreFollows) == 0) break;
      if (p == end) return -1;
      const std::uint8_t second = *p++;
      if (!take(second, nibbles >> 4)) return -1;
      if ((second & StructureCodeMoreFollows) == 0) break;
      if (p == end) return -1;
    }
    // Not the atom itself; each atom before that it lists lists it with the same code.
    if ((mask & self) != 0) return -1;
    for (unsigned rest = mask & before; rest != 0; rest &= rest - 1) {
      const int j = std::countr_zero(rest);
      const int code = static_cast<int>((codesByNeighbour >> (4 * j)) & 0x0F);
      if ((masks[j] & self) == 0 || static_cast<int>((bondCodes[j] >> (4 * count)) & 0x0F) != code) return -1;
      parts.Bond(j, count, code);
      ++listingsBack;
    }
    masks[count] = mask;
    bondCodes[count] = codesByNeighbour;
    allNeighbours |= mask;
    const int degree = static_cast<int>(slotShift / 4);
    listings += degree;
    parts.Degree(count, degree);

    TCompactAtom& atom = atoms[count];
    if constexpr (std::endian::native == std::endian::little) {
      // Element, AtomFlags, AtomLabel (0), DegreeAndMarks, NeighbourMask and the first two slots;
      // then the other slots and the bond codes.
      const std::uint64_t head = element | (std::uint64_t{flags} << 8) |
                                 (static_cast<std::uint64_t>(degree) << 24) |
                                 (static_cast<std::uint64_t>(mask) << 32) | ((slots & 0xFFFF) << 48);
      const std::uint64_t tail = ((slots >> 16) & 0xFFFFFF) | (codesByNeighbour << 24);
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
      // Two aromatic bonds make 3, three make 4, as TStructure::BondOrderSum counts them; nine
      // neighbours make at most 27.
      const unsigned aromatic = weights >> 8;
      const unsigned sum = (weights & 0xFF) + (aromatic > 0 ? aromatic + 1 : 0);
      const std::uint8_t* row = charge == 0 ? neutral : valence->Row(charge);
      computedHCounts[count] = static_cast<std::uint8_t>(TValenceTable::InRow(row, element, sum) & HCountMask);
    }
    ++count;
  }
  // Every neighbour inside the structure, and every bond listed on both sides: the listings of
  // atoms before were matched one by one above, so the others match them only when as many.
  if ((allNeighbours >> count) != 0 || listings != 2 * listingsBack) return -1;
  return count;
}

}  // namespace kelsor
