// The one executable: with a command file it runs the batch mode and needs no display; without
// one (or with an empty one) it opens the desktop and keeps running.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_support.h"

namespace kelsor::testing {

class KelsorBinaryTest final : public QObject {
  Q_OBJECT

 private slots:
  void aCommandFileRunsWithoutAnyDisplay() {
    QTemporaryDir folder;
    for (const char* name : {"fragments.sdf", "molecules.sdf", "example.cmd"})
      QVERIFY(QFile::copy(ExampleFile(QString::fromLatin1(name)), folder.filePath(QString::fromLatin1(name))));
    QProcess process;
    process.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Any attempt to start the desktop would now fail to connect.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELSOR_BINARY), {QStringLiteral("example.cmd")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("smatrix.txt"))));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("ready.txt"))));
  }

  void withoutACommandFileTheDesktopStays_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList{};
    QTest::newRow("an empty argument") << QStringList{QString()};
  }

  void withoutACommandFileTheDesktopStays() {
    QFETCH(QStringList, arguments);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELSOR_BINARY), arguments);
    QVERIFY(process.waitForStarted());
    // A batch-only start would print its usage and end at once; the desktop waits for the user.
    QVERIFY2(!process.waitForFinished(2000), process.readAllStandardError().constData());
    process.kill();
    process.waitForFinished();
  }
};

KELSOR_GUI_SUITE(KelsorBinaryTest);

}  // namespace kelsor::testing

#include "kelsor_binary_test.moc"
