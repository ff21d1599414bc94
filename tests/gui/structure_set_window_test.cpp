// The structure set window as a real widget: layout and scroll bar, partial repaints, two
// windows on one set, the image on the clipboard and in files, and detaching from a freed set.
#include "gui/structure_set_window.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "chem/element_table.h"
#include "gui_test_support.h"
#include "structure/dataset.h"
#include "support/fetch_recording_set.h"

namespace kelsor {
namespace {

using testing::Range;
using testing::TFetchRecordingSet;

/// Shows the window with a drawing area of Width x Height pixels (a hidden window lays out its
/// scroll bar and drawing area only once shown).
void ShowWithViewport(StructureSetWindow& window, int width, int height) {
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QSize frame = window.size() - window.viewport()->size();
  window.resize(frame + QSize(width, height));
  QTRY_COMPARE(window.viewport()->size(), QSize(width, height));
  window.SetCellSize(100);  // cells of 100 pixels: four to a row of 400
}

bool IsBlank(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) return false;
  return true;
}

}  // namespace

class StructureSetWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { LoadElementTable(); }

  void TenEntriesFillRowsOfFourFourAndTwo() {
    TFetchRecordingSet set(10);
    StructureSetWindow window(&set, QStringLiteral("SubStructure Set"));
    ShowWithViewport(window, 400, 200);
    QCOMPARE(window.windowTitle(), QStringLiteral("SubStructure Set"));
    QCOMPARE(window.Grid().CellHeight(), 100);
    QCOMPARE(window.Grid().ScrollRange(), 300);
    // The scroll bar spans three cell heights: the range less the visible part, and a page.
    const QScrollBar* bar = window.verticalScrollBar();
    QCOMPARE(bar->maximum() + bar->pageStep(), 300);
    QCOMPARE(bar->singleStep(), 64);

    set.Fetched.clear();
    const QImage image = window.GridImage();
    QCOMPARE(image.size(), QSize(400, 300));
    QCOMPARE(set.Fetched, Range(0, 9));
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 4; ++column) {
        const bool filled = row * 4 + column < 10;
        QCOMPARE(IsBlank(image, QRect(column * 100, row * 100, 100, 100)), !filled);
      }
    }
  }

  void SavedImagesDrawTheHydrogensTheWindowShows() {
    TFetchRecordingSet set(4);
    StructureSetWindow window(&set, QStringLiteral("Molecular Structure Set"));
    ShowWithViewport(window, 400, 100);
    const QImage bare = window.GridImage();
    window.SetShowImplicitHydrogens(true);
    QVERIFY(window.GridImage() != bare);  // "NH3" in every cell instead of "N"
  }

  void PartialRepaintFetchesOnlyTheRowsItMeets() {
    TFetchRecordingSet set(10);
    StructureSetWindow window(&set, QStringLiteral("Molecular Structure Set"));
    ShowWithViewport(window, 400, 300);

    struct Case {
      QRect Area;
      std::vector<int> Entries;
    };
    const Case cases[] = {
        {QRect(0, 150, 400, 150), Range(4, 9)},  // the lower half: rows 2 and 3
        {QRect(0, 200, 400, 100), Range(8, 9)},  // the last row only
        {QRect(0, 0, 400, 100), Range(0, 3)},    // the first row only
    };
    for (const Case& c : cases) {
      // Paints the resize asked for, so that the repaint below is the only one.
      QCoreApplication::processEvents();
      set.Fetched.clear();
      window.viewport()->repaint(c.Area);
      QCOMPARE(set.Fetched, c.Entries);
    }
  }

  void TwoWindowsKeepTheirOwnScrollPositions() {
    TFetchRecordingSet set(10);
    StructureSetWindow first(&set, QStringLiteral("SubStructure Set"));
    StructureSetWindow second(&set, QStringLiteral("SubStructure Set"));
    for (StructureSetWindow* window : {&first, &second}) {
      ShowWithViewport(*window, 400, 200);
    }
    first.verticalScrollBar()->setValue(100);
    QCOMPARE(first.Grid().ScrollPosition(), 100);
    QCOMPARE(second.Grid().ScrollPosition(), 0);

    QCoreApplication::processEvents();
    set.Fetched.clear();
    first.viewport()->repaint();
    QCOMPARE(set.Fetched, Range(4, 9));
    set.Fetched.clear();
    second.viewport()->repaint();
    QCOMPARE(set.Fetched, Range(0, 7));
  }

  void SavesThePngImageAndTheSvgDrawing() {
    TFetchRecordingSet set(10);
    StructureSetWindow window(&set, QStringLiteral("SubStructure Set"));
    ShowWithViewport(window, 400, 200);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    const QString png = folder.filePath(QStringLiteral("grid.png"));
    QVERIFY2(window.SaveImage(png), qPrintable(window.ErrorString()));
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(400, 300));
    QVERIFY(!IsBlank(image, image.rect()));

    // The suffix picks the kind whatever its case.
    const QString svg = folder.filePath(QStringLiteral("grid.SVG"));
    QVERIFY2(window.SaveImage(svg), qPrintable(window.ErrorString()));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), QRect(0, 0, 400, 300));
    QImage drawn(400, 300, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    painter.end();
    // The SVG draws what the image shows: the cells of entries 11 and 12 stay blank.
    QVERIFY(!IsBlank(drawn, QRect(100, 200, 100, 100)));
    QVERIFY(IsBlank(drawn, QRect(200, 200, 200, 100)));

    const QString unwritable = folder.filePath(QStringLiteral("missing/grid.png"));
    QVERIFY(!window.SaveImage(unwritable));
    QVERIFY(window.ErrorString().contains(unwritable));
    QVERIFY(!window.SaveImage(folder.filePath(QStringLiteral("missing/grid.svg"))));
  }

  void CopyPutsTheGridOnTheClipboard() {
    TFetchRecordingSet set(3);
    StructureSetWindow window(&set, QStringLiteral("SubStructure Set"));
    ShowWithViewport(window, 400, 200);
    window.CopyAction()->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(400, 100) * window.devicePixelRatioF());
  }

  void DetachedWindowStopsReadingAndCloses() {
    TFetchRecordingSet kept(4);
    TFetchRecordingSet freed(4);
    QWidget owner;
    QPointer<StructureSetWindow> ofFreed = new StructureSetWindow(&freed, QStringLiteral("A"), &owner);
    QPointer<StructureSetWindow> ofKept = new StructureSetWindow(&kept, QStringLiteral("B"), &owner);
    QVERIFY(ofFreed->isWindow());
    ofFreed->show();
    ofKept->show();
    QVERIFY(QTest::qWaitForWindowExposed(ofFreed));

    DetachStructureSetWindows(&owner, &freed);
    QCOMPARE(ofFreed->DataSet(), nullptr);
    QVERIFY(!ofFreed->isVisible());
    freed.Fetched.clear();
    ofFreed->GridImage();
    QVERIFY(freed.Fetched.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ofFreed.isNull());
    QVERIFY(!ofKept.isNull());
    QCOMPARE(ofKept->DataSet(), &kept);
  }
};

}  // namespace kelsor

namespace kelsor {
KELSOR_GUI_SUITE(StructureSetWindowTest);
}  // namespace kelsor
#include "structure_set_window_test.moc"
