/*
 * Pins down the byte codes in which a database stores names, mass spectra, formulas and
 * structures. Most groups decode hand-written bytes, encode values and read them back, and check
 * the exact error text for input that has no coded form or is damaged. Faults differ in what they
 * leave behind: an overlong spectrum keeps its first peaks, while a refused formula or structure
 * comes out with no entries or atoms. The byte layouts worked out here are the stored format, so a
 * changed expectation means that existing data would read differently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/database_codes.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::MakeStructure;

// Bytes below 128 stand for themselves and higher ones for a fragment: in the second call 249
// gives "YL" and 255 gives "IN" around a literal x. That call also replaces the name left by the
// first.
TEST(NameCodes, DecodesFragmentsAndSingleCharacters) {
  std::string name;
  DecodeNameCodes(Bytes{139, 166}, name);
  EXPECT_EQ(name, "METHYLETHER");
  DecodeNameCodes(Bytes{'2', '-', 128 + 121, 'x', 255}, name);
  EXPECT_EQ(name, "2-YLxIN");
}

TEST(NameCodes, EncodesLongestFragmentFirstAndReadsBack) {
  Bytes codes;
  std::string error;
  ASSERT_TRUE(EncodeNameCodes("METHYLETHER", codes, error));
  EXPECT_EQ(codes, (Bytes{139, 166}));

  // The last name is built from a counted string because a literal passed as a C string would end
  // at its zero character.
  const std::string names[] = {"", "2,4-DINITROPHENYLHYDRAZIN", "Methanol (lower case kept)", "BENZOYLPEROXID",
                               std::string(1, '\0') + "\x7f"};
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    codes.clear();
    ASSERT_TRUE(EncodeNameCodes(n, codes, error)) << error;
    std::string back;
    DecodeNameCodes(codes, back);
    EXPECT_EQ(back, n);
  }
}

TEST(NameCodes, RefusesEightBitCharactersAndOverlongNames) {
  Bytes codes;
  std::string error;
  // The accented letter takes two bytes in UTF-8, and its first byte is the fourth character,
  // counted from 1.
  EXPECT_FALSE(EncodeNameCodes("Caf\xc3\xa9", codes, error));
  EXPECT_EQ(error, "the name holds a character above code 127 at position 4");
  // The limit applies to codes rather than characters; a lower-case x takes one code each, so 256
  // of them are one too many and 255 just fit.
  EXPECT_FALSE(EncodeNameCodes(std::string(256, 'x'), codes, error));
  EXPECT_EQ(error, "the name needs 256 codes, more than 255");
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(EncodeNameCodes(std::string(255, 'x'), codes, error));
}

TEST(SpectrumCodes, WalksMassesWithHighPartsAndSkips) {
  TMassPeaks s;
  std::string error;
  // The walk starts at mass 1, and each peak moves it on by one. 135 is a high part, so the first
  // intensity is (135 - 128) * 128 + 104 = 1000. 255 then skips 255 - 192 = 63 masses, from 2 to
  // 65, where 5 is a whole intensity by itself.
  ASSERT_EQ(DecodeSpectrumCodes(Bytes{135, 104, 255, 5}, s, error), TEntryFault::None);
  ASSERT_EQ(s.PeakCount, 2);
  EXPECT_EQ(s.Masses[0], 1);
  EXPECT_EQ(s.Intensities[0], 1000);
  EXPECT_EQ(s.Masses[1], 65);
  EXPECT_EQ(s.Intensities[1], 5);

  // From mass 1: 255 and 193 advance 64, and the high part applies to one peak only.
  ASSERT_EQ(DecodeSpectrumCodes(Bytes{255, 193, 191, 127, 7}, s, error), TEntryFault::None);
  ASSERT_EQ(s.PeakCount, 2);
  EXPECT_EQ(s.Masses[0], 65);
  // 191 is the largest high part: 63 * 128 + 127 = 8191, which is why the encoder accepts no
  // higher intensity.
  EXPECT_EQ(s.Intensities[0], 8191);
  EXPECT_EQ(s.Masses[1], 66);
  EXPECT_EQ(s.Intensities[1], 7);
}

TEST(SpectrumCodes, KeepsFirstPeaksOfAnOverlongSpectrum) {
  // Each 9 is a complete peak one mass further on, so peak n lies at mass n and the last one kept
  // at mass 1024.
  Bytes codes(MaxPeaks + 3, 9);
  TMassPeaks s;
  std::string error;
  EXPECT_EQ(DecodeSpectrumCodes(codes, s, error), TEntryFault::TooManyPeaks);
  EXPECT_EQ(s.PeakCount, MaxPeaks);
  EXPECT_EQ(s.Masses[MaxPeaks - 1], MaxPeaks);
  EXPECT_EQ(error, "the spectrum holds 1027 peaks; the first 1024 are kept");
}

TEST(SpectrumCodes, EncodesGapsAndIntensitiesAndReadsBack) {
  TMassPeaks s;
  const int masses[] = {1, 2, 64, 65, 200, 1000, 65535};
  // 127 and 128 lie on either side of the step from one byte to two, and a peak of intensity 0
  // must survive as a peak.
  const int intensities[] = {0, 127, 128, 8191, 1000, 5, 4096};
  for (int i = 0; i < 7; ++i) {
    s.Masses[i] = masses[i];
    s.Intensities[i] = intensities[i];
  }
  s.PeakCount = 7;
  Bytes codes;
  std::string error;
  ASSERT_TRUE(EncodeSpectrumCodes(s, codes, error)) << error;
  // After the peak at mass 2 the walk stands at 3, so reaching 64 takes a skip of 61, coded as 192
  // + 61.
  EXPECT_EQ(Bytes(codes.begin(), codes.begin() + 3), (Bytes{0, 127, 192 + 61}));
  TMassPeaks back;
  ASSERT_EQ(DecodeSpectrumCodes(codes, back, error), TEntryFault::None);
  ASSERT_EQ(back.PeakCount, 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Masses[i], masses[i]);
    EXPECT_EQ(back.Intensities[i], intensities[i]);
  }
}

// The walk only moves forward from mass 1, so masses must start there or later and rise strictly;
// two peaks at one mass have no code.
TEST(SpectrumCodes, RefusesWhatTheWalkCannotCarry) {
  struct Case {
    std::vector<std::pair<int, int>> peaks;
    const char* error;
  } cases[] = {
      {{{0, 5}}, "peak 1 at mass 0 lies below mass 1"},
      {{{5, 5}, {5, 6}}, "peak 2 at mass 5 does not follow the mass of the peak before it"},
      {{{9, 5}, {4, 6}}, "peak 2 at mass 4 does not follow the mass of the peak before it"},
      {{{9, 8192}}, "peak 1 has intensity 8192, outside 0..8191"},
      {{{9, -1}}, "peak 1 has intensity -1, outside 0..8191"},
      {{{65536, 1}}, "peak 1 lies at mass 65536, above 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TMassPeaks s;
    for (auto [m, i] : c.peaks) {
      s.Masses[s.PeakCount] = m;
      s.Intensities[s.PeakCount++] = i;
    }
    Bytes codes;
    std::string error;
    EXPECT_FALSE(EncodeSpectrumCodes(s, codes, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(FormulaCodes, ReadsIsotopeBytesOnlyAfterBitSeven) {
  TFormula f;
  std::string error;
  // The groups are {6, 2}, {0x81, 2, 6} and {0x88, 0, 1}. In the last one the isotope byte is
  // present although it is 0, so it must still be consumed before the amount is read.
  ASSERT_EQ(DecodeFormulaCodes(Bytes{6, 2, 1 | 0x80, 2, 6, 0x80 | 8, 0, 1}, f, error), TEntryFault::None);
  ASSERT_EQ(f.EntryCount, 3);
  EXPECT_EQ(f.Elements[0], 6);
  EXPECT_EQ(f.Isotopes[0], 0);
  EXPECT_EQ(f.Amounts[0], 2);
  EXPECT_EQ(f.Elements[1], 1);
  EXPECT_EQ(f.Isotopes[1], 2);
  EXPECT_EQ(f.Amounts[1], 6);
  EXPECT_EQ(f.Elements[2], 8);
  EXPECT_EQ(f.Isotopes[2], 0);
}

TEST(FormulaCodes, RefusesCutGroupsAndTooManyEntries) {
  TFormula f;
  std::string error;
  // The cuts fall before an amount, before an isotope byte and after one. In the last two the
  // first group is complete, yet no entry is kept.
  for (const Bytes& codes : {Bytes{6}, Bytes{6, 1, 0x86}, Bytes{6, 1, 0x86, 13}}) {
    EXPECT_EQ(DecodeFormulaCodes(codes, f, error), TEntryFault::Corrupt);
    EXPECT_EQ(error, "the formula codes end inside a group");
    EXPECT_EQ(f.EntryCount, 0);
  }
  Bytes thirty;
  // Elements 1 to 30 stay below 128, so each group is just two bytes and only the number of
  // entries is at fault.
  for (int i = 1; i <= MaxFormulaEntries + 1; ++i) thirty.insert(thirty.end(), {static_cast<std::uint8_t>(i), 1});
  EXPECT_EQ(DecodeFormulaCodes(thirty, f, error), TEntryFault::Corrupt);
  EXPECT_EQ(error, "the formula holds more than 29 entries");
  EXPECT_EQ(f.EntryCount, 0);
}

TEST(FormulaCodes, RefusesRangeBound) {
  TFormula f;
  f.EntryCount = 2;
  f.Elements[0] = 6;
  f.Amounts[0] = 2;
  // The flag shares the field with the element number, so these two entries together mean 2 to 5
  // of element 6.
  f.Elements[1] = 6 | RangeUpperBound;
  f.Amounts[1] = 5;
  Bytes codes;
  std::string error;
  EXPECT_FALSE(EncodeFormulaCodes(f, codes, error));
  EXPECT_EQ(error, "formula entry 2 is the upper bound of a range, which a database cannot store");
}

TEST(StructureCodes, CodesNeighboursInNibblePairs) {
  // Atom 1 bonded to 2, 3, 4 with codes 1, 2, 4; no charge, no isotope.
  TStructure s = MakeStructure({6, 8, 7, 6}, {{1, 2, 1}, {1, 3, 2}, {1, 4, 4}});
  s.Atom(1).X = 3;
  s.Atom(1).Y = 0b101101;
  s.Atom(1).AtomFlags = 0xA0 | 0x05;  // property and stereo bits kept, hydrogen count dropped
  Bytes codes;
  std::string error;
  ASSERT_TRUE(EncodeStructureCodes(s, codes, error)) << error;
  // The second byte holds X and the two low bits of Y, the third the four high bits of Y below the
  // kept flags. In the chain, 128 added to a neighbour means that more follow. One byte after the
  // first neighbour of each pair carries both bond codes, the first in the low nibble: 1 + 16 * 2
  // for atoms 2 and 3.
  const Bytes atom1{6, 3 | (0b01 << 6), 0b1011 | 0xA0, 2 + 128, 1 + 16 * 2, 3 + 128, 4, 4};
  EXPECT_EQ(Bytes(codes.begin(), codes.begin() + atom1.size()), atom1);
}

// A charge takes the next place in the chain with bond code 15 and charge + 8 as its neighbour
// number: -1 gives 7 and 119 gives 127. When the atom has no neighbour, an empty place comes
// first, so the charge lands in the high nibble, as in {128, 0xF0, 7}.
TEST(StructureCodes, CodesChargesAsPseudoNeighbours) {
  struct Case {
    const char* what;
    int neighbours;  // atom 1 is bonded (single) to atoms 2..neighbours+1
    int charge;
    Bytes chain;     // atom 1's neighbour list
  } cases[] = {
      {"no neighbour, no charge", 0, 0, {0}},
      {"charge alone", 0, -1, {128, 0xF0, 7}},
      {"charge in a high-nibble place", 1, 2, {2 + 128, 1 + 16 * 15, 10}},
      {"charge in a low-nibble place", 2, 119, {2 + 128, 1 + 16, 3 + 128, 127, 15}},
      {"radical mark", 1, RadicalCharge, {2 + 128, 1 + 16 * 15, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStructure s = MakeStructure({6, 6, 6}, {});
    for (int k = 1; k <= c.neighbours; ++k) testing::AddBond(s, 1, k + 1, 1);
    s.Atom(1).Charge = static_cast<std::int8_t>(c.charge);
    Bytes codes;
    std::string error;
    ASSERT_TRUE(EncodeStructureCodes(s, codes, error)) << error;
    // The chain begins after the element and two coordinate bytes. Only its own length is
    // compared, because the codes of the other atoms follow.
    EXPECT_EQ(Bytes(codes.begin() + 3, codes.begin() + 3 + c.chain.size()), c.chain);
    TStructure back;
    ASSERT_EQ(DecodeStructureCodes(codes, back, error), TEntryFault::None) << error;
    EXPECT_EQ(back.Atom(1).Charge, c.charge);
    // The place used by the charge must not be counted as a neighbour.
    EXPECT_EQ(back.Atom(1).NeighbourCount, c.neighbours);
  }
}

// Bit 7 announces an isotope byte except when no element is left beside it. Taking one after byte
// 128 would shift the reading of everything behind it.
TEST(StructureCodes, IsotopeByteFollowsOnlyAboveByte128) {
  TStructure s;
  std::string error;
  // Element 8 with isotope byte 130: MassDiff = (16 + 130 - 128) mod 256 = 18.
  ASSERT_EQ(DecodeStructureCodes(Bytes{8 | 0x80, 130, 0, 0, 0}, s, error), TEntryFault::None) << error;
  EXPECT_EQ(s.AtomCount, 1);
  EXPECT_EQ(s.Atom(1).MassDiff, 18);
  // Byte 128 is element 0 without isotope byte: two atoms follow it here.
  ASSERT_EQ(DecodeStructureCodes(Bytes{128, 0, 0, 0, 6, 0, 0, 0}, s, error), TEntryFault::None) << error;
  EXPECT_EQ(s.AtomCount, 2);
  EXPECT_EQ(s.Atom(1).Element, 0);
  EXPECT_EQ(s.Atom(1).MassDiff, 0);
}

TEST(StructureCodes, ElevenAtomsLeaveTheStructureEmpty) {
  Bytes codes;
  for (int i = 0; i < MaxAtoms + 1; ++i) codes.insert(codes.end(), {6, 0, 0, 0});
  TStructure s;
  std::string error;
  EXPECT_EQ(DecodeStructureCodes(codes, s, error), TEntryFault::TooManyAtoms);
  EXPECT_EQ(s.AtomCount, 0);
  EXPECT_EQ(error, "the structure holds 11 atoms, more than 10");
  // An atom without neighbours takes four bytes, so this removes exactly the eleventh.
  codes.resize(codes.size() - 4);
  EXPECT_EQ(DecodeStructureCodes(codes, s, error), TEntryFault::None);
  EXPECT_EQ(s.AtomCount, 10);
}

TEST(StructureCodes, RefusesCorruptCodes) {
  Bytes twelve{6, 0, 0};  // atom 1 lists atom 2 twelve times
  for (int k = 0; k < 12; ++k) {
    twelve.push_back(k == 11 ? 2 : 2 + 128);
    // The shared bond byte follows the first neighbour of each pair, thus after even k. Without it
    // the chain would be misread before the twelfth neighbour is reached.
    if (k % 2 == 0) twelve.push_back(0x11);
  }
  twelve.insert(twelve.end(), {6, 0, 0, 1, 1});
  // A neighbour may be an atom that comes later in the codes, so its number can be judged only
  // against the final atom count. A bond must likewise be listed by both atoms with the same code.
  struct Case {
    Bytes codes;
    const char* error;
  } cases[] = {
      {{6}, "the coordinates of atom 1 are cut off"},
      {{6, 0, 0}, "the neighbour list of atom 1 is cut off"},
      {{6 | 0x80}, "the isotope of atom 1 is cut off"},
      {{6, 0, 0, 2}, "the bond codes of atom 1 are cut off"},
      {{6, 0, 0, 2 + 128, 0x11}, "the neighbour list of atom 1 is cut off"},
      {twelve, "atom 1 has more than 11 neighbours"},
      {{6, 0, 0, 3, 1, 6, 0, 0, 1, 1}, "atom 1 names neighbour 3, above the atom count 2"},
      {{6, 0, 0, 127, 1}, "atom 1 names neighbour 127, above the atom count 1"},
      {{6, 0, 0, 2, 1, 6, 0, 0, 1, 2}, "the bonds of the structure do not agree between their two atoms"},
      {{6, 0, 0, 2, 1, 6, 0, 0, 0}, "the bonds of the structure do not agree between their two atoms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TStructure s;
    std::string error;
    EXPECT_EQ(DecodeStructureCodes(c.codes, s, error), TEntryFault::Corrupt);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(s.AtomCount, 0);
  }
}

// The limits follow from the layout: six bits for each coordinate, seven for the element, and
// charge + 8 between 1 and 127. Bond code 15 is taken by charges, and element 0 with an isotope
// would give byte 128, which reads as having none.
TEST(StructureCodes, RefusesFieldsWithoutCodedForm) {
  struct Case {
    // Each change spoils a valid pair of bonded atoms in one respect. Code 15 is set on both sides
    // so that the bond code check is met, while the last case alters one side only.
    void (*change)(TStructure&);
    const char* error;
  } cases[] = {
      {[](TStructure& s) { s.Atom(2).X = 64; }, "atom 2 lies at (64, 0), outside 0..63"},
      {[](TStructure& s) { s.Atom(1).Y = -1; }, "atom 1 lies at (0, -1), outside 0..63"},
      {[](TStructure& s) { s.Atom(1).Charge = -8; }, "atom 1 has charge -8, outside -7..119"},
      {[](TStructure& s) { s.Atom(1).Charge = 120; }, "atom 1 has charge 120, outside -7..119"},
      {[](TStructure& s) { s.Atom(1).Element = 0, s.Atom(1).MassDiff = 1; }, "atom 1 has an isotope but no element"},
      {[](TStructure& s) { s.Atom(2).Element = 128; }, "atom 2 has element 128, above 127"},
      {[](TStructure& s) { s.Atom(1).Bond(1) = s.Atom(2).Bond(1) = 15; }, "atom 1 has bond code 15, above 14"},
      {[](TStructure& s) { s.Atom(1).Bond(1) = 2; }, "the connection table is inconsistent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TStructure s = MakeStructure({6, 8}, {{1, 2, 1}});
    c.change(s);
    Bytes codes;
    std::string error;
    EXPECT_FALSE(EncodeStructureCodes(s, codes, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(codes.empty());
  }
}

}  // namespace
}  // namespace kelsor
