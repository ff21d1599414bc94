/*
 * Asks sysconf for the page count and page size and derives a byte limit from their product.
 */
#include "platform/physical_memory.h"

#include <unistd.h>

#include <limits>

namespace kelsor {

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf answers -1 for a value it cannot give, which the unsigned cast would turn into a huge
  // size.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t DefaultMatrixByteLimit() {
  const std::uint64_t bytes = PhysicalMemoryBytes();
  // An unknown size lifts the limit, as half of 0 would leave no room at all.
  return bytes == 0 ? std::numeric_limits<std::uint64_t>::max() : bytes / 2;
}

}  // namespace kelsor
