#include "gui/structure_set_window.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgGenerator>

#include "gui/qt_canvas.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

/// The widget's font with its size in pixels, so that an image or a drawing written at another
/// resolution than the screen's keeps the text as large as the window shows it.
QFont PixelSizedFont(const QFont& font) {
  QFont sized = font;
  sized.setPixelSize(QFontInfo(font).pixelSize());
  return sized;
}

/// Paints every row of the shown grid's set at Width, Height being at least the rows' height,
/// drawn as the window draws them.
void PaintWholeGrid(QPainter& painter, const QFont& font, const TStructureGrid& shown, int width, int height) {
  painter.fillRect(QRect(0, 0, width, height), Qt::white);
  TStructureGrid grid(shown.DataSet(), shown.DepictionFlags(), width, height);
  grid.SetShowImplicitHydrogens(shown.ShowImplicitHydrogens());
  QtCanvas canvas(painter, font, QRect(0, 0, width, height));
  grid.Paint(canvas);
}

}  // namespace

StructureSetWindow::StructureSetWindow(TDataset* set, const QString& caption, QWidget* parent,
                                       std::uint8_t depictionFlags)
    : QAbstractScrollArea(parent), grid_(set, depictionFlags, 0, 0) {
  setWindowFlags(windowFlags() | Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(TStructureGrid::ScrollLineIncrement);
  verticalScrollBar()->setTracking(true);

  copyAction_ = new QAction(tr("Copy"), this);
  connect(copyAction_, &QAction::triggered, this, &StructureSetWindow::CopyImage);
  saveImageAction_ = new QAction(tr("Save Image..."), this);
  connect(saveImageAction_, &QAction::triggered, this, &StructureSetWindow::SaveImageAs);

  resize(544, 375);
  grid_.Resize(viewport()->width(), viewport()->height());
  SyncScrollBar();
}

void StructureSetWindow::SyncScrollBar() {
  syncing_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, grid_.MaxScrollPosition());
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setValue(grid_.ScrollPosition());
  syncing_ = false;
}

void StructureSetWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  grid_.Resize(viewport()->width(), viewport()->height());
  SyncScrollBar();
  viewport()->update();
}

void StructureSetWindow::scrollContentsBy(int /*dx*/, int dy) {
  if (syncing_) return;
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
  menu.exec(event->globalPos());
}

void StructureSetWindow::Detach() {
  grid_.Detach();
  SyncScrollBar();
  viewport()->update();
  close();
}

QSize StructureSetWindow::WholeGridSize() const {
  const int width = std::max(1, viewport()->width());
  const int height = grid_.ScrollRange() > 0 ? grid_.ScrollRange() : std::max(1, viewport()->height());
  return {width, height};
}

QImage StructureSetWindow::GridImage(qreal devicePixelRatio) {
  const QSize size = WholeGridSize();
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  QPainter painter(&image);
  PaintWholeGrid(painter, PixelSizedFont(font()), grid_,
                 size.width(), size.height());
  return image;
}

bool StructureSetWindow::WriteSvg(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    errorString_ = tr("Cannot write %1: %2").arg(fileName, file.errorString());
    return false;
  }
  const QSize size = WholeGridSize();
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  // The size is written in millimetres: at 96 dots an inch one drawing unit is one CSS pixel.
  generator.setResolution(96);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle(windowTitle());
  {
    QPainter painter(&generator);
    PaintWholeGrid(painter, PixelSizedFont(font()), grid_,
                   size.width(), size.height());
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    errorString_ = tr("Cannot write %1: %2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

bool StructureSetWindow::SaveImage(const QString& fileName) {
  errorString_.clear();
  if (QFileInfo(fileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
    return WriteSvg(fileName);
  // The file holds the grid at its size on the window, one image pixel a window pixel.
  if (!GridImage(1.0).save(fileName, "PNG")) {
    errorString_ = tr("Cannot write %1.").arg(fileName);
    return false;
  }
  return true;
}

void StructureSetWindow::CopyImage() {
  QGuiApplication::clipboard()->setImage(GridImage(devicePixelRatioF()));
}

void StructureSetWindow::SaveImageAs() {
  const QString pngFilter = tr("PNG image (*.png)");
  const QString svgFilter = tr("SVG drawing (*.svg)");
  QString selectedFilter = pngFilter;
  QString fileName = QFileDialog::getSaveFileName(this, tr("Save Image"), QString(),
                                                  pngFilter + QLatin1String(";;") + svgFilter,
                                                  &selectedFilter);
  if (fileName.isEmpty()) return;
  if (QFileInfo(fileName).suffix().isEmpty())
    fileName += selectedFilter == svgFilter ? QLatin1String(".svg") : QLatin1String(".png");
  if (!SaveImage(fileName)) QMessageBox::warning(this, tr("Error"), errorString_);
}

void StructureSetWindow::SetShowImplicitHydrogens(bool show) {
  grid_.SetShowImplicitHydrogens(show);
  viewport()->update();
}

void DetachStructureSetWindows(QObject* owner, const TDataset* set) {
  if (owner == nullptr || set == nullptr) return;
  for (StructureSetWindow* window : owner->findChildren<StructureSetWindow*>())
    if (window->DataSet() == set) window->Detach();
}

}  // namespace kelsor
