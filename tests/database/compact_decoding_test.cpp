// Structure codes decoded straight into compact form give what the general decoder, the compact
// form of its structure, the computed hydrogen counts and the screen of its atoms give; the codes
// of anything unusual are left to the general decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "database/compact_decoding.h"
#include "database/database_codes.h"
#include "search/match_screen.h"
#include "support/random_pairs.h"

namespace kelsor {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool HasTerminalHydrogen(const TStructure& s) {
  for (int i = 1; i <= s.AtomCount; ++i)
    if (s.Atom(i).Element == 1 && s.Atom(i).NeighbourCount == 1) return true;
  return false;
}

/// Decodes Codes both ways, with and without computed hydrogen counts, and compares.
void ExpectDecodedAlike(const Bytes& codes) {
  TStructure general;
  std::string error;
  const bool read = DecodeStructureCodes(codes, general, error) == TEntryFault::None;
  std::vector<TCompactAtom> expected;
  AppendCompactAtoms(general.Atoms, general.AtomCount, expected);
  TStructure withHydrogens = general;
  withHydrogens.ComputeHydrogens(255);

  for (const bool computeHydrogens : {false, true}) {
    SCOPED_TRACE(computeHydrogens ? "with hydrogen counts" : "without hydrogen counts");
    TCompactAtom atoms[MaxAtoms];
    std::uint8_t hCounts[MaxAtoms];
    TTargetScreenBuilder screen;
    const int count = DecodeCompactTarget(codes, atoms, computeHydrogens ? hCounts : nullptr, screen);
    // Every ordinary structure is taken, unless its codes are too long to be read straight, and
    // nothing else.
    const bool ordinary =
        read && codes.size() <= MaxStraightCodes && !(computeHydrogens && HasTerminalHydrogen(general));
    ASSERT_EQ(count >= 0, ordinary) << error << "\n" << testing::Describe(general);
    if (count < 0) continue;
    ASSERT_EQ(count, general.AtomCount);
    if (count > 0) {
      EXPECT_EQ(std::memcmp(atoms, expected.data(), sizeof(TCompactAtom) * static_cast<std::size_t>(count)), 0)
          << testing::Describe(general);
    }
    // The screen gathered on the way is the one of the atoms (the codes hold no hydrogen counts).
    const TMatchScreen expectedScreen = TargetScreen(general.Atoms, general.AtomCount);
    const TMatchScreen gathered = screen.Take();
    for (int w = 0; w < 3; ++w) {
      EXPECT_EQ(gathered.Counts[w], expectedScreen.Counts[w]) << testing::Describe(general);
      EXPECT_EQ(gathered.Features[w], expectedScreen.Features[w]) << testing::Describe(general);
    }
    for (int i = 0; i < count && computeHydrogens; ++i)
      EXPECT_EQ(hCounts[i], withHydrogens.Atoms[i].HCount()) << "atom " << i + 1 << "\n" << testing::Describe(general);
  }
}

TEST(CompactDecoding, GivesTheGeneralDecodersStructureForCodesOfEveryKind) {
  // Stored structures of every code, and the same codes damaged: a byte changed, cut short, or a
  // byte inserted.
  testing::TAnyCodePairs pairs(20261218);
  std::mt19937 rng(5);
  int stored = 0;
  for (int i = 0; i < 3000; ++i) {
    TStructure first;
    TStructure second;
    pairs.Next(first, second);
    for (const TStructure* s : {&first, &second}) {
      Bytes codes;
      std::string error;
      if (!EncodeStructureCodes(*s, codes, error)) continue;
      ++stored;
      SCOPED_TRACE("pair " + std::to_string(i));
      ExpectDecodedAlike(codes);
      if (codes.empty()) continue;
      Bytes changed = codes;
      changed[rng() % changed.size()] = static_cast<std::uint8_t>(rng());
      ExpectDecodedAlike(changed);
      ExpectDecodedAlike(Bytes(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(rng() % codes.size())));
      Bytes inserted = codes;
      inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(rng() % codes.size()),
                      static_cast<std::uint8_t>(rng() % 2 == 0 ? rng() % 12 : rng()));
      ExpectDecodedAlike(inserted);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(stored, 2000);
}

TEST(CompactDecoding, ReadsTheOddPlacesOfTheNeighbourChain) {
  // Element, two coordinate bytes (flags in the high nibble of the second), then the chain.
  const Bytes cases[] = {
      {},                                                     // no atoms
      {6, 0, 0x30, 0},                                        // one atom, flags kept
      {0x86, 3, 0, 0, 0, 6, 0, 0, 0},                         // an isotope byte
      {7, 0, 0, 0x80, 0xF0, 11},                              // a charge (+3) alone
      {7, 0, 0, 0x80, 0x00, 0x82, 0x0B, 0x0F, 6, 0, 0, 1, 0x00},  // empty byte, bond code 0, a charge
      {6, 0, 0, 0x82, 0x01, 0x00, 6, 0, 0, 1, 0x01},          // an empty byte in the high place
      {7, 0, 0, 2, 0x01, 6, 0, 0, 1, 0x01},                   // a single bond
      {7, 0, 0, 2, 0x01, 6, 0, 0, 1, 0x02},                   // codes that disagree
      {7, 0, 0, 2, 0x01, 6, 0, 0, 0},                         // a bond on one side only
      {7, 0, 0, 0, 6, 0, 0, 1, 0x01},                         // the same from the later atom
      {6, 0, 0, 2, 0x01, 6, 0, 0, 0x81, 0x11, 3, 6, 0, 0, 0},  // a chain's second bond on one side
      {6, 0, 0, 0x83, 0x11, 2, 6, 0, 0, 1, 0x01, 6, 0, 0, 1, 0x01},  // a branch, both sides
      {7, 0, 0, 1, 0x01},                                     // bonded to itself
      {7, 0, 0, 0x82, 0x11, 2, 6, 0, 0, 1, 0x01},             // a neighbour listed twice
      {7, 0, 0, 3, 0x01, 6, 0, 0, 1, 0x01},                   // a neighbour past the atom count
      {1, 0, 0, 2, 0x01, 6, 0, 0, 1, 0x01},                   // a hydrogen on a carbon
      {1, 0, 0, 0},                                           // a hydrogen alone
      {6, 0, 0, 0x82, 0x44, 3, 6, 0, 0, 0x81, 0x44, 3, 6, 0, 0, 0x81, 0x44, 2},  // an aromatic ring
      {6, 0, 0, 0x82},                                        // cut off
  };
  for (const Bytes& codes : cases) {
    SCOPED_TRACE(::testing::PrintToString(codes));
    ExpectDecodedAlike(codes);
  }
}

TEST(CompactDecoding, LeavesCodesTooLongToTheGeneralDecoder) {
  // Two bonded carbons, the first with a run of empty neighbour places before its neighbour: an
  // ordinary structure whatever the length of the run, read straight only up to MaxStraightCodes
  // bytes (238 and 241 bytes here), and cut short inside the run.
  for (const int emptyPairs : {1, 76, 77}) {
    Bytes codes = {6, 0, 0};
    for (int k = 0; k < emptyPairs; ++k) codes.insert(codes.end(), {0x80, 0x00, 0x80});
    codes.insert(codes.end(), {2, 0x01, 6, 0, 0, 1, 0x01});
    SCOPED_TRACE(std::to_string(codes.size()) + " bytes");
    TCompactAtom atoms[MaxAtoms];
    EXPECT_EQ(DecodeCompactTarget(codes, atoms, nullptr), codes.size() <= MaxStraightCodes ? 2 : -1);
    ExpectDecodedAlike(codes);
    ExpectDecodedAlike(Bytes(codes.begin(), codes.end() - 6));
  }
}

}  // namespace
}  // namespace kelsor
