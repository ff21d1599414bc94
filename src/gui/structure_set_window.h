#pragma once
// The structure set window: the entries of one loaded set as a vertically scrolling grid of
// square cells, four to a row, each with its entry number in the top-left corner and the
// drawing of its structure. The window only forwards its size, scrolling and painting to the
// grid; it borrows the set and never changes it.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <cstdint>

#include "depiction/structure_grid.h"

class QAction;
class QObject;

namespace kelsor {

class TDataset;

class StructureSetWindow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  /// A top-level window (owned by Parent when one is given) showing Set, which may be none.
  /// It deletes itself when closed.
  StructureSetWindow(TDataset* set, const QString& caption, QWidget* parent = nullptr,
                     std::uint8_t depictionFlags = 0);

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

  QAction* CopyAction() const { return copyAction_; }
  QAction* SaveImageAction() const { return saveImageAction_; }

 public slots:
  /// The set is about to be freed: stop reading it and close the window.
  void Detach();
  /// Puts the grid image on the clipboard.
  void CopyImage();
  /// Asks for a file name and saves the grid image there.
  void SaveImageAs();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  /// Sets the scroll bar's range and position from the grid.
  void SyncScrollBar();
  /// The size of the whole grid at the present width.
  QSize WholeGridSize() const;
  bool WriteSvg(const QString& fileName);

  TStructureGrid grid_;
  QAction* copyAction_;
  QAction* saveImageAction_;
  QString errorString_;
  bool syncing_ = false;
};

/// Detaches (and so closes) every structure set window among Owner's children that shows Set:
/// the owner calls it before it frees a set.
void DetachStructureSetWindows(QObject* owner, const TDataset* set);

}  // namespace kelsor
