#pragma once
// A mass spectrum as its list of peaks (mass and intensity).

#include <cstdint>

namespace kelsor {

inline constexpr int MaxPeaks = 1024;

class TMassPeaks {
 public:
  std::int32_t PeakCount = 0;
  std::int32_t Masses[MaxPeaks] = {};       ///< Masses[i - 1] is peak i
  std::int32_t Intensities[MaxPeaks] = {};
};

/// Orders the peaks by ascending mass.
void SortPeaks(TMassPeaks& spectrum);

}  // namespace kelsor
