#pragma once
// Tests on a line of a structure file that the readers make for every line: written out character
// by character, as they run far more often than anything else on a line.

#include <cstddef>
#include <string_view>

namespace kelsor {

/// Line begins with Prefix (a literal).
template <std::size_t N>
inline bool LineStartsWith(std::string_view line, const char (&prefix)[N]) {
  constexpr std::size_t length = N - 1;
  if (line.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (line[i] != prefix[i]) return false;
  return true;
}

/// The line has nothing but blanks and tabs.
inline bool IsBlankText(std::string_view line) {
  for (const char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

}  // namespace kelsor
