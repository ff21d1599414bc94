#pragma once
// Structure codes decoded straight into the compact form of a target, for the S-matrix run's
// block: no TStructure in between, the computed hydrogen counts found on the way, and the atoms
// and bonds handed on as they are read, so that the caller can build what it needs of them (the
// search's screen) without going over the target again.

#include <bit>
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
/// begins, Bond(j, i, code) for each bond of atom i to an atom j before it, once atom i lists it,
/// and Degree(i, neighbours) when the list of atom i ends. What it was told stands for the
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
/// bonds apart).
inline constexpr std::uint8_t OrderOfCode[16] = {0, 1, 2, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
static_assert(BondSingle == 1 && BondDouble == 2 && BondTriple == 3 && BondAromatic == 4 && BondStereoDown == 6);

}  // namespace compact_decoding

template <class TParts>
int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms, std::uint8_t* computedHCounts,
                        TParts& parts) {
  constexpr std::uint8_t MoreFollows = StructureCodeMoreFollows;
  constexpr int ChargeNibble = StructureCodeChargeNibble;
  constexpr int ChargeOffset = StructureCodeChargeOffset;
  const std::uint8_t* p = codes.data();
  const std::uint8_t* const end = p + codes.size();
  // The bond codes of each atom by neighbour (nibble j - 1 for atom j), to compare with the codes
  // the other atom of each bond gives; and the atoms before each atom that list it.
  std::uint64_t bondCodes[MaxAtoms];
  unsigned listedBy[MaxAtoms] = {};
  unsigned allNeighbours = 0;
  const TValenceTable* valence = computedHCounts != nullptr ? &TValenceTable::Get() : nullptr;
  int count = 0;
  while (p < end) {
    if (count == MaxAtoms) return -1;
    const std::uint8_t element = *p++;
    if (element > 128) {
      if (p == end) return -1;
      ++p;  // the isotope: no search reads it
    }
    if (end - p < 3) return -1;  // the coordinates and at least one neighbour byte
    const std::uint8_t flags = p[1] & 0xF0;
    p += 2;
    parts.Atom(count, element & 0x7F);

    const unsigned self = 1u << count;
    const unsigned before = self - 1;
    unsigned mask = 0;
    std::uint64_t slots = 0;
    std::uint64_t codesByNeighbour = 0;
    int degree = 0;
    int charge = 0;
    int orderSum = 0;
    int aromatic = 0;
    // The chain comes in pairs of places: a neighbour byte with the byte of the pair's two bond
    // codes after it, then the second neighbour byte. An empty first byte ends the chain without
    // codes.
    bool firstPlace = true;
    std::uint8_t nibbles = 0;
    for (;;) {
      const std::uint8_t neighbour = *p++;
      int bond;
      if (firstPlace) {
        if (neighbour == 0) break;
        if (p == end) return -1;
        nibbles = *p++;
        bond = nibbles & 0x0F;
      } else {
        bond = nibbles >> 4;
      }
      if (const int value = neighbour & 0x7F; value != 0) {
        if (bond == ChargeNibble) {
          charge = value - ChargeOffset;
        } else {
          // Beyond the atoms a target holds, listed twice, or the atom itself.
          if (value > MaxAtoms) return -1;
          const unsigned bit = 1u << (value - 1);
          if ((mask & bit) != 0 || bit == self) return -1;
          if ((bit & before) != 0) {
            // The atom before lists this one, with the same code.
            const int j = value - 1;
            if ((listedBy[count] & bit) == 0 || static_cast<int>((bondCodes[j] >> (4 * count)) & 0x0F) != bond)
              return -1;
            parts.Bond(j, count, bond);
          } else {
            listedBy[value - 1] |= self;
          }
          mask |= bit;
          slots |= static_cast<std::uint64_t>(value) << (4 * degree);
          codesByNeighbour |= static_cast<std::uint64_t>(bond) << (4 * (value - 1));
          ++degree;
          orderSum += compact_decoding::OrderOfCode[bond];
          aromatic += bond == BondAromatic;
        }
      }
      if ((neighbour & MoreFollows) == 0) break;
      if (p == end) return -1;
      firstPlace = !firstPlace;
    }
    // Every atom before this one that lists it is listed by it.
    if ((mask & before) != listedBy[count]) return -1;
    allNeighbours |= mask;
    parts.Degree(count, degree);

    TCompactAtom& atom = atoms[count];
    atom.Element = element & 0x7F;
    atom.AtomFlags = flags;
    atom.AtomLabel = 0;
    atom.DegreeAndMarks = static_cast<std::uint8_t>(degree);
    atom.NeighbourMask = static_cast<std::uint16_t>(mask);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(atom.SlotNeighbours, &slots, sizeof atom.SlotNeighbours);
      std::memcpy(atom.BondCodes, &codesByNeighbour, sizeof atom.BondCodes);
    } else {
      for (int b = 0; b < MaxAtoms / 2; ++b) {
        atom.SlotNeighbours[b] = static_cast<std::uint8_t>(slots >> (8 * b));
        atom.BondCodes[b] = static_cast<std::uint8_t>(codesByNeighbour >> (8 * b));
      }
    }
    bondCodes[count] = codesByNeighbour;
    if (valence != nullptr) {
      if (atom.Element == 1 && degree == 1) return -1;
      // Two aromatic bonds make 3, three make 4, as TStructure::BondOrderSum counts them; nine
      // neighbours make at most 27.
      const int sum = orderSum + (aromatic > 0 ? aromatic + 1 : 0);
      computedHCounts[count] = static_cast<std::uint8_t>(valence->Hydrogens(atom.Element, charge, sum) & HCountMask);
    }
    ++count;
  }
  // Every neighbour inside the structure: those after an atom were listed in turn above.
  if ((allNeighbours >> count) != 0) return -1;
  return count;
}

}  // namespace kelsor
