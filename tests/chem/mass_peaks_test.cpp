/*
 * Checks that sorting mass peaks moves each intensity along with its mass and touches only the
 * entries below PeakCount, starting from mixed, descending and already ascending input.
 */
#include "chem/mass_peaks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelsor {
namespace {

std::vector<std::pair<int, int>> PeaksOf(const TMassPeaks& s) {
  std::vector<std::pair<int, int>> peaks;
  for (int i = 0; i < s.PeakCount; ++i) peaks.emplace_back(s.Masses[i], s.Intensities[i]);
  return peaks;
}

TEST(MassSpec, SortPeaksOrdersByMassKeepingIntensities) {
  const std::vector<std::vector<std::pair<int, int>>> inputs = {
      {{43, 1000}, {15, 120}, {58, 300}}, {{58, 300}, {43, 1000}, {15, 120}}, {{15, 120}, {43, 1000}, {58, 300}}};
  for (const auto& input : inputs) {
    TMassPeaks s;
    s.PeakCount = static_cast<int>(input.size());
    // Each input pair is spread over the two parallel arrays, which share one index per peak.
    for (int i = 0; i < s.PeakCount; ++i) std::tie(s.Masses[i], s.Intensities[i]) = input[i];
    SortPeaks(s);
    EXPECT_EQ(PeaksOf(s), (std::vector<std::pair<int, int>>{{15, 120}, {43, 1000}, {58, 300}}));
  }
  // A sort that looked past the count would bring the 3 in front of the 7.
  TMassPeaks one;
  one.PeakCount = 1;
  one.Masses[0] = 7;
  one.Masses[1] = 3;  // beyond the count: not a peak
  SortPeaks(one);
  EXPECT_EQ(one.Masses[0], 7);
  EXPECT_EQ(one.Masses[1], 3);
}

}  // namespace
}  // namespace kelsor
