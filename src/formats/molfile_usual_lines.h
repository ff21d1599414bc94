#pragma once
// Atom and bond lines of the form nearly every program writes, read in one pass over their
// columns. A line of any other form is left to the field-by-field readers: each reader here
// answers only where those would give the very same values and note nothing but a control
// character.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "structure/structure.h"

namespace kelsor {

namespace usual_lines_detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Three columns holding a blank, a blank or a digit, and a digit: "  7", " 12".
[[gnu::always_inline]] inline bool ReadSmallInt(const char* columns, int& value) {
  if (columns[0] != ' ' || !IsDigit(columns[2])) return false;
  if (columns[1] == ' ') {
    value = columns[2] - '0';
    return true;
  }
  if (!IsDigit(columns[1])) return false;
  value = (columns[1] - '0') * 10 + (columns[2] - '0');
  return true;
}

/// Eight characters of Text as one number, the first in the lowest byte.
[[gnu::always_inline]] inline std::uint64_t LoadEight(const char* text) {
  std::uint64_t bytes;
  std::memcpy(&bytes, text, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  return bytes;
}

/// Ten columns holding a number with four decimals, right-aligned: blanks, an optional sign, at
/// least one digit, the point in the sixth column, four digits ("   -1.2500"). Its digits are
/// divided once by 10^4, as the fixed-column reader does. Columns must hold 14 characters (the
/// decimals are read eight characters at a time).
[[gnu::always_inline]] inline bool ReadCoordinate(const char* columns, double& value) {
  constexpr std::uint64_t blanks = 0x2020202020202020u;
  // The four decimals, column 7 in the lowest byte: each a digit when neither it less '0' nor
  // it plus 0x76 less '0' sets the top bit.
  const std::uint32_t decimals = static_cast<std::uint32_t>(LoadEight(columns + 6)) - 0x30303030u;
  if (columns[5] != '.' || ((decimals | (decimals + 0x76767676u)) & 0x80808080u) != 0) return false;
  const std::uint32_t pairs = ((decimals * 10) + (decimals >> 8)) & 0x00FF00FFu;
  const std::uint64_t fraction = (pairs & 0xFFu) * 100 + (pairs >> 16);
  // Blanks first: column 6 holds the point, so a character that is none comes by then.
  int i = __builtin_ctzll(LoadEight(columns) ^ blanks) >> 3;
  bool negative = false;
  if (i < 5 && (columns[i] == '-' || columns[i] == '+')) negative = columns[i++] == '-';
  if (i >= 5) return false;
  std::uint64_t whole = 0;
  for (; i < 5; ++i) {
    if (!IsDigit(columns[i])) return false;
    whole = whole * 10 + static_cast<std::uint64_t>(columns[i] - '0');
  }
  const double magnitude = static_cast<double>(whole * 10000 + fraction) / 1e4;
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace usual_lines_detail

/// What an atom line of the usual form holds.
struct TUsualAtomLine {
  double X = 0;
  double Y = 0;
  std::string_view Symbol;  ///< columns 32-34 without the blanks after it
  int MassDifference = 0;
  int ChargeCode = 0;
  int Parity = 0;
};

/// Reads an atom line of the usual form: x and y as "%10.4f" numbers, a blank in column 31, the
/// symbol starting in column 32, then " d" (mass difference), "  d" (charge code 0..7) and
/// "  d" (stereo parity) in columns 35-42. False for any other line.
[[gnu::always_inline]] inline bool ReadUsualAtomLine(std::string_view line, TUsualAtomLine& atom) {
  using namespace usual_lines_detail;
  if (line.size() < 42) return false;
  const char* c = line.data();
  if (c[30] != ' ' || c[31] == ' ' || c[34] != ' ' || !IsDigit(c[35]) || c[36] != ' ' || c[37] != ' ' ||
      c[38] < '0' || c[38] > '7' || c[39] != ' ' || c[40] != ' ' || !IsDigit(c[41]))
    return false;
  if (!ReadCoordinate(c, atom.X) || !ReadCoordinate(c + 10, atom.Y)) return false;
  atom.Symbol = std::string_view(c + 31, c[33] != ' ' ? 3 : c[32] != ' ' ? 2 : 1);
  atom.MassDifference = c[35] - '0';
  atom.ChargeCode = c[38] - '0';
  atom.Parity = c[41] - '0';
  return true;
}

/// What a bond line of the usual form holds.
struct TUsualBondLine {
  int First = 0;
  int Second = 0;
  TBondCode Code = BondNone;
};

/// Reads a bond line of the usual form: the two atom numbers as "  d" or " dd", the type "  1"
/// to "  4", the stereo field as "  d" or " dd". False for any other line.
[[gnu::always_inline]] inline bool ReadUsualBondLine(std::string_view line, TUsualBondLine& bond) {
  using namespace usual_lines_detail;
  if (line.size() < 12) return false;
  const char* c = line.data();
  int stereo = 0;
  if (c[6] != ' ' || c[7] != ' ' || c[8] < '1' || c[8] > '4' || !ReadSmallInt(c, bond.First) ||
      !ReadSmallInt(c + 3, bond.Second) || !ReadSmallInt(c + 9, stereo))
    return false;
  const int type = c[8] - '0';
  bond.Code = (type == 1 && stereo == 6) ? BondStereoDown : static_cast<TBondCode>(type);
  return true;
}

}  // namespace kelsor
