#pragma once
// Result flags shared by the structure file readers. Each reader adds flags of its own.

#include <cstdint>

namespace kelsor {

/// The end of the file was met while reading the record, or nothing follows it.
inline constexpr std::int32_t ResultEndOfFile = 0x80;
/// The reader was called at the end of the input: no record was read and the current entry holds none.
/// Always comes together with ResultEndOfFile, so a loop that stops on that flag stops here too.
inline constexpr std::int32_t ResultNoRecord = 0x100;
/// The record cannot be used; replaces every other flag. The import ends on it.
inline constexpr std::int32_t ResultRefused = 0x7FFF;

}  // namespace kelsor
