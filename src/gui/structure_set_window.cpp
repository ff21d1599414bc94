/*
 * Shows the entries of a borrowed set through a TStructureGrid, which holds the selection and the
 * scroll position, while the window passes it viewport sizes, keys and mouse points. A change made
 * here goes to the grid first and then through Refresh, which copies the grid's position to the
 * scroll bar and repaints. A move of the scroll bar takes the opposite path, through
 * scrollContentsBy into the grid, and syncing_ keeps the two paths from feeding each other. The
 * set may be null, from the start or after Detach, so the methods that fetch from it test it
 * first.
 */
#include "gui/structure_set_window.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "gui/core_text.h"
#include "gui/grid_picture.h"
#include "gui/qt_canvas.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

/// The pixel size of the copied drawing of one structure.
constexpr int CopiedCellSize = 300;

}  // namespace

StructureSetWindow::StructureSetWindow(TDataset* set, const QString& caption, QWidget* parent)
    : QAbstractScrollArea(parent), grid_(set, 0, 0) {
  setWindowFlags(windowFlags() | Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // The bar is on at all times so that its coming and going cannot change the viewport's width,
  // and with it the columns and the scroll range.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(TStructureGrid::ScrollLineIncrement);
  verticalScrollBar()->setTracking(true);

  // The find field stands above the grid, in a margin of the drawing area.
  findField_ = new QLineEdit(this);
  findField_->setObjectName(QStringLiteral("edtFindIdentifier"));
  findField_->setPlaceholderText(tr("Find identifier..."));
  findField_->setClearButtonEnabled(true);
  connect(findField_, &QLineEdit::returnPressed, this, &StructureSetWindow::FindFromField);
  // The 4 pixels are a gap of 2 above the field and 2 below it; resizeEvent places the field at y
  // = 2 to match.
  setViewportMargins(0, findField_->sizeHint().height() + 4, 0, 0);

  copyAction_ = new QAction(tr("Copy"), this);
  copyAction_->setShortcut(QKeySequence::Copy);
  copyAction_->setShortcutContext(Qt::WidgetShortcut);
  connect(copyAction_, &QAction::triggered, this, &StructureSetWindow::CopyImage);
  saveImageAction_ = new QAction(tr("Save Image..."), this);
  connect(saveImageAction_, &QAction::triggered, this, &StructureSetWindow::SaveImageAs);
  findAction_ = new QAction(tr("Find identifier..."), this);
  findAction_->setShortcut(QKeySequence::Find);
  // The window context lets the shortcut work while the find field has the focus too.
  findAction_->setShortcutContext(Qt::WindowShortcut);
  connect(findAction_, &QAction::triggered, this, [this] {
    findField_->setFocus(Qt::ShortcutFocusReason);
    findField_->selectAll();
  });
  addAction(findAction_);

  resize(544, 375);
  // Qt holds back the resize event of a hidden window until it is shown, so the grid gets a size
  // here for calls made before that.
  grid_.Resize(viewport()->width(), viewport()->height());
  SyncScrollBar();
}

// setRange and setValue can both move the bar, and Qt answers a move with scrollContentsBy.
// Without the flag, a value clamped by the new range would be written back to the grid before the
// grid's own position is read. The range comes before the value because setValue clamps to it.
void StructureSetWindow::SyncScrollBar() {
  syncing_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, grid_.MaxScrollPosition());
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setValue(grid_.ScrollPosition());
  syncing_ = false;
}

// Repaints the whole viewport, because scrollContentsBy does nothing during the sync and so has
// not moved the old picture.
void StructureSetWindow::Refresh() {
  SyncScrollBar();
  viewport()->update();
}

void StructureSetWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The field is 240 wide where there is room, and never below 60: a window 544 wide gives 240,
  // one 100 wide gives 96, one 50 wide gives 60.
  findField_->setGeometry(2, 2, std::min(240, std::max(60, width() - 4)), findField_->sizeHint().height());
  grid_.Resize(viewport()->width(), viewport()->height());
  Refresh();
}

void StructureSetWindow::scrollContentsBy(int /*dx*/, int dy) {
  if (syncing_) return;
  // The grid must have the new position before the uncovered strip is painted, since paintEvent
  // draws from the grid.
  grid_.SetScrollPosition(verticalScrollBar()->value());
  // Moves what is drawn and repaints only the strip that comes into view.
  viewport()->scroll(0, dy);
}

void StructureSetWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), Qt::white);
  QtCanvas canvas(painter, font(), event->rect());
  grid_.Paint(canvas);
}

void StructureSetWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(copyAction_);
  menu.addAction(saveImageAction_);
  menu.addAction(findAction_);
  menu.exec(event->globalPos());
}

void StructureSetWindow::keyPressEvent(QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  const int columns = grid_.Columns();
  // Selection steps are counted in entries, so a page is rows times columns: 3 rows of 4 columns
  // move the selection by 12, and Up or Down by 4.
  const int page = grid_.RowsPerPage() * columns;
  // The constructor adds only the find action to the window, so the copy key is handled here.
  if (event->matches(QKeySequence::Copy)) {
    CopyImage();
    return;
  }
  // Plus shares its key with the equals sign on many keyboards, so both zoom in and Shift is not
  // needed.
  if (control && (event->key() == Qt::Key_Equal || event->key() == Qt::Key_Plus)) {
    ZoomIn();
    return;
  }
  if (control && event->key() == Qt::Key_Minus) {
    ZoomOut();
    return;
  }
  // With FirstShown 0 and 25 entries shown this is 24; with none shown it is -1, which stands for
  // no selection.
  const int last = grid_.FirstShown() + grid_.ShownCount() - 1;
  switch (event->key()) {
    case Qt::Key_Home: SelectEntry(grid_.FirstShown()); return;
    case Qt::Key_End: SelectEntry(last); return;
    case Qt::Key_Left: grid_.MoveSelection(-1); break;
    case Qt::Key_Right: grid_.MoveSelection(1); break;
    case Qt::Key_Up: grid_.MoveSelection(-columns); break;
    case Qt::Key_Down: grid_.MoveSelection(columns); break;
    case Qt::Key_PageUp: grid_.MoveSelection(-page); break;
    case Qt::Key_PageDown: grid_.MoveSelection(page); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  Refresh();
}

void StructureSetWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  setFocus(Qt::MouseFocusReason);
  // A click beside the cells gives a negative entry and so clears the selection.
  grid_.Select(grid_.EntryAt(at.x(), at.y()));
  Refresh();
  QAbstractScrollArea::mousePressEvent(event);
}

void StructureSetWindow::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // One event is one zoom step, however large its delta; a purely sideways turn changes nothing.
  if (event->angleDelta().y() > 0) ZoomIn();
  else if (event->angleDelta().y() < 0) ZoomOut();
  event->accept();
}

bool StructureSetWindow::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int entry = grid_.EntryAt(help->pos().x(), help->pos().y());
    TDataset* set = grid_.DataSet();
    // Fetch is reached only with an entry under the mouse and a set present. It leaves its result
    // in the set's own fields, where Ident and Name are read below.
    if (entry < 0 || set == nullptr || !set->Fetch(entry, PartName)) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    QString tip = tr("Identifier %1").arg(set->Ident);
    if (!set->Name.empty()) tip = ToQString(set->Name) + QLatin1Char('\n') + tip;
    QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void StructureSetWindow::SelectEntry(int entry) {
  grid_.Select(entry);
  Refresh();
}

bool StructureSetWindow::FindIdentifier(std::int32_t ident) {
  TDataset* set = grid_.DataSet();
  std::int32_t entry = 0;
  if (set == nullptr || !set->FindIdent(ident, entry)) return false;
  // FindIdent searches the set, but the grid may show only a part of it: with FirstShown 10 and 5
  // shown, entries 10 to 14 are accepted. The test comes before SelectEntry, so a miss leaves the
  // selection alone.
  if (entry < grid_.FirstShown() || entry >= grid_.FirstShown() + grid_.ShownCount()) return false;
  SelectEntry(entry);
  return true;
}

void StructureSetWindow::FindFromField() {
  bool number = false;
  const qlonglong ident = findField_->text().trimmed().toLongLong(&number);
  // The number is read as 64 bits and checked before the cast, so 4294967297 is refused instead of
  // wrapping to 1. Empty text or "12a" fails already at the conversion.
  const bool found = number && ident >= INT32_MIN && ident <= INT32_MAX && FindIdentifier(static_cast<std::int32_t>(ident));
  // A field that found nothing turns red and says so in its tooltip.
  findField_->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
  findField_->setToolTip(found ? QString() : tr("No entry has the identifier %1.").arg(findField_->text().trimmed()));
  // After a hit the arrow keys should move the selection; after a miss the focus stays in the
  // field for another try.
  if (found) setFocus(Qt::OtherFocusReason);
}

void StructureSetWindow::SetCellSize(int size) {
  grid_.SetCellSize(size);
  // A new cell size can put the selected entry in another row, so the scroll is worked out after
  // the resize.
  if (grid_.Selected() >= 0) grid_.ScrollToEntry(grid_.Selected());
  Refresh();
}

void StructureSetWindow::ZoomIn() {
  // Going through SetCellSize keeps the selection in view and syncs the bar.
  if (grid_.ZoomIn()) SetCellSize(grid_.WantedCellSize());
}

void StructureSetWindow::ZoomOut() {
  if (grid_.ZoomOut()) SetCellSize(grid_.WantedCellSize());
}

void StructureSetWindow::Detach() {
  // The set is let go before the repaint and the close, because a window that deletes itself on
  // close lives on until the event loop runs and may still be asked to paint.
  grid_.Detach();
  Refresh();
  close();
}

QImage StructureSetWindow::GridImage(qreal devicePixelRatio) {
  return WholeGridImage(grid_, PixelSizedFont(font()), viewport()->height(), devicePixelRatio);
}

bool StructureSetWindow::SaveImage(const QString& fileName) {
  errorString_.clear();
  const QFont font = PixelSizedFont(this->font());
  // Only the part after the last dot counts: "grid.v2.SVG" becomes an SVG drawing, "grid.jpg"
  // holds PNG data.
  if (QFileInfo(fileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
    return WriteGridSvg(grid_, font, viewport()->height(), windowTitle(), fileName, errorString_);
  // The file holds the grid at its size on the window, one image pixel a window pixel.
  return WriteGridPng(grid_, font, viewport()->height(), fileName, errorString_);
}

void StructureSetWindow::CopyImage() {
  TDataset* set = grid_.DataSet();
  const int entry = grid_.Selected();
  if (set == nullptr || entry < 0) {
    QGuiApplication::clipboard()->setImage(GridImage(devicePixelRatioF()));
    return;
  }
  auto* mime = new QMimeData;
  mime->setImageData(EntryImage(*set, entry, grid_.ShowImplicitHydrogens(), PixelSizedFont(font()), CopiedCellSize,
                                devicePixelRatioF()));
  set->Fetch(entry, PartStructure | PartName);
  const std::string name = set->Name.empty() ? std::to_string(set->Ident) : set->Name;
  const QByteArray molfile = QByteArray::fromStdString(MolfileText(set->Structure, name));
  mime->setText(QString::fromUtf8(molfile));
  mime->setData(QStringLiteral("chemical/x-mdl-molfile"), molfile);
  // The clipboard takes ownership of the mime object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
}

void StructureSetWindow::SaveImageAs() {
  const QString pngFilter = tr("PNG image (*.png)");
  const QString svgFilter = tr("SVG drawing (*.svg)");
  QString selectedFilter = pngFilter;
  QString fileName = QFileDialog::getSaveFileName(this, tr("Save Image"), QString(),
                                                  pngFilter + QLatin1String(";;") + svgFilter,
                                                  &selectedFilter);
  if (fileName.isEmpty()) return;
  // The chosen filter matters only for a name without a suffix: "grid" with the SVG filter becomes
  // "grid.svg", while "grid.png" stays as typed and is written as PNG.
  if (QFileInfo(fileName).suffix().isEmpty())
    fileName += selectedFilter == svgFilter ? QLatin1String(".svg") : QLatin1String(".png");
  if (!SaveImage(fileName)) QMessageBox::warning(this, tr("Error"), errorString_);
}

void StructureSetWindow::SetShowImplicitHydrogens(bool show) {
  grid_.SetShowImplicitHydrogens(show);
  viewport()->update();
}

void DetachStructureSetWindows(QObject* owner, const TDataset* set) {
  // A null set must stop here, or it would match windows that are already detached. Closing inside
  // the loop leaves the list's pointers valid, since Qt defers the deletion.
  if (owner == nullptr || set == nullptr) return;
  for (StructureSetWindow* window : owner->findChildren<StructureSetWindow*>())
    if (window->DataSet() == set) window->Detach();
}

}  // namespace kelsor
