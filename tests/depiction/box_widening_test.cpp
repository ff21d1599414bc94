// The box of a small drawing: structures of at most four atoms get a tenth more room (of their
// coordinates, truncated towards zero), so that their few atoms do not reach the edges of the cell;
// larger ones do not.
#include <gtest/gtest.h>

#include <cmath>

#include "chem/element_table.h"
#include "depiction/depiction.h"
#include "support/recording_canvas.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::TRecordingCanvas;

/// A straight carbon chain along x, one atom every 10 grid units from x = 10, all at y = 10.
TStructure Chain(int atoms) {
  TStructure s;
  for (int i = 1; i <= atoms; ++i) {
    TAtom& atom = s.Atom(++s.AtomCount);
    atom.Element = 6;
    atom.X = static_cast<std::int16_t>(10 * i);
    atom.Y = 10;
  }
  for (int i = 1; i < atoms; ++i) testing::AddBond(s, i, i + 1, 1);
  return s;
}

double FirstBondLength(const TRecordingCanvas& canvas) {
  const auto& line = canvas.Lines.at(0);
  return std::hypot(line.To.X - line.From.X, line.To.Y - line.From.Y);
}

TEST(DepictionBox, FourAtomsAreWidenedByATenthFiveAreNot) {
  LoadElementTable();
  // A 200 x 200 cell leaves 180 pixels inside its padding; a bond may take at most 60.
  struct TCase {
    const char* Name;
    int Atoms;
    double GridSpan;  ///< of the box the scale comes from
  };
  const TCase cases[] = {
      // 10..40 widened to 9..44.
      {"four-atom chain", 4, 35},
      // 10..50 as it is.
      {"five-atom chain", 5, 40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStructure s = Chain(c.Atoms);
    TRecordingCanvas canvas;
    DrawStructure(s, canvas, 0, 200, 200, 200, 0);
    ASSERT_FALSE(canvas.Lines.empty());
    EXPECT_NEAR(FirstBondLength(canvas), 10 * 180.0 / c.GridSpan, 1.0);
  }
}

}  // namespace
}  // namespace kelsor
