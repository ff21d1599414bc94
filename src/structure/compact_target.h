#pragma once
// The compact form of a target structure: 16 bytes per atom instead of 32, holding everything a
// search reads (element, AtomFlags, AtomLabel, the neighbours in slot order and the bond code to
// each neighbour) and, for the search, the neighbours as a bit mask over the target's atoms.
// Charges, mass differences and coordinates are not held: no search compares them.
//
// A target whose connection table breaks a rule but can still be held exactly (an atom bonded to
// itself, a bond listed by one of its atoms only, two codes for one bond) is marked irregular; a
// target that cannot be held at all (a neighbour listed twice, a neighbour number outside the
// target, a neighbour count outside 0..10, more than MaxAtoms atoms) is marked lost. Every atom
// of a target carries the marks of the whole target, so the first atom tells.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "structure/structure.h"

namespace kelsor {

/// Marks in TCompactAtom::DegreeAndMarks.
inline constexpr std::uint8_t CompactDegreeMask = 0x0F;
/// The target breaks a rule of a consistent connection table, but is held exactly.
inline constexpr std::uint8_t CompactIrregular = 0x40;
/// The target is not held exactly: search its original atoms instead.
inline constexpr std::uint8_t CompactLost = 0x80;

/// Most neighbour slots the compact form holds: one per atom of the target.
inline constexpr int CompactSlots = MaxAtoms;

struct TCompactAtom {
  std::uint8_t Element;
  std::uint8_t AtomFlags;       ///< HCount, property bits, StereoFlag, as in TAtom
  std::uint8_t AtomLabel;
  std::uint8_t DegreeAndMarks;  ///< NeighbourCount (low four bits), CompactIrregular, CompactLost
  std::uint16_t NeighbourMask;  ///< bit j - 1 set when atom j is a neighbour
  std::uint8_t SlotNeighbours[CompactSlots / 2];  ///< neighbour of slot k in nibble k - 1, low nibble first
  std::uint8_t BondCodes[MaxAtoms / 2];           ///< code of the bond to atom j in nibble j - 1

  int Degree() const { return DegreeAndMarks & CompactDegreeMask; }
  /// The atom number in neighbour slot K (1-based).
  int SlotNeighbour(int k) const { return Nibble(SlotNeighbours, k - 1); }
  /// The code of the bond to atom J (1-based); meaningful only for a neighbour.
  TBondCode BondTo(int j) const { return static_cast<TBondCode>(Nibble(BondCodes, j - 1)); }
  /// The slot (1-based) that holds atom J; 0 when J is no neighbour.
  int SlotOf(int j) const {
    for (int k = 1; k <= Degree(); ++k) {
      if (SlotNeighbour(k) == j) return k;
    }
    return 0;
  }

  static int Nibble(const std::uint8_t* bytes, int index) { return (bytes[index >> 1] >> ((index & 1) * 4)) & 0x0F; }
  static void SetNibble(std::uint8_t* bytes, int index, int value) {
    const int shift = (index & 1) * 4;
    bytes[index >> 1] = static_cast<std::uint8_t>((bytes[index >> 1] & ~(0x0F << shift)) | ((value & 0x0F) << shift));
  }
};
static_assert(sizeof(TCompactAtom) == 16);
static_assert(std::is_trivially_copyable_v<TCompactAtom>);

/// A view of one target in compact form: Count atoms from Atoms (atom 1 first).
struct TCompactTarget {
  const TCompactAtom* Atoms = nullptr;
  std::uint8_t Count = 0;

  /// The compact form holds the target exactly (ExpandAtoms restores all a search reads).
  bool Exact() const { return Count == 0 || (Atoms[0].DegreeAndMarks & CompactLost) == 0; }
  /// Held exactly and a consistent connection table: every bond on both sides with one code,
  /// no atom bonded to itself.
  bool Regular() const {
    return Count == 0 || (Atoms[0].DegreeAndMarks & (CompactLost | CompactIrregular)) == 0;
  }
};

/// Writes the compact form of Count atoms from Atoms to Out (room for Count), with the marks of
/// the target.
void WriteCompactAtoms(const TAtom* atoms, int count, TCompactAtom* out);
/// Appends the compact form of Count atoms from Atoms to Out, with the marks of the target.
void AppendCompactAtoms(const TAtom* atoms, int count, std::vector<TCompactAtom>& out);

/// Sets the marks of a target whose atoms were written in compact form directly (by a decoder):
/// CompactIrregular from the masks and codes; CompactLost spreads from any atom to all. The writer
/// sets CompactLost on an atom itself where it could not hold what it read.
void MarkCompactTarget(TCompactAtom* atoms, int count);

/// Writes the target's atoms back as TAtom records into Out (Target.Count of them): element,
/// flags, label, neighbours in slot order and their bond codes; the rest zero. For a target that is
/// Exact, every search answers on Out as on the original atoms.
void ExpandAtoms(const TCompactTarget& target, TAtom* out);

}  // namespace kelsor
