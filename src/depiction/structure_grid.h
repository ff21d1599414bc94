#pragma once
// The contents of a structure set window: the entries of a set as a vertically scrolling grid
// of cells, as many to a row as the width holds, each with the entry's identifier in its
// top-left corner and the drawing of its structure below. The window forwards its resizes,
// scrolling, zoom, selection and painting here and repaints after each change.

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "structure/dataset.h"

namespace kelsor {

/// Window captions of the two structure set windows.
inline constexpr const char* SubstructureSetCaption = "SubStructure Set";
inline constexpr const char* MolecularSetCaption = "Molecular Structure Set";

/// Colour of the frame around the selected entry.
inline constexpr TColour SelectionColour{40, 100, 220};

class TStructureGrid {
 public:
  /// What each paint fetches: the structure and the formula.
  static constexpr TEntryParts GridParts = PartStructure | PartFormula;
  /// Pixels the scroll bar's arrows move.
  static constexpr int ScrollLineIncrement = 64;
  /// Height of the identifier's line when the font gives none.
  static constexpr int DefaultTextHeight = 14;
  /// The cell size a window starts with, and the smallest and largest a zoom gives: the
  /// smallest still has room for readable labels.
  static constexpr int DefaultCellSize = 120;
  static constexpr int MinCellSize = 80;
  static constexpr int MaxCellSize = 600;

  /// Shows DataSet (borrowed; may be none) in a client area of the given size. The number of
  /// entries is taken now; later changes of the set are not followed.
  TStructureGrid(TDataset* dataSet, int clientWidth, int clientHeight);

  /// The client area got a new size: recompute cells, scroll range and position so that the
  /// row at the top stays at the top.
  void Resize(int clientWidth, int clientHeight);
  /// Recomputes the columns, the cell size, the scroll range and the scroll position.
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

  /// The wished cell size: as many columns as cells of this size fit the width, then the cells
  /// widened to fill it. Kept within MinCellSize..MaxCellSize. The entry at the top stays there.
  void SetCellSize(int size);
  int WantedCellSize() const { return wantedCellSize_; }
  /// Cells one step larger or smaller (a quarter); false when the size is at its limit.
  bool ZoomIn();
  bool ZoomOut();
  /// A fixed layout instead of one that follows the width: Columns cells of Width x Height.
  void SetFixedLayout(int columns, int cellWidth, int cellHeight);
  /// Shows only the entries First..First + Count - 1 of the set (as far as it has them).
  void SetEntryRange(int first, int count);
  int FirstShown() const { return firstShown_; }

  /// The selected entry (0-based number in the set), -1 for none.
  int Selected() const { return selected_; }
  /// Selects Entry (-1: none; clamped into the shown entries) and scrolls it into view.
  void Select(int entry);
  /// Moves the selection by Steps entries (the first shown entry when none is selected).
  void MoveSelection(int steps);
  /// The entry whose cell holds client point (X, Y), -1 for none.
  int EntryAt(int x, int y) const;
  /// The cell of Entry in client coordinates (scrolled).
  TRect CellRect(int entry) const;
  /// Scrolls as little as needed to show the whole cell of Entry.
  void ScrollToEntry(int entry);
  /// Full rows in the client height, at least one.
  int RowsPerPage() const;

  /// The text written in the corner of the cell of the entry drawn last: its identifier.
  std::string EntryCaption() const;

  TDataset* DataSet() const { return dataSet_; }
  int ShownCount() const { return shownCount_; }
  int Columns() const { return columns_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  /// Total height of the rows in pixels.
  int ScrollRange() const { return scrollRange_; }
  int ScrollPosition() const { return scrollPosition_; }
  /// The largest position the scroll bar can take.
  int MaxScrollPosition() const;
  /// 0-based number (in the set) of the first entry of the top row in view; while painting,
  /// the entry drawn.
  int FirstEntry() const { return firstShown_ + firstEntry_; }
  int ClientWidth() const { return clientWidth_; }

 private:
  TDataset* dataSet_;
  int setCount_;
  int shownCount_;
  int firstShown_ = 0;
  int columns_ = 1;
  TEntryParts displayParts_ = GridParts;
  int wantedCellSize_ = DefaultCellSize;
  bool fixedLayout_ = false;
  int cellWidth_ = 1;
  int cellHeight_ = 1;
  int firstEntry_ = 0;  ///< counted from FirstShown
  int clientWidth_;
  int clientHeight_;
  int scrollRange_ = 0;
  int scrollPosition_ = 0;
  int selected_ = -1;
  std::int32_t drawnIdent_ = 0;
  bool showImplicitHydrogens_ = false;
};

}  // namespace kelsor
