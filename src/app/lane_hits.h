#pragma once
// The answers of up to sixteen queries (lanes) gathered per structure, 64 structures at a time,
// and put into the queries' rows a word at a time: one store per row and 64 structures instead of
// one per answer.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelsor {

class TLaneHits {
 public:
  static constexpr int Lanes = 16;

  /// Lanes holds bit q for each lane q whose query occurs in structure J (J mod 64 is its place).
  void Set(std::int32_t j, unsigned lanes) {
    bits_[static_cast<unsigned>(j) % 64] = static_cast<std::uint16_t>(lanes);
    any_ |= lanes;
  }

  /// Ors the answers of structures Word*64 .. Word*64+63 gathered since the last Flush into word
  /// Word of Rows[q] for each of the first Width lanes (structures not Set since count as no),
  /// and starts the next 64.
  void Flush(std::uint64_t* const* rows, int width, std::size_t word) {
    if (any_ == 0) return;
    std::uint64_t columns[Lanes];
    Turn(columns);
    for (int q = 0; q < width; ++q)
      if (columns[q] != 0) rows[q][word] |= columns[q];
    std::memset(bits_, 0, sizeof bits_);
    any_ = 0;
  }

 private:
  /// Columns[q] gets bit t from bit q of bits_[t].
  void Turn(std::uint64_t* columns) const {
#if defined(__SSE2__)
    // Per sixteen structures, the low bytes (lanes 0..7) and the high bytes (lanes 8..15) of their
    // lanes side by side; a shift puts lane q's bit at the top of each byte, where movemask reads it.
    __m128i low[4], high[4];
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    for (int s = 0; s < 4; ++s) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits_ + 16 * s));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits_ + 16 * s + 8));
      low[s] = _mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
      high[s] = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    }
    for (int q = 0; q < 8; ++q) {
      const __m128i shift = _mm_cvtsi32_si128(7 - q);
      std::uint64_t lowColumn = 0, highColumn = 0;
      for (int s = 0; s < 4; ++s) {
        lowColumn |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_sll_epi64(low[s], shift)))) << (16 * s);
        highColumn |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_sll_epi64(high[s], shift)))) << (16 * s);
      }
      columns[q] = lowColumn;
      columns[q + 8] = highColumn;
    }
#else
    for (int q = 0; q < Lanes; ++q) {
      std::uint64_t column = 0;
      for (int t = 0; t < 64; ++t) column |= static_cast<std::uint64_t>((bits_[t] >> q) & 1) << t;
      columns[q] = column;
    }
#endif
  }

  std::uint16_t bits_[64] = {};
  unsigned any_ = 0;
};

}  // namespace kelsor
