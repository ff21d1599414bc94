// kelsor --draw: a set drawn into an SVG or PNG file without any display.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_support.h"

namespace kelsor::testing {

namespace {

// Runs the kelsor binary as a separate process with --draw and judges it from outside, by its exit
// code, its error output and the file it wrote. RunDraw takes the display variables out of the
// child's environment and hands code and error text back together in a TDrawRun. A run that does
// not end normally comes back with the default values, so tests that expect 0 or 2 fail on it.
struct TDrawRun {
  int ExitCode = -1;
  QString Err;
};

TDrawRun RunDraw(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With neither variable set, the child can reach no X11 or Wayland display through its
  // environment, even when the tests run on a desktop.
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(KELSOR_BINARY), QStringList{QStringLiteral("--draw")} + arguments);
  // A failed start, a crash and more than 60 seconds all end here with ExitCode -1 and an empty
  // Err. The exit status is asked first because exitCode() means nothing after a crash.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return {};
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

class DrawCommandTest final : public QObject {
  Q_OBJECT

 private slots:
  void drawsASetAsSvgWithoutADisplay() {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("set.svg"));
    const TDrawRun run = RunDraw({TestDataFile(QStringLiteral("drawing_molecules.sdf")), out, QStringLiteral("--columns"),
                                  QStringLiteral("3"), QStringLiteral("--cell"), QStringLiteral("150x120")});
    // Passing Err as the failure message puts the program's own explanation into the test log.
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    QSvgRenderer renderer(out);
    QVERIFY(renderer.isValid());
    // Ten structures, three to a row: four rows of 150 x 120.
    QCOMPARE(renderer.viewBox(), QRect(0, 0, 450, 480));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // Any of the three elements will do, since the test does not fix how the lines of a structure
    // are written to SVG.
    QVERIFY(svg.contains("<polyline") || svg.contains("<path") || svg.contains("<line"));
    // The identifiers and the labels are text of the drawing.
    QVERIFY(svg.contains(">10<"));
    QVERIFY(svg.contains(">13<"));
  }

  void drawsARangeAsPng() {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("part.png"));
    // No --columns or --cell is given here, so this run also pins the default layout.
    const TDrawRun run = RunDraw({TestDataFile(QStringLiteral("drawing_molecules.sdf")), out, QStringLiteral("--first"),
                                  QStringLiteral("4"), QStringLiteral("--count"), QStringLiteral("5"),
                                  QStringLiteral("--hydrogens")});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    const QImage image(out);
    QVERIFY(!image.isNull());
    // Cells are 200 x 200 by default. Five entries fill one row of four and start a second, giving
    // 800 x 400 pixels; the last entry covers x 0 to 199 of the lower row, so the samples below
    // start at x = 210.
    QCOMPARE(image.size(), QSize(4 * 200, 2 * 200));  // five entries, four to a row
    // The second row holds one entry: the rest of it stays white.
    for (int y = 220; y < 400; y += 7)
      for (int x = 210; x < 800; x += 7) QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
  }

  void anUnreadableFileGivesTheImportsMessage_data() {
    QTest::addColumn<QString>("setFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("no-such-file.sdf") << QStringLiteral("no-such-file.sdf");
    QTest::newRow("too many atoms") << QStringLiteral("big.sdf") << QStringLiteral("Illegal number of atoms");
  }

  void anUnreadableFileGivesTheImportsMessage() {
    QFETCH(QString, setFile);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QFile big(folder.filePath(QStringLiteral("big.sdf")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Three header lines are followed by a counts line whose first field says 12 atoms. No atom
    // lines follow, yet the expected message is about the number.
    big.write("name\n  test\n\n 12  0  0  0  0  0  0  0  0  0999 V2000\n");
    // The data must be on disk before the other process reads it.
    big.close();
    const QString out = folder.filePath(QStringLiteral("out.png"));
    // big.sdf is written for both rows, but only its own row uses it; the other name points to a
    // file that does not exist in the fresh folder.
    const QString path = setFile == QLatin1String("big.sdf") ? big.fileName() : folder.filePath(setFile);
    const TDrawRun run = RunDraw({path, out});
    QVERIFY(run.ExitCode != 0);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // A failed import must not leave an output file behind, not even an empty one.
    QVERIFY(!QFile::exists(out));
  }

  void aWrongCommandLineSaysHowItIsUsed() {
    const TDrawRun run = RunDraw({TestDataFile(QStringLiteral("drawing_molecules.sdf")), QStringLiteral("out.gif")});
    // A .gif name is refused as a usage error with its own code 2, although the set file itself is
    // readable.
    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Err.contains(QStringLiteral("usage: kelsor --draw")));
  }
};

KELSOR_GUI_SUITE(DrawCommandTest);

}  // namespace kelsor::testing

#include "draw_command_test.moc"
