/*
 * Unpacks a byte-coded structure into atom records with neighbour masks and nibble-packed bond
 * codes. The first pass reads the atoms in order and gathers bonds, charge and bond order sum for
 * each. The second checks that both ends of a bond agree, and the third, run only when the caller
 * passes an array for them, derives hydrogen counts from the charges and sums. Malformed input
 * gives -1, by which time the atom array may be partly written.
 */
#include "database/compact_decoding.h"

#include <bit>
#include <cstring>

#include "database/database_codes.h"

namespace kelsor {
namespace {

constexpr std::uint8_t MoreFollows = StructureCodeMoreFollows;
constexpr int ChargeNibble = StructureCodeChargeNibble;
constexpr int ChargeOffset = StructureCodeChargeOffset;

}  // namespace

int DecodeCompactTarget(std::span<const std::uint8_t> codes, TCompactAtom* atoms, std::uint8_t* computedHCounts) {
  const std::uint8_t* p = codes.data();
  const std::uint8_t* const end = p + codes.size();
  // Per atom: the bond codes by neighbour (nibble j - 1 for atom j), the charge and the bond order sum.
  std::uint64_t bondCodes[MaxAtoms];
  int charges[MaxAtoms];
  int orderSums[MaxAtoms];
  int count = 0;
  while (p < end) {
    if (count == MaxAtoms) return -1;
    const std::uint8_t element = *p++;
    if (element > 128) {
      if (p == end) return -1;
      ++p;  // the isotope: no search reads it
    }
    if (end - p < 2) return -1;
    const std::uint8_t coordinates2 = p[1];
    p += 2;

    const unsigned self = 1u << count;
    unsigned mask = 0;
    std::uint64_t slots = 0;
    std::uint64_t codesByNeighbour = 0;
    int degree = 0;
    int charge = 0;
    int orderSum = 0;
    int aromatic = 0;
    // Two entries share one byte of nibbles, which follows the first of them: neighbour 2, byte
    // 0x21, neighbour 3 pairs nibble 1 with atom 2 and nibble 2 with atom 3.
    bool lowPlace = true;
    std::uint8_t nibbles = 0;
    for (;;) {
      if (p == end) return -1;
      const std::uint8_t neighbour = *p++;
      int bond = 0;
      if (lowPlace) {
        // A zero byte ends the list and has no nibble byte after it, so reading one would eat into
        // the next atom.
        if (neighbour != 0) {
          if (p == end) return -1;
          nibbles = *p++;
          bond = nibbles & 0x0F;
        }
      } else {
        bond = nibbles >> 4;
      }
      const int value = neighbour & 0x7F;
      if (value != 0) {
        if (bond == ChargeNibble) {
          charge = value - ChargeOffset;
        } else {
          // Beyond the atoms a target holds, listed twice, or the atom itself.
          if (value > MaxAtoms) return -1;
          const unsigned bit = 1u << (value - 1);
          if ((mask & bit) != 0 || bit == self) return -1;
          mask |= bit;
          slots |= static_cast<std::uint64_t>(value) << (4 * degree);
          // Placed by atom number, not by listing order, so the check below finds either side of a
          // bond directly: code 2 for atom 3 goes into bits 8 to 11.
          codesByNeighbour |= static_cast<std::uint64_t>(bond) << (4 * (value - 1));
          ++degree;
          // The sum serves only the hydrogen count; a code without a case here adds nothing to it.
          switch (bond) {
            case BondSingle:
            case BondDouble:
            case BondTriple: orderSum += bond; break;
            case BondAromatic: ++aromatic; break;
            case BondStereoDown: orderSum += 1; break;
            default: break;
          }
        }
      }
      if ((neighbour & MoreFollows) == 0) break;
      lowPlace = !lowPlace;
    }

    TCompactAtom& atom = atoms[count];
    atom.Element = element & 0x7F;
    atom.AtomFlags = coordinates2 & 0xF0;
    atom.AtomLabel = 0;
    atom.DegreeAndMarks = static_cast<std::uint8_t>(degree);
    atom.NeighbourMask = static_cast<std::uint16_t>(mask);
    // On a little-endian machine the words already lie in memory as the shifts below would store
    // them, lowest nibble pair first.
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
    charges[count] = charge;
    // Two aromatic bonds make 3, three make 4, as TStructure::BondOrderSum counts them.
    orderSums[count] = orderSum + (aromatic > 0 ? aromatic + 1 : 0);
    ++count;
  }

  // Every neighbour inside the structure, every bond on both sides with one code.
  for (int i = 0; i < count; ++i) {
    const unsigned mask = atoms[i].NeighbourMask;
    // Checked only now because an atom may name a later one. With 3 atoms, a bit from 3 up is out
    // of range; refusing it also keeps the loop below from reading records that were not filled.
    if ((mask >> count) != 0) return -1;
    for (unsigned rest = mask; rest != 0; rest &= rest - 1) {
      const int j = std::countr_zero(rest);
      if ((atoms[j].NeighbourMask & (1u << i)) == 0 ||
          ((bondCodes[j] >> (4 * i)) & 0x0F) != ((bondCodes[i] >> (4 * j)) & 0x0F))
        return -1;
    }
  }
  if (computedHCounts != nullptr) {
    for (int i = 0; i < count; ++i) {
      const std::uint8_t element = atoms[i].Element;
      // A hydrogen with a single neighbour is refused only when counts are wanted; without them
      // the same codes decode.
      if (element == 1 && atoms[i].Degree() == 1) return -1;
      // Hydrogen, unknown and query atoms keep the count they have: none is stored.
      const int h = HydrogensFromValence(element) ? ImplicitHydrogens(element, charges[i], orderSums[i]) : 0;
      computedHCounts[i] = static_cast<std::uint8_t>(h & HCountMask);
    }
  }
  return count;
}

}  // namespace kelsor
