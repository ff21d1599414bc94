// viewer_screenshots OUTDIR SDFFILE: draws the viewers into PNG files of OUTDIR for a person to
// look at: a structure set window of the file's structures at its first size and at a size that
// shows every row, its saved image as PNG and SVG (with the SVG drawn again as PNG), and the
// equation dialog after Calculate on its default equation.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QThread>
#include <cstdio>
#include <memory>

#include "app/import.h"
#include "chem/element_table.h"
#include "gui/equation_dialog.h"
#include "gui/structure_set_window.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"

namespace {

/// Lets the window system show what was asked for.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(25);
  }
}

/// What the screen shows of Widget's window; the widget's own drawing where no screen can say.
QPixmap Capture(QWidget& widget) {
  QScreen* screen = widget.screen();
  if (screen != nullptr) {
    QPixmap shot = screen->grabWindow(widget.winId());
    if (!shot.isNull() && shot.width() > 1) return shot;
  }
  return widget.grab();
}

bool Save(const QPixmap& pixmap, const QString& fileName) {
  if (pixmap.save(fileName, "PNG")) {
    std::printf("%s\n", qPrintable(fileName));
    return true;
  }
  std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  kelsor::LoadElementTable();
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: viewer_screenshots OUTDIR SDFFILE\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  std::unique_ptr<kelsor::TDataset> set;
  kelsor::TRecordingReporter reporter;
  if (!kelsor::ImportAll(argv[2], set, reporter) || set == nullptr) {
    for (const auto& message : reporter.Messages) std::fprintf(stderr, "%s\n", message.Text.c_str());
    return 1;
  }
  bool ok = true;

  kelsor::StructureSetWindow window(set.get(), QString::fromLatin1(kelsor::MolecularSetCaption));
  window.show();
  Settle();
  ok &= Save(Capture(window), out.filePath(QStringLiteral("structure-set-window.png")));

  const QSize frame = window.size() - window.viewport()->size();
  window.resize(frame + QSize(720, 540));
  Settle();
  ok &= Save(Capture(window), out.filePath(QStringLiteral("structure-set-window-large.png")));

  const QString svgName = out.filePath(QStringLiteral("save-image.svg"));
  for (const QString& name : {out.filePath(QStringLiteral("save-image.png")), svgName}) {
    if (window.SaveImage(name)) {
      std::printf("%s\n", qPrintable(name));
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(window.ErrorString()));
      ok = false;
    }
  }
  QSvgRenderer renderer(svgName);
  if (renderer.isValid()) {
    QImage drawn(renderer.defaultSize(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    ok &= Save(QPixmap::fromImage(drawn), out.filePath(QStringLiteral("save-image-svg.png")));
  } else {
    std::fprintf(stderr, "%s is no valid SVG drawing\n", qPrintable(svgName));
    ok = false;
  }

  kelsor::EquationDialog dialog;
  dialog.show();
  dialog.cmdCalcClick();
  Settle();
  ok &= Save(Capture(dialog), out.filePath(QStringLiteral("equation-dialog.png")));
  return ok ? 0 : 1;
}
