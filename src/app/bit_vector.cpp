#include "app/bit_vector.h"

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

}  // namespace kelsor
