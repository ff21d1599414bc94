#pragma once
// A bit set of fixed size with a count of its set bits: one row of the S-matrix.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelsor {

/// Modes of TBitVector::ChangeBit.
inline constexpr std::uint8_t BitToggle = 0;
inline constexpr std::uint8_t BitSet = 1;
inline constexpr std::uint8_t BitClear = 2;

/// Bit i is bit (i mod 8) of byte i div 8, least significant bit first. The byte count is 32 bits
/// wide, so a vector can hold one bit for every entry of the largest set a 32-bit count allows.
class TBitVector {
 public:
  /// BitCount div 8 + 1 bytes, at least 16, all 0. Throws std::bad_alloc when the buffer cannot
  /// be obtained; no vector comes into being then.
  explicit TBitVector(std::int32_t bitCount);

  /// Bytes needed for BitCount bits: BitCount div 8 + 1, at least 16.
  static std::uint32_t BytesFor(std::int32_t bitCount);

  std::uint32_t ByteCount() const { return byteCount_; }
  std::int32_t SetCount() const { return setCount_; }

  /// The value of bit Index; false beyond the buffer (and for a negative Index).
  bool GetBit(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index / 8) >= byteCount_) return false;
    return (bits_[static_cast<std::size_t>(index / 8)] >> (index % 8)) & 1;
  }
  /// Toggles, sets or clears bit Index (any Mode but 0 and 1 clears) and keeps SetCount. Returns
  /// the bit's new value; beyond the buffer nothing changes and the answer is false.
  bool ChangeBit(std::int32_t index, std::uint8_t mode);
  /// Sets bits 0..Count-1 that are set in Words (bit j mod 64 of word j div 64) and keeps
  /// SetCount; bits beyond the buffer are left out.
  void SetBits(const std::uint64_t* words, std::int32_t count);
  /// The bytes of the vector, ByteCount of them.
  const std::uint8_t* Bytes() const { return bits_.get(); }

 private:
  std::uint32_t byteCount_;
  std::int32_t setCount_ = 0;
  std::unique_ptr<std::uint8_t[]> bits_;
};

}  // namespace kelsor
