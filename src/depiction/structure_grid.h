#pragma once
// The contents of a structure set window: the entries of a set as a vertically scrolling grid
// of square cells, four to a row, each with the entry's number in its top-left corner and the
// drawing of its structure below. The window forwards its resizes, scrolling and painting here
// and repaints after Resize, SetScrollPosition and Detach.

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "structure/dataset.h"

namespace kelsor {

/// Window captions of the two structure set windows.
inline constexpr const char* SubstructureSetCaption = "SubStructure Set";
inline constexpr const char* MolecularSetCaption = "Molecular Structure Set";

class TStructureGrid {
 public:
  /// Cells per row.
  static constexpr std::uint8_t GridColumns = 4;
  /// What each paint fetches: the structure and the formula.
  static constexpr TEntryParts GridParts = PartStructure | PartFormula;
  /// Pixels the scroll bar's arrows move.
  static constexpr int ScrollLineIncrement = 64;
  /// Height of the entry number's line when the font gives none.
  static constexpr int DefaultTextHeight = 14;

  /// Shows DataSet (borrowed; may be none) in a client area of the given size. The number of
  /// entries is taken now; later changes of the set are not followed.
  TStructureGrid(TDataset* dataSet, std::uint8_t depictionFlags, int clientWidth, int clientHeight);

  /// The client area got a new size: recompute cells, scroll range and position so that the
  /// row at the top stays at the top.
  void Resize(int clientWidth, int clientHeight);
  /// Recomputes the cell size, the scroll range and the scroll position.
  void UpdateLayout();
  /// Scrolls to Position, kept between 0 and the range less the client height.
  void SetScrollPosition(int position);
  /// Paints the rows that meet the canvas's clip rectangle; fetches only their entries.
  void Paint(TCanvas& canvas);
  /// Stops reading the set, for instance because it is about to be freed; the grid is blank
  /// from then on.
  void Detach();
  /// Draws each structure with the hydrogens its valences imply (a copy gets the counts the
  /// S-matrix run computes for a molecular structure); the set is not changed. Off by default:
  /// a substructure's free valences are not hydrogens.
  void SetShowImplicitHydrogens(bool show) { showImplicitHydrogens_ = show; }
  bool ShowImplicitHydrogens() const { return showImplicitHydrogens_; }

  /// The number written in the corner of the cell of FirstEntry: its 1-based position.
  std::string EntryCaption() const;

  TDataset* DataSet() const { return dataSet_; }
  int ShownCount() const { return shownCount_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  /// Total height of the rows in pixels.
  int ScrollRange() const { return scrollRange_; }
  int ScrollPosition() const { return scrollPosition_; }
  /// The largest position the scroll bar can take.
  int MaxScrollPosition() const;
  /// 0-based index of the first entry of the top row in view (while painting, the entry drawn).
  int FirstEntry() const { return firstEntry_; }
  std::uint8_t DepictionFlags() const { return depictionFlags_; }

 private:
  TDataset* dataSet_;
  int shownCount_;
  std::uint8_t columns_ = GridColumns;
  TEntryParts displayParts_ = GridParts;
  int cellWidth_ = 1;
  int cellHeight_ = 1;
  std::uint8_t depictionFlags_;
  int firstEntry_ = 0;
  int clientWidth_;
  int clientHeight_;
  int scrollRange_ = 0;
  int scrollPosition_ = 0;
  bool showImplicitHydrogens_ = false;
};

}  // namespace kelsor
