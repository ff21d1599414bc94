// The grid fit the reader uses against the same fit worked out atom by atom in plain arithmetic:
// the step and the offsets must agree bit for bit, as the stored coordinates come from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formats/molfile_grid.h"

namespace kelsor {
namespace {

struct TDrawing {
  std::string Name;
  std::vector<double> Xs, Ys;
};

/// FitGrid of Drawing as the reader calls it: the least coordinates, the longer side (2 when
/// both are 0).
void ExpectFitsAgree(const TDrawing& drawing) {
  SCOPED_TRACE(drawing.Name);
  double minX = 30000, maxX = -30000, minY = 30000, maxY = -30000;
  for (std::size_t i = 0; i < drawing.Xs.size(); ++i) {
    minX = std::min(minX, drawing.Xs[i]);
    maxX = std::max(maxX, drawing.Xs[i]);
    minY = std::min(minY, drawing.Ys[i]);
    maxY = std::max(maxY, drawing.Ys[i]);
  }
  double range = std::max(maxX - minX, maxY - minY);
  if (range == 0) range = 2;
  const int count = static_cast<int>(drawing.Xs.size());
  const TGridFit fast = FitGrid(drawing.Xs.data(), drawing.Ys.data(), count, minX, minY, range);
  const TGridFit plain = FitGridAtomByAtom(drawing.Xs.data(), drawing.Ys.data(), count, minX, minY, range);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.Step), std::bit_cast<std::uint64_t>(plain.Step));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.OffsetX), std::bit_cast<std::uint64_t>(plain.OffsetX));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.OffsetY), std::bit_cast<std::uint64_t>(plain.OffsetY));
}

TEST(MolfileGrid, FitAgreesWithThePlainLoopsOnDrawnAndDamagedCoordinates) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const TDrawing drawings[] = {
      {"water", {0, 1, 0}, {0, 0, 1}},
      {"no atom", {}, {}},
      {"one atom", {3.5}, {-2.25}},
      {"all at one point", {1.5, 1.5, 1.5}, {-7, -7, -7}},
      // A hexagon of bond length 1.5: several steps and offsets fit it almost equally well.
      {"hexagon", {0, 1.299, 1.299, 0, -1.299, -1.299}, {1.5, 0.75, -0.75, -1.5, -0.75, 0.75}},
      // Quarter steps that put atoms on halves: ties between offsets and between steps.
      {"halves", {0, 0.5, 1, 31.5, 63}, {0, 0.25, 0.75, 1.25, 2}},
      {"far from the origin", {-9999.9999, -9998.5, -9997.25}, {29999.0, 29998.1, 29997.3}},
      {"beyond the counts' start values", {40000, 40001, 40002.5}, {-40000, -40003, -40001}},
      {"huge", {1e300, -1e300, 0}, {0, 1, 2}},
      {"infinite", {inf, 0, 1}, {0, 1, 2}},
      {"not a number", {nan, 0, 1}, {0, 1, 2}},
      {"not a number last", {0, 1, nan}, {0, 5, 2}},
      {"tiny", {0, 4e-320, 1e-320}, {0, 0, 0}},
      // Atoms on half steps: two offsets' sums differ in their last bits only, within the tie,
      // so the first offset wins.
      {"near tie of offsets in x", {0, 9.4410000000000007, 7.8675000000000006, 6.2190714285714295, 5.319928571428572, 7.268071428571429, 1.4985714285714287, 4.8703571428571433},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"near tie of offsets in y", {0, 0, 0, 0, 0, 0, 0, 0},
       {0, 9.4410000000000007, 7.8675000000000006, 6.2190714285714295, 5.319928571428572, 7.268071428571429, 1.4985714285714287, 4.8703571428571433}},
  };
  for (const TDrawing& drawing : drawings) ExpectFitsAgree(drawing);

  // Drawings as the bench files hold them: up to 40 atoms, four decimals, a few units wide.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> atoms(1, 40);
  std::uniform_int_distribution<int> tenThousandths(-80000, 80000);
  for (int n = 0; n < 2000; ++n) {
    TDrawing drawing{"random " + std::to_string(n), {}, {}};
    const int count = atoms(random);
    for (int i = 0; i < count; ++i) {
      drawing.Xs.push_back(tenThousandths(random) / 1e4);
      drawing.Ys.push_back(tenThousandths(random) / 1e4 / (1 + n % 5));
    }
    ExpectFitsAgree(drawing);
  }
}

TEST(MolfileGrid, ToGridRoundsHalvesToEvenAndPutsWhatIsOffTheGridAtZero) {
  const struct {
    double Value;
    int Point;
  } cases[] = {
      {0, 0},     {0.49, 0},   {0.5, 0},   {1.5, 2},   {2.5, 2},      {62.5, 62}, {63.4, 63},
      {63.5, 0},  {-0.4, 0},   {-0.6, 0},  {-3, 0},    {1e20, 0},     {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToGrid(c.Value), c.Point) << c.Value;
}

}  // namespace
}  // namespace kelsor
