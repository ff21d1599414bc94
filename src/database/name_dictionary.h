#pragma once
// The fragments that database name codes 128..255 stand for.

#include <array>
#include <string_view>

namespace kelsor {

inline constexpr int NameFragmentCount = 128;

/// 128 upper-case name fragments of 2 to 7 characters, longest first.
/// Name code 128 + k stands for NameDictionary[k].
extern const std::array<std::string_view, NameFragmentCount> NameDictionary;

}  // namespace kelsor
