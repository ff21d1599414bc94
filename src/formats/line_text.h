#pragma once
// Tests on a line of a structure file that the readers make for every line: written out character
// by character, as they run far more often than anything else on a line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "chem/scanning.h"

namespace kelsor {

/// Line begins with Prefix (a literal).
template <std::size_t N>
inline bool LineStartsWith(std::string_view line, const char (&prefix)[N]) {
  constexpr std::size_t length = N - 1;
  // A comparison of a few bytes known in advance, which the compiler makes one or two loads.
  return line.size() >= length && std::memcmp(line.data(), prefix, length) == 0;
}

#ifdef __SSE2__
/// Bit k set when the character at Text + k (of sixteen) is a blank or a tab.
[[gnu::always_inline]] inline unsigned BlanksOf16(__m128i bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')))));
}
#endif

/// The line has nothing but blanks and tabs. A line that holds something else mostly shows it in
/// its first characters, which are looked at first.
[[gnu::always_inline]] inline bool IsBlankText(std::string_view line) {
  const std::size_t size = line.size();
  const char* const text = line.data();
#ifdef __SSE2__
  if (size >= 16) {
    // Sixteen at a time from the first, then the last sixteen.
    for (std::size_t i = 0; i + 16 < size; i += 16)
      if (BlanksOf16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i))) != 0xFFFFu) return false;
    return BlanksOf16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16))) == 0xFFFFu;
  }
  if (size >= 8) {
    // The first and the last eight (overlapping), in the low half of a register.
    const unsigned first = BlanksOf16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text)));
    const unsigned last = BlanksOf16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + size - 8)));
    return (first & last & 0xFFu) == 0xFFu;
  }
#endif
  for (std::size_t i = 0; i < size; ++i)
    if (text[i] != ' ' && text[i] != '\t') return false;
  return true;
}

#ifdef __SSE2__
/// Bit k set when the character at Text + k (of sixteen) is a control character: a byte of at
/// most 0x1F (unsigned) or one equal to 0x7F.
[[gnu::always_inline]] inline unsigned ControlCharactersOf16(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)))));
}
#endif

/// Whether one of the eight characters at Text is a control character: such a byte (below 0x20,
/// or equal to 0x7F) sets its top bit, and a borrow sets one only above such a byte, so the answer
/// is exact though the bits may not tell which.
[[gnu::always_inline]] inline bool AnyControlCharacterOf8(const char* text) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t tops = 0x8080808080808080ULL;
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, text, sizeof bytes);
  const std::uint64_t del = bytes ^ (ones * 0x7F);
  return ((((bytes - ones * 0x20) & ~bytes) | ((del - ones) & ~del)) & tops) != 0;
}

/// The line holds a control character (a byte below 0x20 or 0x7F); FirstControlCharacter finds
/// it.
[[gnu::always_inline]] inline bool HoldsControlCharacter(std::string_view line) {
  const std::size_t size = line.size();
  const char* const text = line.data();
#ifdef __SSE2__
  if (size >= 16) {
    // The last sixteen characters, then sixteen at a time from the first.
    unsigned found = ControlCharactersOf16(text + size - 16);
    for (std::size_t i = 0; i + 16 < size; i += 16) found |= ControlCharactersOf16(text + i);
    return found != 0;
  }
#endif
  // The first and the last eight characters.
  if (size >= 8) return AnyControlCharacterOf8(text) || AnyControlCharacterOf8(text + size - 8);
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

/// A plain number of a fixed-column field: blanks, an optional sign, at most 15 digits with at
/// most one decimal point after the first, then a blank or the end of the columns.
struct TPlainColumnField {
  bool Negative = false;
  bool Point = false;
  std::uint64_t Digits = 0;  ///< all digits, the point left out
  int FractionDigits = 0;
};

/// Reads columns First..Last of Line (all of them present) as a plain number, in place; false for
/// anything else (blank columns included), which the full scanners read.
[[gnu::always_inline]] inline bool ReadPlainColumns(std::string_view line, std::size_t first, std::size_t last, TPlainColumnField& field) {
  if (line.size() < last) return false;
  const char* p = line.data() + (first - 1);
  const char* const end = line.data() + last;
  while (p < end && *p == ' ') ++p;
  if (p == end) return false;
  if (*p == '+' || *p == '-') field.Negative = *p++ == '-';
  int digitCount = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digitCount)
    field.Digits = field.Digits * 10 + static_cast<std::uint64_t>(*p - '0');
  if (digitCount > 0 && p < end && *p == '.') {
    field.Point = true;
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digitCount, ++field.FractionDigits)
      field.Digits = field.Digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  return digitCount > 0 && digitCount <= 15 && (p == end || *p == ' ');
}

/// ScanIntInColumns(Line, First, Last), with a plain number answered in place.
[[gnu::always_inline]] inline int ColumnInt(std::string_view line, std::size_t first, std::size_t last) {
  TPlainColumnField field;
  if (!ReadPlainColumns(line, first, last, field)) return ScanIntInColumns(line, first, last);
  // A decimal point makes a real number, more than 32767 a long one: neither is a whole number.
  if (field.Point || field.Digits > 32767) return NoIntValue;
  const int value = static_cast<int>(field.Digits);
  return field.Negative ? -value : value;
}

/// ScanNumberInColumns(Line, First, Last) as a number, with a plain number answered in place: its
/// digits below 2^53 divided once by an exact power of ten.
[[gnu::always_inline]] inline double ColumnReal(std::string_view line, std::size_t first, std::size_t last) {
  static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  TPlainColumnField field;
  if (!ReadPlainColumns(line, first, last, field)) {
    std::uint8_t kind = 0;
    return ScanNumberInColumns(line, first, last, kind);
  }
  const double magnitude = static_cast<double>(field.Digits) / powersOfTen[field.FractionDigits];
  return field.Negative ? -magnitude : magnitude;
}

}  // namespace kelsor
