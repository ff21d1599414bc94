/*
 * Sorts a spectrum's peaks in place by pairwise exchange, moving each intensity along with its
 * mass so that pairs stay matched.
 */
#include "chem/mass_peaks.h"

#include <utility>

namespace kelsor {

void SortPeaks(TMassPeaks& spectrum) {
  for (int i = 0; i + 1 < spectrum.PeakCount; ++i)
    for (int j = i + 1; j < spectrum.PeakCount; ++j)
      if (spectrum.Masses[i] > spectrum.Masses[j]) {
        std::swap(spectrum.Masses[i], spectrum.Masses[j]);
        std::swap(spectrum.Intensities[i], spectrum.Intensities[j]);
      }
}

}  // namespace kelsor
