#pragma once
// The grid a Molfile's drawing is put on: 64 points a side, one step for both axes, each axis
// shifted by a quarter step or none, chosen so that the atoms come closest to their points.

#include <cmath>
#include <cstdint>

namespace kelsor {

/// The last grid point of an axis: coordinates run 0..GridSteps.
inline constexpr int GridSteps = 63;

struct TGridFit {
  double Step = 0;
  double OffsetX = 0;
  double OffsetY = 0;
};

/// The grid that puts the atoms closest to their points, measured in the file's units: the longer
/// side spans 63 steps or a few less, each axis shifted by a quarter step or none. A grid of 63
/// steps holds a bond to about 3 percent; the best of these often to a fraction of that, so rings
/// keep bonds of one length. Of equal fits the finer grid wins. MinX and MinY are the least
/// coordinates, Range the longer side (above 0).
TGridFit FitGrid(const double* xs, const double* ys, int count, double minX, double minY, double range);

/// FitGrid worked out atom by atom in plain arithmetic, the way the fast forms must agree with to
/// the last bit.
TGridFit FitGridAtomByAtom(const double* xs, const double* ys, int count, double minX, double minY, double range);

/// Adding and taking away 2^52 rounds a number of 0 <= T < 2^52 to the nearest whole number,
/// halves to the even one, exactly as std::nearbyint does in the default rounding mode: the sum
/// keeps no bits below 1.
inline constexpr double TwoTo52 = 4503599627370496.0;

/// Rounds to the nearest grid point, halves to the even one; anything off the grid becomes 0.
inline std::int16_t ToGrid(double value) {
  const double rounded = (value >= 0 && value < TwoTo52 / 2) ? (value + TwoTo52) - TwoTo52 : std::nearbyint(value);
  if (!(rounded >= 0 && rounded <= GridSteps)) return 0;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace kelsor
