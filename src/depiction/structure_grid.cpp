/*
 * Lays the entries of a set out in rows of cells, finds the cell under a point and paints the rows
 * in view. Entry numbers count from the start of the set and positions from firstShown_, so the
 * methods convert between the two. A change of size, zoom or range goes through UpdateLayout,
 * which derives the cells and the scroll range and ends in SetScrollPosition, where the position
 * is clamped. Paint works from that stored layout.
 */
#include "depiction/structure_grid.h"

#include <algorithm>
#include <cmath>

#include "chem/scanning.h"
#include "depiction/depiction.h"

namespace kelsor {

// A missing set counts as an empty one. shownCount_ copies setCount_, so setCount_ must stay
// declared before it in the class.
TStructureGrid::TStructureGrid(TDataset* dataSet, int clientWidth,
                               int clientHeight)
    : dataSet_(dataSet),
      setCount_(dataSet != nullptr ? std::max(0, dataSet->Count()) : 0),
      shownCount_(setCount_),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight) {
  UpdateLayout();
}

void TStructureGrid::Resize(int clientWidth, int clientHeight) {
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  UpdateLayout();
}

int TStructureGrid::MaxScrollPosition() const { return std::max(0, scrollRange_ - clientHeight_); }

// Keeps the row of the old top entry on top when the columns change. With 4 columns of 125 pixels
// and position 250 the top entry is 8; at a width of 380 there are 3 columns of 126, entry 8 lies
// in row 2, and the position becomes 252 if the range allows it.
void TStructureGrid::UpdateLayout() {
  // The top row in view, measured with the cell size it was shown with.
  firstEntry_ = cellHeight_ > 0 ? (scrollPosition_ / cellHeight_) * columns_ : 0;
  displayParts_ = GridParts;
  if (!fixedLayout_) {
    const int width = std::max(clientWidth_, 0);
    columns_ = std::max(1, width / wantedCellSize_);
    cellWidth_ = width / columns_;
    cellHeight_ = cellWidth_;
  }
  // A width of zero makes the cells zero high, so no row can be kept and the grid goes back to its
  // start.
  if (cellHeight_ <= 0) firstEntry_ = 0;
  const int rows = (shownCount_ + columns_ - 1) / columns_;
  scrollRange_ = cellHeight_ * rows;
  SetScrollPosition((firstEntry_ / columns_) * cellHeight_);
}

void TStructureGrid::SetScrollPosition(int position) {
  scrollPosition_ = std::clamp(position, 0, MaxScrollPosition());
}

void TStructureGrid::Detach() {
  dataSet_ = nullptr;
  setCount_ = 0;
  shownCount_ = 0;
  firstShown_ = 0;
  selected_ = -1;
  UpdateLayout();
}

void TStructureGrid::SetCellSize(int size) {
  wantedCellSize_ = std::clamp(size, MinCellSize, MaxCellSize);
  fixedLayout_ = false;
  UpdateLayout();
}

bool TStructureGrid::ZoomIn() {
  const int before = wantedCellSize_;
  // 120 grows to 150. 500 would give 625 and is held at 600, which still counts as a change; the
  // next step answers false.
  SetCellSize(std::max(before + 1, before * 5 / 4));
  return wantedCellSize_ != before;
}

bool TStructureGrid::ZoomOut() {
  const int before = wantedCellSize_;
  SetCellSize(std::min(before - 1, before * 4 / 5));
  return wantedCellSize_ != before;
}

void TStructureGrid::SetFixedLayout(int columns, int cellWidth, int cellHeight) {
  fixedLayout_ = true;
  columns_ = std::max(1, columns);
  cellWidth_ = std::max(1, cellWidth);
  cellHeight_ = std::max(1, cellHeight);
  clientWidth_ = columns_ * cellWidth_;
  UpdateLayout();
}

void TStructureGrid::SetEntryRange(int first, int count) {
  firstShown_ = std::clamp(first, 0, setCount_);
  shownCount_ = std::clamp(count, 0, setCount_ - firstShown_);
  selected_ = -1;
  scrollPosition_ = 0;
  UpdateLayout();
}

void TStructureGrid::Select(int entry) {
  if (entry < 0 || shownCount_ == 0) {
    selected_ = -1;
    return;
  }
  selected_ = std::clamp(entry, firstShown_, firstShown_ + shownCount_ - 1);
  ScrollToEntry(selected_);
}

// The target is clamped here because Select takes a negative number as no selection: with the
// whole set shown, a move of -5 from entry 2 ends at entry 0.
void TStructureGrid::MoveSelection(int steps) {
  if (shownCount_ == 0) return;
  // Before the first entry or past the last, the move stops there.
  Select(selected_ < 0 ? firstShown_ : std::clamp(selected_ + steps, firstShown_, firstShown_ + shownCount_ - 1));
}

int TStructureGrid::EntryAt(int x, int y) const {
  if (cellWidth_ <= 0 || cellHeight_ <= 0 || x < 0 || y < 0) return -1;
  const int column = x / cellWidth_;
  // Pixels right of the last column belong to no cell: with 4 columns of 125, x = 502 gives column
  // 4.
  if (column >= columns_) return -1;
  const int position = ((y + scrollPosition_) / cellHeight_) * columns_ + column;
  return position < shownCount_ ? firstShown_ + position : -1;
}

TRect TStructureGrid::CellRect(int entry) const {
  const int position = entry - firstShown_;
  const int left = (position % columns_) * cellWidth_;
  const int top = (position / columns_) * cellHeight_ - scrollPosition_;
  return {left, top, left + cellWidth_, top + cellHeight_};
}

void TStructureGrid::ScrollToEntry(int entry) {
  if (entry < firstShown_ || entry >= firstShown_ + shownCount_) return;
  const int top = ((entry - firstShown_) / columns_) * cellHeight_;
  // A cell already whole in view moves nothing. With cells of 125, a client height of 300 and
  // position 0, a cell whose top is 375 ends at 500, so the position becomes 200.
  if (top < scrollPosition_) SetScrollPosition(top);
  else if (top + cellHeight_ > scrollPosition_ + clientHeight_) SetScrollPosition(top + cellHeight_ - clientHeight_);
}

int TStructureGrid::RowsPerPage() const { return cellHeight_ > 0 ? std::max(1, clientHeight_ / cellHeight_) : 1; }

std::string TStructureGrid::EntryCaption() const { return IntToText(drawnIdent_, 0); }

void TStructureGrid::Paint(TCanvas& canvas) {
  int textHeight = canvas.TextExtent("M").Height;
  if (textHeight == 0) textHeight = DefaultTextHeight;

  const TRect clip = canvas.ClipRect();
  // Too narrow for a cell (a minimised window): nothing to draw, nothing to divide by.
  if (cellHeight_ <= 0 || cellWidth_ <= 0 || dataSet_ == nullptr) {
    firstEntry_ = 0;
    return;
  }
  firstEntry_ = ((clip.Top + scrollPosition_) / cellHeight_) * columns_;
  const TColour fontColour = canvas.FontColour();
  const int fontHeight = canvas.FontHeight();

  // The first row may begin above the clip: position 100, clip top 50 and cells of 125 give row 1
  // with y = 25.
  int y = clip.Top - ((clip.Top + scrollPosition_) % cellHeight_);
  int x = 0;
  int column = 0;
  for (;;) {
    canvas.SetTextAlign(TTextAlign::LeftTop);
    if (firstEntry_ > shownCount_ - 1) break;
    const int entry = firstShown_ + firstEntry_;
    // An entry the set no longer holds is drawn as an empty cell.
    TEntry read;
    if (entry < dataSet_->Count()) read = dataSet_->Read(entry, displayParts_);
    drawnIdent_ = read.Ident;
    const std::string label = EntryCaption();
    if (showImplicitHydrogens_) {
      TStructure shown;
      shown.Assign(read.Structure);
      shown.ComputeHydrogens(255);
      DrawStructure(shown, canvas, x, y + cellHeight_, cellWidth_, cellHeight_ - textHeight, 0);
    } else {
      DrawStructure(read.Structure, canvas, x, y + cellHeight_, cellWidth_, cellHeight_ - textHeight,
                    0);
    }
    // The label's font comes from the values saved before the loop, so it does not depend on what
    // drawing the structure left set.
    canvas.SetTextAlign(TTextAlign::LeftTop);
    canvas.SetFontHeight(fontHeight);
    canvas.SetFontColour(fontColour);
    canvas.TextOut(x + 2, y, label);
    if (entry == selected_) {
      // A frame just inside the cell.
      const TColour pen = canvas.PenColour();
      const double width = canvas.PenWidth();
      canvas.SetPenColour(SelectionColour);
      canvas.SetPenWidth(2.0);
      canvas.SetPenStyle(TPenStyle::Solid);
      const int l = x + 1, t = y + 1, r = x + cellWidth_ - 2, b = y + cellHeight_ - 2;
      canvas.MoveTo(l, t);
      canvas.LineTo(r, t);
      canvas.LineTo(r, b);
      canvas.LineTo(l, b);
      canvas.LineTo(l, t);
      canvas.SetPenColour(pen);
      canvas.SetPenWidth(width);
    }

    x += cellWidth_;
    if (++column >= columns_) {
      x = 0;
      column = 0;
      y += cellHeight_;
    }
    ++firstEntry_;
    // The clip rectangle's bottom edge lies outside it: a row starting there is not seen.
    if (y >= clip.Bottom) break;
  }
}

}  // namespace kelsor
