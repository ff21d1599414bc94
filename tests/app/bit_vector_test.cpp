/*
 * Pins how TBitVector sizes its buffer, what ChangeBit returns and how the count of set bits
 * follows each change, up to the edges of the buffer.
 */
#include "app/bit_vector.h"

#include <gtest/gtest.h>

namespace kelsor {
namespace {

// For example 200 / 8 + 1 = 26, while -5 gives 1 and is raised to 16.
TEST(BitVector, ByteCountIsBitsDivEightPlusOneAtLeastSixteen) {
  struct TCase {
    std::int32_t Bits;
    std::uint32_t Bytes;
  };
  const TCase cases[] = {{0, 16}, {100, 16}, {127, 16}, {128, 17}, {200, 26}, {-5, 16},
                         {524279, 65535}, {524288, 65537}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bits);
    EXPECT_EQ(TBitVector::BytesFor(c.Bits), c.Bytes);
  }
  EXPECT_EQ(TBitVector(200).ByteCount(), 26u);
}

// This row takes 600000 / 8 + 1 = 75001 bytes.
TEST(BitVector, HoldsABitForEveryEntryBeyondSixteenBitByteCounts) {
  // A set of 600000 molecular structures needs more than 65535 bytes per row.
  TBitVector row(600000);
  EXPECT_TRUE(row.ChangeBit(599999, BitSet));
  EXPECT_TRUE(row.GetBit(599999));
  EXPECT_FALSE(row.GetBit(599998));
  EXPECT_EQ(row.SetCount(), 1);
}

// ChangeBit returns the state of the bit after the change, not whether it changed.
TEST(BitVector, ChangeBitKeepsTheCountOfSetBits) {
  TBitVector row(20);
  EXPECT_TRUE(row.ChangeBit(2, BitSet));
  EXPECT_TRUE(row.ChangeBit(2, BitSet));  // already 1: count unchanged
  EXPECT_EQ(row.SetCount(), 1);
  EXPECT_TRUE(row.ChangeBit(9, BitToggle));
  EXPECT_EQ(row.SetCount(), 2);
  EXPECT_FALSE(row.ChangeBit(9, BitToggle));
  EXPECT_FALSE(row.ChangeBit(2, 7));  // any other mode clears
  EXPECT_FALSE(row.ChangeBit(3, BitClear));
  EXPECT_EQ(row.SetCount(), 0);
}

// The limit is the buffer, not the 100 bits asked for, so bit 127 works. A refused change leaves
// the count alone.
TEST(BitVector, BitsBeyondTheBufferReadFalseAndCannotBeSet) {
  TBitVector row(100);  // 16 bytes: bits 0..127
  EXPECT_TRUE(row.ChangeBit(127, BitSet));
  EXPECT_FALSE(row.ChangeBit(129, BitSet));
  EXPECT_FALSE(row.GetBit(129));
  EXPECT_FALSE(row.ChangeBit(-1, BitSet));
  EXPECT_FALSE(row.GetBit(-1));
  EXPECT_EQ(row.SetCount(), 1);
}

}  // namespace
}  // namespace kelsor
