// The structure set window's keyboard, mouse, find field, zoom and copy.
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include "chem/element_table.h"
#include "gui/structure_set_window.h"
#include "gui_test_support.h"
#include "support/fetch_recording_set.h"

namespace kelsor {
namespace {

using testing::TFetchRecordingSet;

// Sizes the drawing area, not the window, to width by height. Cells are then 100 pixels, so a
// viewport of 400 by 200 shows four columns and two rows, which the positions and entry numbers in
// the tests are worked out from.
void ShowWithViewport(StructureSetWindow& window, int width, int height) {
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // What the window needs around its viewport; measured only once exposed, because a hidden window
  // has not laid out its scroll bar yet.
  const QSize frame = window.size() - window.viewport()->size();
  window.resize(frame + QSize(width, height));
  QTRY_COMPARE(window.viewport()->size(), QSize(width, height));
  window.SetCellSize(100);
}

}  // namespace

class StructureSetWindowNavigationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { LoadElementTable(); }

  void KeysMoveTheSelectionThroughTheSet() {
    TFetchRecordingSet set(30);
    StructureSetWindow window(&set, QStringLiteral("Molecular Structure Set"));
    ShowWithViewport(window, 400, 200);  // four columns, two rows in view
    window.setFocus();
    struct Step {
      Qt::Key Key;
      int Selected;
    };
    // Each step starts from the selection the one before left. Down adds the four columns, 1 + 4 =
    // 5; a page is two rows of four, so PageDown goes from 0 to 8 and PageUp from 29 to 21.
    const Step steps[] = {
        {Qt::Key_Right, 0},     // nothing selected: the first entry
        {Qt::Key_Right, 1},  {Qt::Key_Down, 5},      {Qt::Key_Left, 4},  {Qt::Key_Up, 0},
        {Qt::Key_Up, 0},        // stays on the first row
        {Qt::Key_PageDown, 8},  // two rows a page
        {Qt::Key_End, 29},   {Qt::Key_PageUp, 21}, {Qt::Key_Home, 0},
    };
    for (const Step& step : steps) {
      QTest::keyClick(&window, step.Key);
      QCOMPARE(window.SelectedEntry(), step.Selected);
    }
    // The last entry's row is scrolled into view.
    QTest::keyClick(&window, Qt::Key_End);
    // Thirty entries fill eight rows, 800 pixels; entry 29 lies in the last one, from 700 to 800,
    // and is wholly visible only at the lowest scroll position.
    QCOMPARE(window.Grid().ScrollPosition(), window.Grid().MaxScrollPosition());
    QVERIFY(window.verticalScrollBar()->value() > 0);
  }

  void AClickSelectsTheEntryUnderIt() {
    TFetchRecordingSet set(10);
    StructureSetWindow window(&set, QStringLiteral("SubStructure Set"));
    ShowWithViewport(window, 400, 200);
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, QPoint(250, 150));
    QCOMPARE(window.SelectedEntry(), 6);  // row 1, column 2
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, QPoint(350, 150));
    QCOMPARE(window.SelectedEntry(), 7);
    // Below the last entry: nothing selected.
    window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, QPoint(350, 190));
    QCOMPARE(window.SelectedEntry(), -1);
  }

  void FindIdentifierJumpsToTheEntry() {
    TFetchRecordingSet set(30);
    StructureSetWindow window(&set, QStringLiteral("Molecular Structure Set"));
    ShowWithViewport(window, 400, 200);
    QLineEdit* field = window.FindField();
    QVERIFY(field != nullptr);
    QCOMPARE(field->placeholderText(), QStringLiteral("Find identifier..."));

    window.FindAction()->trigger();
    // The window system may refuse to activate the window, and then the field cannot hold the
    // focus, so focus is required only in an active window.
    QVERIFY(field->hasFocus() || !window.isActiveWindow());
    QTest::keyClicks(field, QString::number(TFetchRecordingSet::IdentBase + 25));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.SelectedEntry(), 25);
    const int row = 25 / 4;
    // Row 6 spans 600 to 700, so with 200 pixels in view the scroll position has to lie between
    // 500 and 600.
    QVERIFY(window.Grid().ScrollPosition() <= row * 100);
    QVERIFY(window.Grid().ScrollPosition() + 200 >= row * 100 + 100);

    // An identifier the set does not have leaves the selection and says so.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("99999"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.SelectedEntry(), 25);
    QVERIFY(field->toolTip().contains(QStringLiteral("99999")));
    // Seven is a valid entry number but no identifier in this set; the two must not be mixed up.
    QVERIFY(!window.FindIdentifier(7));
  }

  void ControlKeysAndWheelChangeTheCellSize() {
    TFetchRecordingSet set(30);
    StructureSetWindow window(&set, QStringLiteral("Molecular Structure Set"));
    ShowWithViewport(window, 400, 200);
    window.setFocus();
    QCOMPARE(window.Grid().Columns(), 4);
    QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(window.Grid().WantedCellSize(), 125);
    // 400 / 125 is 3.2, and only whole cells count.
    QCOMPARE(window.Grid().Columns(), 3);
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window.Grid().WantedCellSize(), 100);
    QCOMPARE(window.Grid().Columns(), 4);

    // An angle delta of 120 is one notch of an ordinary wheel; with Control held it zooms one
    // step, from 100 to 125.
    QWheelEvent wheel(QPointF(50, 50), window.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.viewport(), &wheel);
    QCOMPARE(window.Grid().WantedCellSize(), 125);

    // Zooming out stops at the smallest readable cell.
    for (int i = 0; i < 20; ++i) QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window.Grid().WantedCellSize(), TStructureGrid::MinCellSize);
    // The columns follow the window's width.
    window.SetCellSize(100);
    const QSize frame = window.size() - window.viewport()->size();
    window.resize(frame + QSize(700, 200));
    QTRY_COMPARE(window.Grid().Columns(), 7);
  }

  void CopyGivesTheSelectedStructureAsImageAndMolfile() {
    TFetchRecordingSet set(10);
    StructureSetWindow window(&set, QStringLiteral("Molecular Structure Set"));
    ShowWithViewport(window, 400, 200);
    window.setFocus();
    window.SelectEntry(3);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    QVERIFY(copied->hasImage());
    const QImage image = qvariant_cast<QImage>(copied->imageData());
    QVERIFY(!image.isNull());
    QVERIFY(image.width() < 400 * window.devicePixelRatioF());  // one cell, not the grid
    const QString text = copied->text();
    QVERIFY2(text.contains(QStringLiteral("V2000")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral(" N ")));
    QVERIFY(text.contains(QStringLiteral("M  END")));
    // A molfile's first line is its title, so the text has to open with the name of entry 3.
    QVERIFY(text.startsWith(QStringLiteral("entry 3")));

    // With nothing selected the whole grid is copied.
    window.SelectEntry(-1);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    // Ten entries give three rows of four, so the image is 300 high although only 200 are in view;
    // the clipboard holds device pixels.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(400, 300) * window.devicePixelRatioF());
  }
};

}  // namespace kelsor

namespace kelsor {
KELSOR_GUI_SUITE(StructureSetWindowNavigationTest);
}  // namespace kelsor
#include "structure_set_window_navigation_test.moc"
