#pragma once
// How much memory the machine has, for limits on the largest single allocations.

#include <cstdint>

namespace kelsor {

/// Bytes of physical memory of this machine; 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();

/// The largest bit matrix an S-matrix run should hold: half of the physical memory.
/// Linux grants allocations it cannot back and ends the process when they are touched, so the
/// run must not rely on an allocation failure to fall back to the transposed output.
std::uint64_t DefaultMatrixByteLimit();

}  // namespace kelsor
