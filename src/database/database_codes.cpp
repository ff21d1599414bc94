/*
 * Converts formula, name, structure and spectrum codes to their in-memory forms and back. Formula
 * and structure decoding pulls bytes through TCodeReader, which stops at the end of its span;
 * names and spectra are loops over the bytes. The codes carry no length or item count of their
 * own, so a decoder runs until its span is used up and must be given exactly one section. Encoders
 * append to the caller's buffer and leave what it held before unchanged, even when they refuse. A
 * change to a decoder needs the matching change in its encoder.
 */
#include "database/database_codes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "chem/element_table.h"
#include "database/name_dictionary.h"

namespace kelsor {
namespace {

constexpr std::uint8_t MoreFollows = StructureCodeMoreFollows;
constexpr std::uint8_t ChargeNibble = StructureCodeChargeNibble;
constexpr int ChargeOffset = StructureCodeChargeOffset;
constexpr int MaxCoordinate = 63;
// The limit counts codes, not characters, so a longer name can fit when fragments shorten it.
// EncodeRecord stores this count in a single length byte.
constexpr std::size_t MaxNameCodes = 255;
constexpr std::int32_t MaxCodedMass = 65535;

/// Bounds-checked walk over a span of codes.
class TCodeReader {
 public:
  explicit TCodeReader(std::span<const std::uint8_t> codes) : codes_(codes) {}
  bool AtEnd() const { return pos_ >= codes_.size(); }
  // At the end of the codes this returns false and leaves byte as it was.
  bool Next(std::uint8_t& byte) {
    if (AtEnd()) return false;
    byte = codes_[pos_++];
    return true;
  }

 private:
  std::span<const std::uint8_t> codes_;
  std::size_t pos_ = 0;
};

std::string AtomText(int atom) { return "atom " + std::to_string(atom); }

/// Reads the neighbour chain of one atom into Atom; false with Error when the chain is cut or
/// holds more neighbours than an atom can.
bool DecodeNeighbourChain(TCodeReader& reader, TAtom& atom, int atomNumber, std::string& error) {
  // Bond codes are packed two to a byte, so nibbles must outlive one pass of the loop: the byte
  // read at a low place also serves the high place after it. For 130, 33, 3, the 130 is neighbour
  // 2 with more to follow, 33 gives it bond 1 and keeps bond 2 for later, and 3 is neighbour 3,
  // which ends the chain.
  bool lowPlace = true;
  std::uint8_t nibbles = 0;
  for (;;) {
    std::uint8_t neighbour = 0;
    if (!reader.Next(neighbour)) {
      error = "the neighbour list of " + AtomText(atomNumber) + " is cut off";
      return false;
    }
    int bond = 0;
    if (lowPlace) {
      // The whole byte is tested, not just the atom number: 128 is an empty neighbour with another
      // following, and its nibble byte must be consumed or the rest of the walk falls out of step.
      if (neighbour != 0) {
        if (!reader.Next(nibbles)) {
          error = "the bond codes of " + AtomText(atomNumber) + " are cut off";
          return false;
        }
        bond = nibbles & 0x0F;
      }
    } else {
      bond = nibbles >> 4;
    }
    const int value = neighbour & 0x7F;
    if (value != 0) {
      if (bond == ChargeNibble) {
        // Values 1..127 give charges -7..119, so 7 reads as -1. The charge takes no neighbour
        // slot, so an atom that already has MaxNeighbours neighbours can still carry one.
        atom.Charge = static_cast<std::int8_t>(value - ChargeOffset);
      } else {
        if (atom.NeighbourCount >= MaxNeighbours) {
          error = AtomText(atomNumber) + " has more than " + std::to_string(MaxNeighbours) + " neighbours";
          return false;
        }
        atom.Neighbours[atom.NeighbourCount] = static_cast<std::uint8_t>(value);
        atom.Bonds[atom.NeighbourCount] = static_cast<std::uint8_t>(bond);
        ++atom.NeighbourCount;
      }
    }
    if ((neighbour & MoreFollows) == 0) return true;
    lowPlace = !lowPlace;
  }
}

bool DecodeAtom(TCodeReader& reader, TAtom& atom, int atomNumber, std::string& error) {
  // DecodeStructureCodes passes the same TAtom for each group; without this reset an atom would
  // inherit the neighbours and charge of the one before.
  atom = TAtom{};
  std::uint8_t element = 0;
  // The result can be ignored because the caller starts a group only when at least one byte is
  // left.
  reader.Next(element);
  atom.Element = element & 0x7F;
  // This is a comparison and not a test of bit 7: the value 128 is element 0 with no isotope byte
  // after it.
  if (element > 128) {
    std::uint8_t isotope = 0;
    if (!reader.Next(isotope)) {
      error = "the isotope of " + AtomText(atomNumber) + " is cut off";
      return false;
    }
    // The mass difference wraps modulo 256, as it was stored.
    atom.MassDiff = static_cast<std::int8_t>(
        static_cast<std::uint8_t>(MainIsotopeMass(atom.Element) + isotope - 128));
  }
  std::uint8_t coord1 = 0;
  std::uint8_t coord2 = 0;
  // Y is split over both bytes. For X 10 and Y 37 the bytes are 74 and 9 plus any flags: 74 & 63
  // is 10, 74 >> 6 is 1, and 9 << 2 is 36, which together give Y 37.
  if (!reader.Next(coord1) || !reader.Next(coord2)) {
    error = "the coordinates of " + AtomText(atomNumber) + " are cut off";
    return false;
  }
  atom.X = static_cast<std::int16_t>(coord1 & 0x3F);
  atom.Y = static_cast<std::int16_t>((coord1 >> 6) | ((coord2 & 0x0F) << 2));
  atom.AtomFlags = coord2 & 0xF0;
  return DecodeNeighbourChain(reader, atom, atomNumber, error);
}

}  // namespace

TEntryFault DecodeFormulaCodes(std::span<const std::uint8_t> codes, TFormula& formula, std::string& error) {
  formula.EntryCount = 0;
  TCodeReader reader(codes);
  while (!reader.AtEnd()) {
    std::uint8_t element = 0;
    std::uint8_t isotope = 0;
    std::uint8_t amount = 0;
    reader.Next(element);
    // The isotope is read only when bit 7 is set and otherwise stays 0. Codes 6, 2 give element 6
    // with amount 2; codes 134, 13, 1 give element 6, isotope 13, amount 1.
    if (((element & 0x80) != 0 && !reader.Next(isotope)) || !reader.Next(amount)) {
      formula.EntryCount = 0;
      error = "the formula codes end inside a group";
      return TEntryFault::Corrupt;
    }
    // The count is checked after the group is read, so a cut group is reported as cut even when it
    // would also be one too many.
    if (formula.EntryCount >= MaxFormulaEntries) {
      formula.EntryCount = 0;
      error = "the formula holds more than " + std::to_string(MaxFormulaEntries) + " entries";
      return TEntryFault::Corrupt;
    }
    formula.Elements[formula.EntryCount] = element & 0x7F;
    formula.Isotopes[formula.EntryCount] = isotope;
    formula.Amounts[formula.EntryCount] = amount;
    ++formula.EntryCount;
  }
  return TEntryFault::None;
}

bool EncodeFormulaCodes(const TFormula& formula, std::vector<std::uint8_t>& out, std::string& error) {
  const std::size_t start = out.size();
  for (int i = 0; i < formula.EntryCount && i < MaxFormulaEntries; ++i) {
    const std::uint8_t element = formula.Elements[i];
    if ((element & RangeUpperBound) != 0) {
      // Bit 7 of a coded element announces an isotope byte, so a range bound has no coded form.
      out.resize(start);
      error = "formula entry " + std::to_string(i + 1) + " is the upper bound of a range, which a database cannot store";
      return false;
    }
    if (formula.Isotopes[i] != 0) {
      out.push_back(element | 0x80);
      out.push_back(formula.Isotopes[i]);
    } else {
      out.push_back(element);
    }
    out.push_back(formula.Amounts[i]);
  }
  return true;
}

// Any code from 128 up indexes the dictionary with 0..127, so it needs an entry for each of those.
void DecodeNameCodes(std::span<const std::uint8_t> codes, std::string& name) {
  name.clear();
  for (const std::uint8_t code : codes) {
    if (code < 0x80)
      name.push_back(static_cast<char>(code));
    else
      name.append(NameDictionary[code & 0x7F]);
  }
}

bool EncodeNameCodes(const std::string& name, std::vector<std::uint8_t>& out, std::string& error) {
  // The codes go straight to Out, which is cut back to where it was when the name has no coded form.
  const std::size_t start = out.size();
  std::size_t pos = 0;
  while (pos < name.size()) {
    const auto c = static_cast<unsigned char>(name[pos]);
    if (c >= 0x80) {
      out.resize(start);
      error = "the name holds a character above code 127 at position " + std::to_string(pos + 1);
      return false;
    }
    const std::string_view rest = std::string_view(name).substr(pos);
    // The dictionary runs longest first, so the first fragment that fits is the longest. Only the
    // fragments that begin with this character are tried, in dictionary order.
    static const auto byFirst = [] {
      // Built once, on the first call, and only read afterwards. Walking f upwards keeps each list
      // in dictionary order, which the longest-first search depends on.
      std::array<std::vector<std::uint8_t>, 128> table;
      for (std::size_t f = 0; f < NameDictionary.size(); ++f)
        table[static_cast<unsigned char>(NameDictionary[f][0]) & 0x7F].push_back(static_cast<std::uint8_t>(f));
      return table;
    }();
    int found = -1;
    // The index stays within the 128 lists because characters of 128 and above were refused
    // earlier in the loop.
    for (const std::uint8_t f : byFirst[c]) {
      if (rest.starts_with(std::string_view(NameDictionary[f]))) {
        found = f;
        break;
      }
    }
    if (found >= 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 + found));
      pos += std::string_view(NameDictionary[static_cast<std::size_t>(found)]).size();
    } else {
      out.push_back(c);
      ++pos;
    }
  }
  const std::size_t codes = out.size() - start;
  // The count is known only once the whole name is coded, so the codes already appended have to be
  // cut off again.
  if (codes > MaxNameCodes) {
    out.resize(start);
    error = "the name needs " + std::to_string(codes) + " codes, more than " + std::to_string(MaxNameCodes);
    return false;
  }
  return true;
}

TEntryFault DecodeStructureCodes(std::span<const std::uint8_t> codes, TStructure& structure, std::string& error) {
  structure.AtomCount = 0;
  TCodeReader reader(codes);
  int atoms = 0;
  TAtom atom{};
  while (!reader.AtEnd()) {
    ++atoms;
    if (!DecodeAtom(reader, atom, atoms, error)) return TEntryFault::Corrupt;
    // Atoms beyond the limit are still decoded but not stored, so the error can give the full
    // count, and a cut group among them is reported as Corrupt rather than TooManyAtoms.
    if (atoms <= MaxAtoms) structure.Atoms[atoms - 1] = atom;
  }
  if (atoms > MaxAtoms) {
    error = "the structure holds " + std::to_string(atoms) + " atoms, more than " + std::to_string(MaxAtoms);
    return TEntryFault::TooManyAtoms;
  }
  // Neighbours are numbered from 1 and may name an atom that comes later in the codes, so this
  // check has to wait until the atom count is known.
  for (int i = 0; i < atoms; ++i) {
    const TAtom& a = structure.Atoms[i];
    for (int k = 0; k < a.NeighbourCount; ++k)
      if (a.Neighbours[k] > atoms) {
        error = AtomText(i + 1) + " names neighbour " + std::to_string(a.Neighbours[k]) + ", above the atom count " +
                std::to_string(atoms);
        return TEntryFault::Corrupt;
      }
  }
  // The count must be set before IsValid can judge the atoms, and it goes back to 0 if they fail.
  structure.AtomCount = static_cast<std::uint8_t>(atoms);
  if (!structure.IsValid()) {
    structure.AtomCount = 0;
    error = "the bonds of the structure do not agree between their two atoms";
    return TEntryFault::Corrupt;
  }
  return TEntryFault::None;
}

bool EncodeStructureCodes(const TStructure& structure, std::vector<std::uint8_t>& out, std::string& error,
                          TTableCheck check) {
  if (check == TTableCheck::Check && !structure.IsValid()) {
    error = "the connection table is inconsistent";
    return false;
  }
  // The codes go straight to Out, which is cut back to where it was when an atom has no coded form.
  const std::size_t start = out.size();
  // Undoes the atoms appended so far, sets the error and returns false, so each refusal in the
  // loop is a single return statement.
  auto refuse = [&](std::string message) {
    out.resize(start);
    error = std::move(message);
    return false;
  };
  for (int i = 1; i <= structure.AtomCount; ++i) {
    const TAtom& a = structure.Atom(i);
    if (a.Element > 0x7F) return refuse(AtomText(i) + " has element " + std::to_string(a.Element) + ", above 127");
    if (a.MassDiff != 0) {
      // Element 0 with bit 7 set would be the byte 128, after which DecodeAtom reads no isotope
      // byte.
      if (a.Element == 0) return refuse(AtomText(i) + " has an isotope but no element");
      out.push_back(a.Element | 0x80);
      // The cast wraps modulo 256 and DecodeAtom reverses it. With a main isotope mass of 238 and
      // MassDiff -3, the sum -113 is stored as 143; decoding computes 238 + 143 - 128 = 253, which
      // as a signed byte is -3.
      out.push_back(static_cast<std::uint8_t>(a.MassDiff - MainIsotopeMass(a.Element) + 128));
    } else {
      out.push_back(a.Element);
    }
    if (a.X < 0 || a.X > MaxCoordinate || a.Y < 0 || a.Y > MaxCoordinate)
      return refuse(AtomText(i) + " lies at (" + std::to_string(a.X) + ", " + std::to_string(a.Y) +
                    "), outside 0..63");
    out.push_back(static_cast<std::uint8_t>(a.X | ((a.Y & 0x03) << 6)));
    // Only the upper four bits of AtomFlags are stored, as the lower half of this byte holds the
    // upper bits of Y.
    out.push_back(static_cast<std::uint8_t>((a.Y >> 2) | (a.AtomFlags & 0xF0)));

    // (neighbour byte value, bond nibble): the neighbours, then an empty byte and the charge.
    std::array<std::pair<std::uint8_t, std::uint8_t>, MaxNeighbours + 2> chain;
    std::size_t links = 0;
    for (int k = 1; k <= a.NeighbourCount; ++k) {
      if (a.Bond(k) >= ChargeNibble)
        return refuse(AtomText(i) + " has bond code " + std::to_string(a.Bond(k)) + ", above 14");
      chain[links++] = {a.Neighbour(k), a.Bond(k)};
    }
    if (a.Charge != 0) {
      // A charge of -8 would give the value 0, which reads as an empty neighbour byte, and above
      // 119 the value no longer fits in seven bits.
      if (a.Charge < 1 - ChargeOffset || a.Charge > 0x7F - ChargeOffset)
        return refuse(AtomText(i) + " has charge " + std::to_string(a.Charge) + ", outside -7..119");
      // A charge alone needs an empty neighbour byte before it to reach a high-nibble place.
      if (links == 0) chain[links++] = {0, 0};
      chain[links++] = {static_cast<std::uint8_t>(a.Charge + ChargeOffset), ChargeNibble};
    }
    // An atom with neither neighbours nor charge ends in a single 0, with no nibble byte after it.
    if (links == 0) {
      out.push_back(0);
      continue;
    }
    for (std::size_t k = 0; k < links; ++k) {
      const bool more = k + 1 < links;
      out.push_back(static_cast<std::uint8_t>(chain[k].first | (more ? MoreFollows : 0)));
      // Links at even k are the low places, and their nibble byte also carries the bond of the
      // next link. A lone charge of +1 becomes 128, 240, 9: an empty byte with more to follow,
      // nibbles 0 and 15, then 1 + 8.
      if (k % 2 == 0) {
        const std::uint8_t high = more ? chain[k + 1].second : 0;
        out.push_back(static_cast<std::uint8_t>(chain[k].second | (high << 4)));
      }
    }
  }
  return true;
}

TEntryFault DecodeSpectrumCodes(std::span<const std::uint8_t> codes, TMassPeaks& spectrum, std::string& error) {
  spectrum.PeakCount = 0;
  std::int32_t mass = 1;
  std::int32_t high = 0;
  std::int32_t dropped = 0;
  // For the codes 206, 130, 44 the mass goes from 1 to 15, the high part becomes 256, and 44
  // completes a peak at mass 15 with intensity 300. The walk then stands at mass 16.
  for (const std::uint8_t code : codes) {
    if (code >= 0xC0) {
      mass += code & 0x3F;
    } else if (code >= 0x80) {
      high = (code & 0x3F) * 128;
    } else {
      if (spectrum.PeakCount < MaxPeaks) {
        spectrum.Masses[spectrum.PeakCount] = mass;
        spectrum.Intensities[spectrum.PeakCount] = high + code;
        ++spectrum.PeakCount;
      } else {
        // Surplus peaks are only counted for the message. Unlike too many atoms, they do not empty
        // the result.
        ++dropped;
      }
      ++mass;
      high = 0;
    }
  }
  if (dropped > 0) {
    error = "the spectrum holds " + std::to_string(MaxPeaks + dropped) + " peaks; the first " +
            std::to_string(MaxPeaks) + " are kept";
    return TEntryFault::TooManyPeaks;
  }
  return TEntryFault::None;
}

bool EncodeSpectrumCodes(const TMassPeaks& spectrum, std::vector<std::uint8_t>& out, std::string& error) {
  if (spectrum.PeakCount < 0 || spectrum.PeakCount > MaxPeaks) {
    error = "the spectrum has " + std::to_string(spectrum.PeakCount) + " peaks";
    return false;
  }
  // The codes are collected here first, so a refusal midway needs no cutting back of out.
  std::vector<std::uint8_t> codes;
  std::int32_t mass = 1;
  for (int i = 0; i < spectrum.PeakCount; ++i) {
    const std::int32_t peakMass = spectrum.Masses[i];
    const std::int32_t intensity = spectrum.Intensities[i];
    if (peakMass > MaxCodedMass) {
      error = "peak " + std::to_string(i + 1) + " lies at mass " + std::to_string(peakMass) + ", above 65535";
      return false;
    }
    // mass is one above the previous peak, so this refuses repeated masses as well as descending
    // ones.
    if (peakMass < mass) {
      error = "peak " + std::to_string(i + 1) + " at mass " + std::to_string(peakMass) +
              (i == 0 ? " lies below mass 1" : " does not follow the mass of the peak before it");
      return false;
    }
    if (intensity < 0 || intensity > MaxCodedIntensity) {
      error = "peak " + std::to_string(i + 1) + " has intensity " + std::to_string(intensity) + ", outside 0..8191";
      return false;
    }
    // A gap wider than 63 takes several bytes: 100 is coded as 255 and 229, for steps of 63 and
    // 37. A peak directly after its predecessor needs none.
    for (std::int32_t step = peakMass - mass; step > 0; step -= 63)
      codes.push_back(static_cast<std::uint8_t>(0xC0 | std::min<std::int32_t>(step, 63)));
    // Below 128 the byte is left out, since the decoder's high part is already 0. The limit of
    // 8191 keeps the shifted value within 63; a larger one would set bit 6 and read as a mass
    // step.
    if (intensity >= 128) codes.push_back(static_cast<std::uint8_t>(0x80 | (intensity >> 7)));
    codes.push_back(static_cast<std::uint8_t>(intensity & 0x7F));
    mass = peakMass + 1;
  }
  out.insert(out.end(), codes.begin(), codes.end());
  return true;
}

}  // namespace kelsor
