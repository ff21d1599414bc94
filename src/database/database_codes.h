#pragma once
// The coded forms of the variable sections of a database record: formula, name, structure and
// spectrum codes. Decoders never read outside the codes they are given; encoders refuse what the
// coded form cannot carry.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chem/formula.h"
#include "chem/mass_peaks.h"
#include "structure/dataset.h"
#include "structure/structure.h"

namespace kelsor {


/// Largest spectrum intensity the codes can carry.
inline constexpr std::int32_t MaxCodedIntensity = 8191;

// Formula codes: per entry an element byte (element in bits 0-6, bit 7 = an isotope byte
// follows), the optional isotope mass number, then the amount byte.

/// Refills Formula from its codes; Corrupt for a cut group or more than MaxFormulaEntries groups.
TEntryFault DecodeFormulaCodes(std::span<const std::uint8_t> codes, TFormula& formula, std::string& error);
/// Appends the codes of Formula; false (with Error) for a range upper bound, which the codes cannot hold.
bool EncodeFormulaCodes(const TFormula& formula, std::vector<std::uint8_t>& out, std::string& error);

// Name codes: a byte below 128 is that character, a byte 128 + k the fragment NameDictionary[k].

/// Rebuilds Name from its codes; every byte sequence is a name.
void DecodeNameCodes(std::span<const std::uint8_t> codes, std::string& name);
/// Appends the codes of Name, taking at every position the first (longest) fragment that matches;
/// false for a character above 127 or more than 255 codes.
bool EncodeNameCodes(const std::string& name, std::vector<std::uint8_t>& out, std::string& error);

/// Structure codes, one group per atom:
///   element byte   bits 0-6 Element; a value above 128 means an isotope byte follows,
///                  holding (MassDiff - MainIsotopeMass(Element) + 128) mod 256;
///   coordinate 1   bits 0-5 X, bits 6-7 bits 0-1 of Y;
///   coordinate 2   bits 0-3 bits 2-5 of Y, bits 4-7 bits 4-7 of AtomFlags;
///   neighbour list neighbour bytes (atom number in bits 0-6, bit 7 = another follows). After the
///                  1st, 3rd, 5th ... neighbour byte, unless that byte is 0, comes a nibble byte:
///                  low nibble = its bond code, high nibble = the bond code of the next neighbour
///                  byte. Bond nibble 15 marks the charge pseudo-neighbour, whose byte holds
///                  Charge + 8. A neighbour byte with bits 0-6 clear adds nothing.
/// HCount and AtomLabel are not coded and read back as 0.
inline constexpr std::uint8_t StructureCodeMoreFollows = 0x80;  ///< another neighbour byte follows
inline constexpr std::uint8_t StructureCodeChargeNibble = 15;   ///< the charge pseudo-neighbour
inline constexpr int StructureCodeChargeOffset = 8;             ///< its byte holds Charge + 8
/// Fills Structure (MinX, MinY and the scales untouched). TooManyAtoms leaves it empty; Corrupt
/// (a cut group, more than MaxNeighbours neighbours, a neighbour above the atom count, bonds that
/// do not agree on both sides) leaves it empty too.
TEntryFault DecodeStructureCodes(std::span<const std::uint8_t> codes, TStructure& structure, std::string& error);
/// Whether an encoder checks the connection table itself, or its caller has just found it consistent.
enum class TTableCheck { Check, AlreadyChecked };

/// Appends the codes of Structure; false for an inconsistent connection table (unless the caller
/// checked it) or a field the codes cannot carry (X or Y outside 0..63, Charge outside -7..119,
/// an isotope on element 0, Element above 127, a bond code above 14).
bool EncodeStructureCodes(const TStructure& structure, std::vector<std::uint8_t>& out, std::string& error,
                          TTableCheck check = TTableCheck::Check);

/// Spectrum codes: a walk over the masses from mass 1 with a pending high part of 0. A byte
/// 192..255 advances the mass by its bits 0-5; 128..191 sets the high part to bits 0-5 times 128;
/// 0..127 is a peak (current mass, high part + byte), after which the mass advances by 1 and the
/// high part becomes 0.
/// TooManyPeaks keeps the first MaxPeaks peaks.
TEntryFault DecodeSpectrumCodes(std::span<const std::uint8_t> codes, TMassPeaks& spectrum, std::string& error);
/// Appends the codes of Spectrum; false unless the masses lie in 1..65535 and strictly ascend
/// and the intensities lie in 0..MaxCodedIntensity.
bool EncodeSpectrumCodes(const TMassPeaks& spectrum, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace kelsor
