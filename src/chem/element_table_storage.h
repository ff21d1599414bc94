#pragma once
// Write access to the element table, for the two places that fill it: the built-in table at
// start-up and an element file. Everything else reads the table through element_table.h.

#include <cstdint>

#include "chem/element_table.h"

namespace kelsor {

struct TElementTableStorage {
  /// Entry Number (1-based, at most MaxElements) becomes Record.
  static void Set(int number, const TElementRecord& record);
  /// The number of valid entries.
  static void SetCount(std::uint8_t count);
};

}  // namespace kelsor
