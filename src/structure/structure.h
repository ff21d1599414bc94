#pragma once
// The fixed-size connection table of one structure.

#include <cstdint>
#include <string>
#include <type_traits>

namespace kelsor {

inline constexpr int MaxAtoms = 10;
inline constexpr int MaxNeighbours = 11;
inline constexpr int MaxBonds = 20;

/// Bond codes stored in TAtom::Bonds.
using TBondCode = std::uint8_t;
inline constexpr TBondCode BondNone = 0;
inline constexpr TBondCode BondSingle = 1;
inline constexpr TBondCode BondDouble = 2;
inline constexpr TBondCode BondTriple = 3;
inline constexpr TBondCode BondAromatic = 4;
inline constexpr TBondCode BondStereoDown = 6;
inline constexpr TBondCode BondAny = 8;

/// What a bond code below 16 adds to its atom's bond order sum, in the low byte: its order for a
/// single, double or triple bond, 1 for a stereo down and for an aromatic bond, nothing for any
/// other code; an aromatic bond also counts 1 in the second byte, so that the sum of an atom's
/// weights tells whether it has one (BondOrderSumOfWeights).
inline constexpr std::uint16_t BondOrderWeight[16] = {0, 1, 2, 3, 0x101, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
static_assert(BondSingle == 1 && BondDouble == 2 && BondTriple == 3 && BondAromatic == 4 && BondStereoDown == 6);
/// The bond order sum of an atom from the sum of its bonds' BondOrderWeight: the first aromatic
/// bond adds one more (two aromatic bonds make 3, three make 4: the ring's alternating order).
inline unsigned BondOrderSumOfWeights(unsigned weights) { return (weights & 0xFFu) + (weights > 0xFFu ? 1u : 0u); }

/// Charge value that marks an uncharged doublet radical.
inline constexpr std::int8_t RadicalCharge = 7;

/// AtomFlags: bits 0-3 implicit hydrogen count, bits 4-6 property bits, bit 7 stereo centre.
inline constexpr std::uint8_t HCountMask = 0x0F;
inline constexpr std::uint8_t PropertyBitsMask = 0x70;
inline constexpr std::uint8_t StereoFlag = 0x80;

/// The rule of a consistent connection table that a structure breaks (TStructure::ValidityFault).
enum class TValidityRule : std::uint8_t {
  Valid,
  TooManyAtoms,          ///< more than MaxAtoms atoms
  TooManyNeighbours,     ///< an atom with a neighbour count outside 0..MaxNeighbours
  BondToItself,          ///< an atom lists itself as its neighbour
  NeighbourOutOfRange,   ///< an atom lists a neighbour number outside 1..AtomCount
  BondOnOneSideOnly,     ///< a bond is listed by one of its atoms only
  BondCodesDisagree,     ///< the two atoms of a bond give it different codes
  NeighbourListedTwice,  ///< an atom lists the same neighbour twice
};

/// Where a structure breaks a rule of a consistent connection table.
struct TValidityFault {
  TValidityRule Rule = TValidityRule::Valid;
  int Atom = 0;       ///< the atom concerned (1-based), 0 for TooManyAtoms
  int Neighbour = 0;  ///< the other atom of the bond concerned, when there is one
};

/// The rule in words, naming the atoms: "atom 1 is bonded to itself".
std::string ValidityFaultText(const TValidityFault& fault);

#pragma pack(push, 1)
/// One atom. Packed: ten of them form one 320-byte block that is copied as a whole.
/// Array fields are 1-based in the file formats and the text; here index 0 is slot 1.
struct TAtom {
  std::uint8_t Element;       ///< atomic number; 0 unknown; 120 "Q", 121 "A"
  std::int8_t Charge;         ///< formal charge, or RadicalCharge
  std::int8_t NeighbourCount; ///< used slots of Neighbours and Bonds
  std::int8_t MassDiff;       ///< mass number minus that of the main isotope; 0 natural mix
  std::uint8_t AtomFlags;     ///< HCount, property bits, StereoFlag
  std::uint8_t AtomLabel;     ///< extra per-atom number; 0 none
  std::int16_t X;             ///< grid coordinates
  std::int16_t Y;
  std::uint8_t Neighbours[MaxNeighbours];  ///< atom numbers (1-based) of the bonded atoms
  std::uint8_t Bonds[MaxNeighbours];       ///< bond code of the bond to Neighbours[k]

  int HCount() const { return AtomFlags & HCountMask; }
  void SetHCount(int h) { AtomFlags = static_cast<std::uint8_t>((AtomFlags & ~HCountMask) | (h & HCountMask)); }
  bool IsStereoCentre() const { return (AtomFlags & StereoFlag) != 0; }
  /// Slot k (1-based, as neighbour slots are numbered everywhere else).
  std::uint8_t& Neighbour(int k) { return Neighbours[k - 1]; }
  std::uint8_t Neighbour(int k) const { return Neighbours[k - 1]; }
  std::uint8_t& Bond(int k) { return Bonds[k - 1]; }
  std::uint8_t Bond(int k) const { return Bonds[k - 1]; }
};
#pragma pack(pop)

static_assert(sizeof(TAtom) == 32);
static_assert(sizeof(TAtom[MaxAtoms]) == 320);
static_assert(std::is_trivially_copyable_v<TAtom>);

/// Group and period of an element and whether valence rules give it implicit hydrogens.
struct TPeriodicPosition {
  int Group = 0;
  int Period = 0;
  bool HasValenceRule = false;
};
TPeriodicPosition PeriodicPosition(std::uint8_t element);
/// Hydrogen, unknown and query atoms keep the hydrogen count they have; the valence rules set it
/// for Element 2..109 only.
inline bool HydrogensFromValence(std::uint8_t element) { return element >= 2 && element <= 109; }
/// The implicit hydrogens valence rules give an atom of Element (2..109) with Charge and the
/// bond order sum BondOrderSum (TStructure::BondOrderSum); 0 for an element without a rule.
int ImplicitHydrogens(std::uint8_t element, int charge, int bondOrderSum);

/// The hydrogen counts the valence rules give, looked up: for every element below 128, every
/// charge and every bond order sum below 32 (ten atoms reach 27), the count TStructure::
/// ComputeHydrogens sets, 0 where HydrogensFromValence leaves the count as it is.
class TValenceTable {
 public:
  static constexpr int Elements = 128;
  static constexpr int OrderSums = 32;
  static const TValenceTable& Get() {
    static const TValenceTable table;
    return table;
  }
  /// Element below Elements, BondOrderSum 0..OrderSums-1.
  int Hydrogens(std::uint8_t element, int charge, int bondOrderSum) const {
    return InRow(Row(charge), element, bondOrderSum);
  }
  /// The counts of every element and bond order sum at one charge, for InRow.
  const std::uint8_t* Row(int charge) const {
    // Charges outside -3..3, the radical mark among them, leave the valence as it is.
    const int row = (charge >= -3 && charge <= 3) ? charge + 3 : 3;
    return &counts_[row][0][0];
  }
  /// Hydrogens of Element (below Elements) with BondOrderSum (0..OrderSums-1) in a Row.
  static int InRow(const std::uint8_t* row, unsigned element, unsigned bondOrderSum) {
    return row[element * OrderSums + bondOrderSum];
  }

 private:
  TValenceTable();
  std::uint8_t counts_[7][Elements][OrderSums];
};

/// Connection table of up to MaxAtoms atoms. Atom numbers are 1-based: use Atom(i) for atom i.
/// Every bond is held in both end atoms with the same code.
class TStructure {
 public:
  std::uint8_t AtomCount = 0;
  TAtom Atoms[MaxAtoms] = {};  ///< Atoms[i - 1] is atom i
  std::int16_t MinX = 0;
  std::int16_t MinY = 0;
  double ScaleX = 0;
  double ScaleY = 0;

  TAtom& Atom(int number) { return Atoms[number - 1]; }
  const TAtom& Atom(int number) const { return Atoms[number - 1]; }

  /// Copies AtomCount, MinX/MinY, the scales and atoms 1..AtomCount of Source.
  void Assign(const TStructure& source);
  /// Adds a bond between atoms From and To with Code, in the next free neighbour slot of each
  /// end atom (a bond of an atom to itself takes two of its slots). The caller makes sure
  /// both atoms have room.
  void AddBond(int from, int to, std::uint8_t code);
  /// Slot k (1-based) of atom's neighbour list that holds Other; 0 when not listed.
  int FindNeighbour(int atom, int other) const;
  /// The connection table is consistent (counts in range, every bond on both sides, same code,
  /// no neighbour listed twice, no bond from an atom to itself).
  bool IsValid() const { return ValidityFault().Rule == TValidityRule::Valid; }
  /// The first rule of a consistent connection table the structure breaks, or Valid.
  TValidityFault ValidityFault() const;
  /// Removes atom Index; its bonds must already be gone.
  void DeleteAtom(int index);
  /// Bond order sum of one atom: aromatic bonds count 2 for the first, 1 for each further one.
  std::uint8_t BondOrderSum(int atom) const;
  /// Sets HCount of every ordinary heavy atom from valence rules; returns Budget minus the total given.
  int ComputeHydrogens(int budget);
  /// Turns terminal explicit hydrogen atoms into HCount of their neighbour.
  void FoldHydrogens(bool deleteAtoms);
  /// Recomputes MinX/MinY and mirrors X (horizontal) or Y inside the bounding box.
  void MirrorCoordinates(bool horizontal);
  /// Renumbers atoms component by component. Arrays are indexed by 1-based atom number minus 1.
  void SortComponents(std::uint8_t& componentCount, std::uint8_t orderInComponent[MaxAtoms],
                      std::uint8_t newNumber[MaxAtoms]);
};

}  // namespace kelsor
