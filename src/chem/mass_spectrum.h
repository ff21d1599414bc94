#pragma once
// A stick mass spectrum.

#include <cstdint>

namespace kelsor {

inline constexpr int MaxPeaks = 1024;

class TMassSpectrum {
 public:
  std::int32_t PeakCount = 0;
  std::int32_t Masses[MaxPeaks] = {};       ///< Masses[i - 1] is peak i
  std::int32_t Intensities[MaxPeaks] = {};
};

/// Orders the peaks by ascending mass.
void SortPeaks(TMassSpectrum& spectrum);

}  // namespace kelsor
