// The box of a small drawing: structures of at most four atoms get a tenth more room on every
// side, so that their few atoms do not stand at the very edge of the cell; larger ones do not.
#include <gtest/gtest.h>

#include "chem/element_table.h"
#include "depiction/depiction.h"
#include "support/recording_canvas.h"
#include "support/structure_builder.h"

namespace kelsor {
namespace {

using testing::MakeStructure;
using testing::TRecordingCanvas;

// "CCC" is 18 x 12 pixels on the recording canvas: this box leaves 64 x 64 pixels to draw in.
constexpr int BoxWidth = 82;
constexpr int BoxHeight = 76;

struct TBoxCase {
  const char* Name;
  TStructure Structure;
  int MinX, MinY;
  double Scale;
  TPoint FirstBondFrom, FirstBondTo;
};

void Place(TStructure& s, std::initializer_list<TPoint> points) {
  int atom = 0;
  for (const TPoint& p : points) {
    s.Atom(++atom).X = static_cast<std::int16_t>(p.X);
    s.Atom(atom).Y = static_cast<std::int16_t>(p.Y);
  }
}

TStructure Square() {
  TStructure s = MakeStructure({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}});
  Place(s, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  return s;
}

TStructure SquareWithCentre() {
  TStructure s = MakeStructure({6, 6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}, {1, 5, 1}});
  Place(s, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {20, 20}});
  return s;
}

TEST(DepictionBox, FourAtomsAreWidenedByATenthFiveAreNot) {
  LoadElementTable();
  const TBoxCase cases[] = {
      // 10..30 widened to 9..33, less the 2 grid units of margin: 7..33 over 64 pixels.
      {"four-atom square", Square(), 7, 7, 26.0 / 64, {7, 68}, {56, 68}},
      // 10..30 as it is, less the margin: 8..30 over 64 pixels.
      {"five atoms", SquareWithCentre(), 8, 8, 22.0 / 64, {5, 70}, {64, 70}},
  };
  for (const TBoxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStructure s = c.Structure;
    TRecordingCanvas canvas;
    DrawStructure(s, canvas, 0, BoxHeight, BoxWidth, BoxHeight, 0);
    EXPECT_EQ(s.MinX, c.MinX);
    EXPECT_EQ(s.MinY, c.MinY);
    EXPECT_DOUBLE_EQ(s.ScaleX, c.Scale);
    EXPECT_DOUBLE_EQ(s.ScaleY, c.Scale);
    ASSERT_FALSE(canvas.Lines.empty());
    EXPECT_EQ(canvas.Lines[0].From.X, c.FirstBondFrom.X);
    EXPECT_EQ(canvas.Lines[0].From.Y, c.FirstBondFrom.Y);
    EXPECT_EQ(canvas.Lines[0].To.X, c.FirstBondTo.X);
    EXPECT_EQ(canvas.Lines[0].To.Y, c.FirstBondTo.Y);
  }
}

}  // namespace
}  // namespace kelsor
