#pragma once
// Exact integer arithmetic for the balancer: the smallest whole numbers that make a set of
// integer equations zero.

#include <cstdint>
#include <vector>

namespace kelsor {

enum class TWholeSolution {
  Found,        ///< exactly one solution up to a factor, with a first value other than 0
  NotUnique,    ///< none, several independent ones, or one whose first value is 0
  TooLarge,     ///< the numbers outgrow 64 bits on the way
};

/// Rows are equations over Columns unknowns (each row sum of value x unknown is 0). On Found,
/// Solution holds the smallest whole numbers that solve them all, the first one positive.
TWholeSolution SmallestWholeSolution(const std::vector<std::vector<std::int64_t>>& rows, int columns,
                                     std::vector<std::int64_t>& solution);

}  // namespace kelsor
