// A structure file of more records than a set holds: the offer to build a database, the database
// it builds (the same files as `kelsor-db create`), Cancel, and loading the first records instead.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/main_window.h"
#include "gui/progress_dialog.h"
#include "gui_test_support.h"
#include "structure/dataset.h"

namespace kelsor::testing {
namespace {

// Drives the main window's load commands with structure files of more than ten records, and checks
// both the window's set and the files left on disk. Each test writes its own many.sdf into a
// temporary folder, queues its answers in FakeDialogs and triggers a menu action. The queued
// question answer picks the path: 0 builds beside the file, 1 builds in a chosen folder, 2 loads
// only the first records. The queues have to be filled before trigger(), since the questions are
// asked while it runs.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

/// The example molecules Copies times over in one SD file.
QString ManyMolecules(const QTemporaryDir& folder, int copies) {
  const QString name = folder.filePath(QStringLiteral("many.sdf"));
  QFile file(name);
  // An empty name tells the caller that nothing was written.
  if (!file.open(QIODevice::WriteOnly)) return {};
  // molecules.sdf holds ten structures, so the copies set the count the tests expect: 3 copies
  // give 30 records, 2 give 20.
  const QByteArray molecules = ReadAll(ExampleFile("molecules.sdf"));
  for (int i = 0; i < copies; ++i) file.write(molecules);
  // Leaving the function destroys the QFile, which flushes and closes it, so the data is on disk
  // before a test opens the name.
  return name;
}

}  // namespace

class BuildDatabaseTest final : public QObject {
  Q_OBJECT

 private slots:
  void buildsTheDatabaseBesideTheFileAsKelsorDbDoesAndOpensIt() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QTemporaryDir folder;
    const QString source = ManyMolecules(folder, 3);
    dialogs.OpenAnswers = {source};
    dialogs.AskAnswers = {0};  // "Build beside the file"
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();

    QCOMPARE(dialogs.Questions.at(0).Text,
             QStringLiteral("This file holds 30 structures; a structure file loads at most 10. Build a database from it?"));
    QVERIFY(window.MolecularSet() != nullptr);
    QCOMPARE(window.MolecularSet()->Count(), 30);
    QVERIFY(window.MolecularInfo().Database);
    QCOMPARE(window.MolecularInfo().FileName, folder.filePath(QStringLiteral("many.SLB")));
    // The dot-named building file must be gone once the build has succeeded; only the final names
    // may remain.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral(".many.building.SLB"))));

    // The same files as the command line's builder writes.
    QProcess tool;
    // The tool gets a base name without extension and the same source file, so the two pairs of
    // files differ only if the builders do.
    tool.start(QStringLiteral(KELSOR_DB_BINARY), {QStringLiteral("create"), folder.filePath(QStringLiteral("cli")), source});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(ReadAll(folder.filePath(QStringLiteral("many.SLB"))), ReadAll(folder.filePath(QStringLiteral("cli.SLB"))));
    QCOMPARE(ReadAll(folder.filePath(QStringLiteral("many.IDN"))), ReadAll(folder.filePath(QStringLiteral("cli.IDN"))));
  }

  void buildsInAFolderThePersonPicks() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    dialogs.OpenAnswers = {ManyMolecules(folder, 2)};
    dialogs.AskAnswers = {1};
    // Answer 1 leads to a folder question, so this path needs a second queue filled.
    dialogs.FolderAnswers = {elsewhere.path()};
    window.findChild<QAction*>("LoadSubstructures1")->trigger();
    QCOMPARE(window.SubstructureSet()->Count(), 20);
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("many.IDN"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("many.SLB"))));
  }

  void cancelLeavesNoDatabaseAndNoSet() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QTemporaryDir folder;
    dialogs.OpenAnswers = {ManyMolecules(folder, 30)};
    dialogs.AskAnswers = {0};
    // The step is tried repeatedly: false means not yet, true means done. It has to be in place
    // before trigger(), which returns only after the build has ended. Comparing the title keeps
    // the click from going to a progress window of some other task.
    EveryPass cancel([&] {
      auto* progress = window.findChild<ProgressDialog*>();
      if (progress == nullptr || progress->windowTitle() != QStringLiteral("Building Database")) return false;
      progress->findChild<QPushButton*>("cmdCancel")->click();
      return true;
    });
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    QVERIFY(cancel.Done());
    QVERIFY(window.MolecularSet() == nullptr);
    QCOMPARE(dialogs.Messages.back().Text, QStringLiteral("The database was not built: the build was cancelled."));
    // QDir::Hidden makes the listing include dot-named files, so a leftover .many.building.SLB
    // would fail the comparison too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("many.sdf")});
  }

  void loadingTheFirstTenKeepsTheStructureFile() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QTemporaryDir folder;
    dialogs.OpenAnswers = {ManyMolecules(folder, 2)};
    dialogs.AskAnswers = {2};
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    // Of the 20 records in the file, 10 are kept, the limit for a set read from a structure file.
    QCOMPARE(window.MolecularSet()->Count(), 10);
    QVERIFY(!window.MolecularInfo().Database);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("many.sdf")});
  }
};

KELSOR_GUI_SUITE(BuildDatabaseTest);

}  // namespace kelsor::testing

#include "build_database_test.moc"
