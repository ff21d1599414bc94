/*
 * Checks the layout, scrolling and painting of a structure grid without a window: a recording set
 * notes which entries are fetched, and a recording canvas keeps the texts drawn with their place,
 * alignment and colour. The tests build a grid over a set, may resize or scroll it, then paint
 * through the fixture's helper and compare both records. The grid fetches from the set while
 * painting, so the set has to outlive it. Expected places follow from four columns of 100 pixels
 * in a window 400 pixels wide, unless a test resizes the grid.
 */
#include "depiction/structure_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/element_table.h"
#include "depiction/depiction.h"
#include "support/fetch_recording_set.h"
#include "support/recording_canvas.h"

namespace kelsor {
namespace {

using testing::Range;
using testing::TFetchRecordingSet;
using testing::TRecordedText;
using testing::TRecordingCanvas;

/// The entry numbers written, with where they were written.
std::vector<TRecordedText> EntryNumbers(const TRecordingCanvas& canvas) {
  // The filter relies on the fixture's identifiers running from 101 to 110: atom symbols such as
  // "N" and hydrogen counts such as "3" are shorter, so they fall out.
  std::vector<TRecordedText> numbers;
  for (const TRecordedText& t : canvas.Texts)
    if (t.Text.size() == 3 && t.Text[0] == '1') numbers.push_back(t);
  return numbers;
}

/// A grid of cells 100 pixels wide (as many to a row as Width holds).
TStructureGrid GridOf(TDataset* set, int width, int height) {
  TStructureGrid grid(set, width, height);
  // 100 is a wished size, not a fixed one: 400 pixels give four cells of exactly 100, but 250
  // pixels give two cells stretched to 125.
  grid.SetCellSize(100);
  return grid;
}

class StructureGridTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }
  void PaintClip(TStructureGrid& grid, TRect clip) {
    // Both records are emptied first, so that a test sees this paint alone. The canvas must keep
    // its font colour through this, or the colour test below would fail.
    canvas.Clear();
    set.Fetched.clear();
    canvas.Clip = clip;
    grid.Paint(canvas);
  }
  TFetchRecordingSet set{10};
  TRecordingCanvas canvas;
};

TEST_F(StructureGridTest, TenEntriesFillRowsOfFourFourAndTwo) {
  TStructureGrid grid = GridOf(&set, 400, 300);
  EXPECT_EQ(grid.CellWidth(), 100);
  EXPECT_EQ(grid.CellHeight(), 100);
  // Ten entries at four to a row need three rows, 3 * 100 pixels; the half-empty last row counts
  // in full.
  EXPECT_EQ(grid.ScrollRange(), 300);

  PaintClip(grid, {0, 0, 400, 300});
  EXPECT_EQ(set.Fetched, Range(0, 9));
  for (TEntryParts parts : set.FetchedParts) EXPECT_EQ(parts, PartStructure | PartFormula);

  const auto numbers = EntryNumbers(canvas);
  ASSERT_EQ(numbers.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // The identifier, not the position in the set.
    EXPECT_EQ(numbers[static_cast<std::size_t>(i)].Text, std::to_string(TFetchRecordingSet::IdentBase + i));
    // For i = 5 this gives ((5 % 4) * 100 + 2, (5 / 4) * 100) = (102, 100): two pixels in from the
    // cell's left edge and level with its top.
    EXPECT_EQ(numbers[static_cast<std::size_t>(i)].At, (TPoint{(i % 4) * 100 + 2, (i / 4) * 100}));
    EXPECT_EQ(numbers[static_cast<std::size_t>(i)].Align, TTextAlign::LeftTop);
  }
  // Each drawing sits below its number: the nitrogen of entry 6 (row 1, column 1) is centred
  // in the cell's box less one text line.
  const auto symbols = canvas.TextsOf("N");
  ASSERT_EQ(symbols.size(), 10u);
  EXPECT_GT(symbols[5].At.X, 100);
  EXPECT_LT(symbols[5].At.X, 200);
  EXPECT_GT(symbols[5].At.Y, 100 + canvas.CharHeight);
  EXPECT_LT(symbols[5].At.Y, 200);
}

TEST_F(StructureGridTest, ScrollRangeIsOneCellPerRowNeeded) {
  const struct {
    int Count;
    int Rows;
  } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
  // Rows are the count divided by four and rounded up: 8 entries still fit two rows, while 9 open
  // a third and give 300.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    TFetchRecordingSet s(c.Count);
    TStructureGrid grid = GridOf(&s, 400, 300);
    EXPECT_EQ(grid.ScrollRange(), 100 * c.Rows);
  }
}

TEST_F(StructureGridTest, LowerHalfRepaintFetchesOnlyItsRows) {
  TStructureGrid grid = GridOf(&set, 400, 300);
  // The clip starts in the middle of row 1 (100 to 199). A row the clip touches is drawn whole, so
  // its numbers land at y = 100, above the clip.
  PaintClip(grid, {0, 150, 400, 300});
  EXPECT_EQ(set.Fetched, Range(4, 9));
  const auto numbers = EntryNumbers(canvas);
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers[0].Text, "105");
  EXPECT_EQ(numbers[0].At, (TPoint{2, 100}));

  PaintClip(grid, {0, 210, 400, 300});
  EXPECT_EQ(set.Fetched, Range(8, 9));

  // The bottom edge of a clip rectangle lies outside it: a row starting there is not drawn.
  PaintClip(grid, {0, 0, 400, 100});
  EXPECT_EQ(set.Fetched, Range(0, 3));
}

TEST_F(StructureGridTest, ScrolledGridDrawsFromItsTopRow) {
  TStructureGrid grid = GridOf(&set, 400, 100);
  // The scroll range of 300 less the window height of 100.
  EXPECT_EQ(grid.MaxScrollPosition(), 200);
  grid.SetScrollPosition(100);
  PaintClip(grid, {0, 0, 400, 100});
  EXPECT_EQ(set.Fetched, Range(4, 7));
  EXPECT_EQ(EntryNumbers(canvas)[0].At, (TPoint{2, 0}));

  // A position past the end is pulled back to the maximum, not refused.
  grid.SetScrollPosition(500);
  EXPECT_EQ(grid.ScrollPosition(), 200);
}

TEST_F(StructureGridTest, ResizeKeepsTheTopRowAtTheTop) {
  TStructureGrid grid = GridOf(&set, 400, 100);
  grid.SetScrollPosition(100);  // row 1 (entries 5..8) at the top
  grid.Resize(250, 100);  // two columns of 125 pixels: entry 5 starts row 2
  EXPECT_EQ(grid.Columns(), 2);
  EXPECT_EQ(grid.CellHeight(), 125);
  EXPECT_EQ(grid.ScrollRange(), 625);
  // Entry 5 has index 4, and 4 / 2 columns is row 2, so the position becomes 2 * 125. Keeping the
  // old 100 would leave row 0 at the top.
  EXPECT_EQ(grid.ScrollPosition(), 250);
  PaintClip(grid, {0, 0, 250, 100});
  const auto numbers = EntryNumbers(canvas);
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers[0].Text, "105");
  EXPECT_EQ(numbers[0].At, (TPoint{2, 0}));
}

TEST_F(StructureGridTest, TwoGridsOnOneSetKeepTheirOwnScrollPositions) {
  TStructureGrid first = GridOf(&set, 400, 100);
  TStructureGrid second = GridOf(&set, 400, 100);
  first.SetScrollPosition(200);
  EXPECT_EQ(second.ScrollPosition(), 0);

  PaintClip(second, {0, 0, 400, 100});
  EXPECT_EQ(set.Fetched, Range(0, 3));
  PaintClip(first, {0, 0, 400, 100});
  // Position 200 puts row 2 at the top, which holds just entries 8 and 9.
  EXPECT_EQ(set.Fetched, Range(8, 9));
  EXPECT_EQ(first.ScrollPosition(), 200);
}

TEST_F(StructureGridTest, NarrowWindowDrawsNothingAndRecovers) {
  TStructureGrid grid = GridOf(&set, 400, 100);
  grid.SetScrollPosition(100);
  grid.Resize(0, 100);
  EXPECT_EQ(grid.CellHeight(), 0);
  EXPECT_EQ(grid.ScrollRange(), 0);
  EXPECT_EQ(grid.ScrollPosition(), 0);
  PaintClip(grid, {0, 0, 0, 100});
  EXPECT_TRUE(set.Fetched.empty());
  EXPECT_TRUE(canvas.Texts.empty());

  grid.Resize(400, 100);
  PaintClip(grid, {0, 0, 400, 100});
  // The position given up at zero width does not come back: painting starts at row 0, not at the
  // earlier row 1.
  EXPECT_EQ(set.Fetched, Range(0, 3));
}

TEST_F(StructureGridTest, WithoutASetOrAfterDetachNothingIsFetched) {
  TStructureGrid none = GridOf(nullptr, 400, 300);
  EXPECT_EQ(none.ShownCount(), 0);
  PaintClip(none, {0, 0, 400, 300});
  EXPECT_TRUE(canvas.Texts.empty());

  TStructureGrid grid = GridOf(&set, 400, 300);
  grid.Detach();
  PaintClip(grid, {0, 0, 400, 300});
  EXPECT_TRUE(set.Fetched.empty());
  EXPECT_TRUE(canvas.Texts.empty());
  EXPECT_EQ(grid.ScrollRange(), 0);
}

TEST_F(StructureGridTest, EntryNumbersKeepTheCanvasFontColour) {
  const TColour blue{0, 0, 255};
  canvas.SetFontColour(blue);
  TStructureGrid grid = GridOf(&set, 400, 300);
  PaintClip(grid, {0, 0, 400, 300});
  for (const TRecordedText& t : EntryNumbers(canvas)) EXPECT_EQ(t.Colour, blue);
  for (const TRecordedText& t : canvas.TextsOf("N")) EXPECT_EQ(t.Colour, AtomSymbolColour);
  // Atom symbols are drawn in a colour of their own, so the canvas must be back at the caller's
  // colour when painting ends.
  EXPECT_EQ(canvas.FontColour(), blue);
}

TEST_F(StructureGridTest, ImplicitHydrogensAreDrawnOnlyWhenAskedAndNeverStored) {
  auto hydrogenTexts = [&] {
    int n = 0;
    // An exact match with "3" finds the count in "NH3" and passes over identifiers such as "103".
    for (const TRecordedText& t : canvas.Texts) n += t.Text == "3";
    return n;
  };
  TStructureGrid grid = GridOf(&set, 400, 300);
  PaintClip(grid, {0, 0, 400, 100});
  EXPECT_EQ(hydrogenTexts(), 0);  // the stored lone nitrogens carry no hydrogen count

  grid.SetShowImplicitHydrogens(true);
  PaintClip(grid, {0, 0, 400, 100});
  EXPECT_EQ(hydrogenTexts(), 4);  // one "NH3" per cell of the first row
  EXPECT_EQ(set.Structure.Atom(1).HCount(), 0);
}

TEST_F(StructureGridTest, CountIsTakenWhenTheGridIsMade) {
  TStructureGrid grid = GridOf(&set, 400, 300);
  set.SetCount(20);
  PaintClip(grid, {0, 0, 400, 300});
  // The window has room for 12 cells, so a grid that asked the set again would fetch 12 entries
  // here.
  EXPECT_EQ(set.Fetched.size(), 10u);
}

}  // namespace
}  // namespace kelsor
