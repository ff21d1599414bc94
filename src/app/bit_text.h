#pragma once
// The 0 and 1 values of the result file, written eight at a time: a byte of answers (bit r is
// the r-th value) becomes its text by one copy from a table made for the value delimiter.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kelsor {

class TBitText {
 public:
  /// Put writes this many characters, some of them beyond the values it answers for: a buffer
  /// needs that much room after the last value.
  static constexpr std::size_t Slack = 16;

  /// Delimiter is what separates two values: nothing or one character.
  explicit TBitText(const std::string& delimiter);

  /// The characters of Count values and the delimiters between them.
  std::size_t Length(std::size_t count) const { return count == 0 ? 0 : count * step_ - (step_ - 1); }

  /// Writes the first Count (0..8) values of Byte at Out, each followed by the delimiter, and
  /// answers where the next value goes. Slack characters from Out must be writable.
  char* Put(char* out, std::uint8_t byte, int count) const {
    std::memcpy(out, table_[byte], Slack);
    return out + static_cast<std::size_t>(count) * step_;
  }

  /// Writes Count values, bit j of Words (bit j mod 64 of word j div 64) as the j-th value, with
  /// the delimiter between them and not after the last; answers the end. Slack characters after
  /// the end must be writable.
  char* PutRow(char* out, const std::uint64_t* words, std::size_t count) const;

  /// How many characters the delimiter takes after a value: 0 or 1.
  std::size_t DelimiterLength() const { return step_ - 1; }

 private:
  char table_[256][Slack];
  std::size_t step_;
};

/// The 8 x 8 bit square X (byte r holds row r, bit c of it column c) turned over its diagonal:
/// byte c of the answer holds column c, bit r of it from row r.
inline std::uint64_t TransposeBits8x8(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

}  // namespace kelsor
