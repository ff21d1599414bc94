#include "app/bit_vector.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelsor {

std::uint32_t TBitVector::BytesFor(std::int32_t bitCount) {
  // Integer division truncates toward zero, so small negative counts also give 16 bytes.
  const std::int64_t bytes = static_cast<std::int64_t>(bitCount) / 8 + 1;
  return bytes < 16 ? 16u : static_cast<std::uint32_t>(bytes);
}

TBitVector::TBitVector(std::int32_t bitCount)
    : byteCount_(BytesFor(bitCount)), bits_(new std::uint8_t[byteCount_]()) {}

bool TBitVector::ChangeBit(std::int32_t index, std::uint8_t mode) {
  if (index < 0 || static_cast<std::uint32_t>(index / 8) >= byteCount_) return false;
  std::uint8_t& byte = bits_[index / 8];
  const std::uint8_t mask = static_cast<std::uint8_t>(1u << (index % 8));
  const bool was = (byte & mask) != 0;
  const bool now = mode == BitToggle ? !was : mode == BitSet;
  if (now) byte = static_cast<std::uint8_t>(byte | mask);
  else byte = static_cast<std::uint8_t>(byte & ~mask);
  if (now != was) setCount_ += now ? 1 : -1;
  return now;
}

static_assert(std::endian::native == std::endian::little, "SetBits reads the bytes as little-endian words");

namespace {

/// The set bits of X; without the popcnt instruction std::popcount is a call into the runtime.
int CountBits(std::uint64_t x) {
#if defined(__POPCNT__)
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

}  // namespace

void TBitVector::SetBits(const std::uint64_t* words, std::int32_t count) {
  if (count <= 0) return;
  // Whole words of 64 bits first (read as the bytes lie: bit j of byte i is bit 8i+j of the word
  // on a little-endian machine), then the bytes of the last part word.
  const auto wholeWords = std::min(static_cast<std::uint32_t>(count / 64), byteCount_ / 8);
  for (std::uint32_t w = 0; w < wholeWords; ++w) {
    std::uint64_t old = 0;
    std::memcpy(&old, bits_.get() + 8 * w, 8);
    const std::uint64_t added = words[w] & ~old;
    old |= added;
    std::memcpy(bits_.get() + 8 * w, &old, 8);
    setCount_ += CountBits(added);
  }
  const std::uint32_t bytes = std::min(byteCount_, static_cast<std::uint32_t>((static_cast<std::int64_t>(count) + 7) / 8));
  for (std::uint32_t i = wholeWords * 8; i < bytes; ++i) {
    auto wanted = static_cast<std::uint8_t>(words[i / 8] >> (8 * (i % 8)));
    // The last byte may hold bits at and beyond Count.
    if (static_cast<std::int64_t>(i) * 8 + 8 > count)
      wanted = static_cast<std::uint8_t>(wanted & ((1u << (count - static_cast<std::int32_t>(i) * 8)) - 1));
    const auto added = static_cast<std::uint8_t>(wanted & ~bits_[i]);
    bits_[i] = static_cast<std::uint8_t>(bits_[i] | added);
    setCount_ += CountBits(added);
  }
}

}  // namespace kelsor
