#pragma once
// The structure set window: the entries of one loaded set as a vertically scrolling grid of
// square cells, as many to a row as the width holds, each with its entry's identifier in the
// top-left corner and the drawing of its structure. A field above the grid finds an entry by its
// identifier; the keyboard and the mouse select an entry; Ctrl+wheel, Ctrl+= and Ctrl+- change
// the cell size. The window borrows the set and never changes it.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <cstdint>

#include "depiction/structure_grid.h"

class QAction;
class QLineEdit;
class QObject;

namespace kelsor {

class TDataset;

class StructureSetWindow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  /// A top-level window (owned by Parent when one is given) showing Set, which may be none.
  /// It deletes itself when closed.
  StructureSetWindow(TDataset* set, const QString& caption, QWidget* parent = nullptr);

  const TStructureGrid& Grid() const { return grid_; }
  /// Draws the hydrogens the valences imply (for molecular structures; the set is not changed).
  void SetShowImplicitHydrogens(bool show);
  /// The set shown; none once detached.
  TDataset* DataSet() const { return grid_.DataSet(); }

  /// The whole grid, every row at the window's present width, on white; the visible area when
  /// there is nothing to show.
  QImage GridImage(qreal devicePixelRatio = 1.0);
  /// Writes the grid to FileName: an SVG drawing when the name ends in ".svg" (any case), else a
  /// PNG image. False when the file could not be written; ErrorString() says why.
  bool SaveImage(const QString& fileName);
  QString ErrorString() const { return errorString_; }

  /// Selects the entry whose identifier is Ident and shows it; false (selection unchanged) when
  /// the set has no such entry.
  bool FindIdentifier(std::int32_t ident);
  /// Selects Entry (0-based; -1 for none) and scrolls it into view.
  void SelectEntry(int entry);
  int SelectedEntry() const { return grid_.Selected(); }
  /// The wished cell size (see TStructureGrid::SetCellSize).
  void SetCellSize(int size);

  QAction* CopyAction() const { return copyAction_; }
  QAction* FindAction() const { return findAction_; }
  QLineEdit* FindField() const { return findField_; }

 public slots:
  /// The set is about to be freed: stop reading it and close the window.
  void Detach();
  /// Puts the selected structure on the clipboard as an image and as Molfile text; the whole
  /// grid as an image when none is selected.
  void CopyImage();
  /// Asks for a file name and saves the grid image there.
  void SaveImageAs();
  void ZoomIn();
  void ZoomOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  /// Sets the scroll bar's range and position from the grid.
  void SyncScrollBar();
  /// After a change of the grid: scroll bar and repaint.
  void Refresh();
  void FindFromField();

  TStructureGrid grid_;
  QLineEdit* findField_;
  QAction* copyAction_;
  QAction* saveImageAction_;
  QAction* findAction_;
  QString errorString_;
  bool syncing_ = false;
};

/// Detaches (and so closes) every structure set window among Owner's children that shows Set:
/// the owner calls it before it frees a set.
void DetachStructureSetWindows(QObject* owner, const TDataset* set);

}  // namespace kelsor
