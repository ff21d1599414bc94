#include "depiction/structure_grid.h"

#include <algorithm>
#include <cmath>

#include "chem/scanning.h"
#include "depiction/depiction.h"

namespace kelsor {

TStructureGrid::TStructureGrid(TDataset* dataSet, std::uint8_t depictionFlags, int clientWidth,
                               int clientHeight)
    : dataSet_(dataSet),
      shownCount_(dataSet != nullptr ? dataSet->Count() : 0),
      depictionFlags_(depictionFlags),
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

void TStructureGrid::UpdateLayout() {
  // The top row in view, measured with the cell size it was shown with.
  firstEntry_ = cellHeight_ > 0 ? (scrollPosition_ / cellHeight_) * columns_ : 0;
  columns_ = GridColumns;
  displayParts_ = GridParts;
  cellHeight_ = std::max(clientWidth_, 0) / columns_;
  cellWidth_ = cellHeight_;
  if (cellHeight_ == 0) firstEntry_ = 0;
  // Rounded to the nearest integer, halves to even; with four columns the number of rows.
  const double rows = std::nearbyint(static_cast<double>(shownCount_) / columns_ + 0.3);
  scrollRange_ = cellHeight_ * static_cast<int>(rows);
  SetScrollPosition((firstEntry_ / columns_) * cellHeight_);
}

void TStructureGrid::SetScrollPosition(int position) {
  scrollPosition_ = std::clamp(position, 0, MaxScrollPosition());
}

void TStructureGrid::Detach() {
  dataSet_ = nullptr;
  shownCount_ = 0;
  UpdateLayout();
}

std::string TStructureGrid::EntryCaption() const { return IntToText(firstEntry_ + 1, 0); }

void TStructureGrid::Paint(TCanvas& canvas) {
  int textHeight = canvas.TextExtent("M").Height;
  if (textHeight == 0) textHeight = DefaultTextHeight;

  const TRect clip = canvas.ClipRect();
  // Too narrow for a cell (a minimised window): nothing to draw, nothing to divide by.
  if (cellHeight_ <= 0 || dataSet_ == nullptr) {
    firstEntry_ = 0;
    return;
  }
  firstEntry_ = ((clip.Top + scrollPosition_) / cellHeight_) * columns_;
  const TColour fontColour = canvas.FontColour();

  int y = clip.Top - ((clip.Top + scrollPosition_) % cellHeight_);
  int x = 0;
  for (;;) {
    canvas.SetTextAlign(TTextAlign::LeftTop);
    if (firstEntry_ > shownCount_ - 1) break;
    // An entry the set no longer holds is drawn as an empty cell.
    TEntry entry;
    if (firstEntry_ < dataSet_->Count()) entry = dataSet_->Read(firstEntry_, displayParts_);
    const std::string label = EntryCaption();
    if (showImplicitHydrogens_) {
      TStructure shown;
      shown.Assign(entry.Structure);
      shown.ComputeHydrogens(255);
      DrawStructure(shown, canvas, x, y + cellHeight_, cellWidth_, cellHeight_ - textHeight, depictionFlags_);
    } else {
      DrawStructure(entry.Structure, canvas, x, y + cellHeight_, cellWidth_, cellHeight_ - textHeight,
                    depictionFlags_);
    }
    canvas.SetTextAlign(TTextAlign::LeftTop);
    canvas.TextOut(x, y, label);
    canvas.SetFontColour(fontColour);

    x += cellWidth_;
    if (clientWidth_ <= x + cellWidth_ / 2) {
      x = 0;
      y += cellHeight_;
    }
    ++firstEntry_;
    // The clip rectangle's bottom edge lies outside it: a row starting there is not seen.
    if (y >= clip.Bottom) break;
  }
}

}  // namespace kelsor
