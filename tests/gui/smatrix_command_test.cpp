// The two Calculation commands: the result file dialog, the run with its progress window and
// Cancel, and a result file equal to the batch run's on the same sets.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/main_window.h"
#include "gui/progress_dialog.h"
#include "gui_test_support.h"

namespace kelsor::testing {
namespace {

// Drives a real MainWindow by triggering its menu actions by object name, while FakeDialogs
// supplies the file names and collects the messages. A triggered command returns only after its
// dialog and search have ended, so each test sets up its WhenShown or EveryPass hook first, and
// the hook clicks while the command is running. The expected bytes come from a separate kelsor
// process started on a command file written here. The file helpers return failures as text in
// parentheses, so a failed comparison shows the cause.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

/// Runs the kelsor binary on a command file with no display at all: were it to create the
/// desktop's application object, Qt could not connect and the run would fail.
int RunBatchWithoutDisplay(const QString& folder, const QString& commandFile, QByteArray* err = nullptr) {
  QProcess process;
  process.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both display variables must go and the platform must be set: an inherited Wayland display or
  // offscreen platform would let a desktop application start, and the check would prove nothing.
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(KELSOR_BINARY), {commandFile});
  // The limit is in milliseconds, so two minutes. A binary that cannot be started also ends here
  // with -1, and err is then left as it was.
  if (!process.waitForFinished(120000)) return -1;
  if (err) *err = process.readAllStandardError();
  // After a crash the exit code means nothing, so it becomes -1 as well.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

/// The batch run's result for the two sets and the option word.
QByteArray BatchResult(const QTemporaryDir& folder, const QString& substructures, const QString& molecules,
                       int options) {
  QFile command(folder.filePath(QStringLiteral("run.cmd")));
  if (!command.open(QIODevice::WriteOnly)) return "(no command file)";
  // The relative names resolve in the working directory of the process, which is this same folder.
  // The first arg call fills %1 and %2 together and leaves %3 for the option word, which is
  // written in decimal: 0x17 goes out as 23.
  command.write(QStringLiteral("Substr File=%1\r\nStructure File=%2\r\nResult File=batch.txt\r\n"
                               "S-Matrix Param=%3\r\nProgress File=progress.txt\r\nStop File=stop.txt\r\n"
                               "Sem End File=ready.txt\r\n")
                    .arg(substructures, molecules)
                    .arg(options)
                    .toLocal8Bit());
  // Closing flushes the text to disk before the other process reads it.
  command.close();
  QByteArray err;
  const int status = RunBatchWithoutDisplay(folder.path(), QStringLiteral("run.cmd"), &err);
  if (status != 0) return "(batch run failed with " + QByteArray::number(status) + "): " + err;
  return ReadAll(folder.filePath(QStringLiteral("batch.txt")));
}

// The answer is queued before the trigger because the command asks for its file while it runs.
void Load(MainWindow& window, FakeDialogs& dialogs, const char* item, const QString& file) {
  dialogs.OpenAnswers.push_back(file);
  window.findChild<QAction*>(QString::fromLatin1(item))->trigger();
}

}  // namespace

class SMatrixCommandTest final : public QObject {
  Q_OBJECT

 private slots:
  // The options column must be the word that the ticked boxes and the delimiter add up to, since
  // only the batch run receives it. Header is 1, row 2, column 4, comma 0x10, blank 0x20, no
  // delimiter 0x40 and identity 0x200; the first row is thus 1 + 2 + 4 + 0x10 = 0x17.
  void givesTheBatchRunsResult_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("options");
    QTest::newRow("commas, size lines and both identifiers")
        << "SMatrix1" << QStringList{"chkHeader", "chkRow", "chkColumn"} << "rbDelimComma" << 0x17;
    QTest::newRow("no delimiter, identity check") << "SMatrix1" << QStringList{"chkIdent"} << "rbNoDelim" << 0x240;
    QTest::newRow("against itself, blanks and structure identifiers")
        << "AutoSMatrix1" << QStringList{"chkHeader", "chkColumn"} << "rbDelimBlank" << 0x25;
  }

  void givesTheBatchRunsResult() {
    QFETCH(QString, command);
    QFETCH(QStringList, ticked);
    QFETCH(QString, delimiter);
    QFETCH(int, options);
    QTemporaryDir folder;
    const QString resultName = folder.filePath(QStringLiteral("desktop.txt"));
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    Load(window, dialogs, "LoadSubstructures1", ExampleFile("fragments.sdf"));
    Load(window, dialogs, "LoadMolecularStructures1", ExampleFile("molecules.sdf"));

    // The hook records what it sees and the test checks it later: a failing QVERIFY inside the
    // lambda would leave only the lambda, not the test.
    bool startedFromDefaults = false;
    QString nameAfterSelect;
    dialogs.SaveAnswers = {resultName};
    WhenShown resultDialog(QStringLiteral("ResultFileDialog"), [&](QWidget* dialog) {
      // Every run starts from no delimiter, nothing ticked and no name.
      startedFromDefaults = dialog->findChild<QRadioButton*>("rbNoDelim")->isChecked() &&
                            !dialog->findChild<QRadioButton*>("rbDelimComma")->isChecked() &&
                            !dialog->findChild<QCheckBox*>("chkHeader")->isChecked() &&
                            dialog->findChild<QLineEdit*>("edtFilename")->text().isEmpty();
      // A click toggles a box, so this gives the wanted state only from unticked boxes.
      for (const QString& box : ticked) dialog->findChild<QCheckBox*>(box)->click();
      dialog->findChild<QRadioButton*>(delimiter)->click();
      dialog->findChild<QPushButton*>("cmdSelectFile")->click();
      nameAfterSelect = dialog->findChild<QLineEdit*>("edtFilename")->text();
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    window.findChild<QAction*>(command)->trigger();

    // Had the hook not run, the values recorded above would still be their initial ones.
    QCOMPARE(resultDialog.Count(), 1);
    QVERIFY(startedFromDefaults);
    QCOMPARE(dialogs.SaveCalls, 1);
    QCOMPARE(nameAfterSelect, resultName);
    QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("Search complete"));
    QVERIFY2(dialogs.Messages.back().Text.startsWith(QStringLiteral("Search time:")),
             qPrintable(dialogs.Messages.back().Text));
    // The command against itself uses the substructures on both sides, so the batch run gets the
    // same file twice.
    const QString molecules = command == QStringLiteral("AutoSMatrix1") ? ExampleFile("fragments.sdf")
                                                                        : ExampleFile("molecules.sdf");
    const QByteArray desktop = ReadAll(resultName);
    QCOMPARE(desktop, BatchResult(folder, ExampleFile("fragments.sdf"), molecules, options));
    // Two unreadable files would compare equal, as both give the same text in parentheses; that
    // text has no 1 in it.
    QVERIFY(desktop.contains('1'));
  }

  void cancelDuringTheSearchEndsItWithoutAMatrix() {
    QTemporaryDir folder;
    const QString resultName = folder.filePath(QStringLiteral("cancelled.txt"));
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.show();
    Load(window, dialogs, "LoadSubstructures1", ExampleFile("fragments.sdf"));
    Load(window, dialogs, "LoadMolecularStructures1", ExampleFile("molecules.sdf"));
    WhenShown resultDialog(QStringLiteral("ResultFileDialog"), [&](QWidget* dialog) {
      dialog->findChild<QCheckBox*>("chkHeader")->click();
      dialog->findChild<QLineEdit*>("edtFilename")->setText(resultName);
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    QString caption, general;
    bool menuUsable = true;
    // Cancel while the second substructure is searched.
    EveryPass cancelAtTheSecond([&] {
      // Returning false means not yet: the progress window may not exist, may be hidden or may
      // still show another substructure.
      auto* progress = window.findChild<ProgressDialog*>();
      if (progress == nullptr || !progress->isVisible() || progress->findChild<QLabel*>("lblItem")->text() != "2")
        return false;
      // These are read before the click, because the window is gone once the command returns.
      caption = progress->windowTitle();
      general = progress->findChild<QLabel*>("lblGeneral")->text();
      menuUsable = window.menuBar()->isEnabled();
      progress->findChild<QPushButton*>("cmdCancel")->click();
      return true;
    });
    window.findChild<QAction*>("SMatrix1")->trigger();

    // Without this, a search that ran to its end unnoticed would show up only as puzzling
    // differences below.
    QVERIFY(cancelAtTheSecond.Done());
    QCOMPARE(caption, QStringLiteral("Substructure Search"));
    // 2 of 6 is 33 percent: the substructure being searched counts here, while the closing message
    // counts only the 1 finished.
    QCOMPARE(general, QStringLiteral("Already done:  33 %"));
    QVERIFY(!menuUsable);
    QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("Search canceled"));
    // The box says how far the search came and what the result file holds.
    const QString cancelled = dialogs.Messages.back().Text;
    // Only the start is compared, since the time that follows differs from run to run.
    QVERIFY2(cancelled.startsWith(QStringLiteral("The search was cancelled after 1 of 6 substructures.\rThe result file ") +
                                  resultName + QStringLiteral(" holds only the size lines; no answer was written.\rSearch time:")),
             qPrintable(cancelled));
    // A cancelled run writes no matrix: the file holds the size lines alone.
    QCOMPARE(ReadAll(resultName),
             QByteArray("Number of substructures=     6\r\nNumber of molecular structures=    10\r\n"));
    // A null result means the window was deleted, not merely hidden.
    QVERIFY(window.findChild<ProgressDialog*>() == nullptr);
    QVERIFY(window.menuBar()->isEnabled());
  }

  void cancellingTheResultFileDialogRunsNothing() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    Load(window, dialogs, "LoadSubstructures1", ExampleFile("fragments.sdf"));
    // Counted after loading, so that messages from the load do not matter.
    const size_t messages = dialogs.Messages.size();
    WhenShown resultDialog(QStringLiteral("ResultFileDialog"), [](QWidget* dialog) {
      // With a name filled in, only the Cancel button can be the reason that nothing runs.
      dialog->findChild<QLineEdit*>("edtFilename")->setText(QStringLiteral("never-written.txt"));
      dialog->findChild<QPushButton*>("cmdCancel")->click();
    });
    window.findChild<QAction*>("AutoSMatrix1")->trigger();
    QCOMPARE(resultDialog.Count(), 1);
    QCOMPARE(dialogs.Messages.size(), messages);
    QVERIFY(!QFile::exists(QStringLiteral("never-written.txt")));
  }

  void aResultFileThatCannotBeCreatedIsReported() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    Load(window, dialogs, "LoadSubstructures1", ExampleFile("fragments.sdf"));
    // A missing parent folder makes creation fail whatever rights the user has.
    const QString unwritable = QStringLiteral("/nonexistent-folder/result.txt");
    WhenShown resultDialog(QStringLiteral("ResultFileDialog"), [&](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("edtFilename")->setText(unwritable);
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    window.findChild<QAction*>("AutoSMatrix1")->trigger();
    QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("Error"));
    QVERIFY(dialogs.Messages.back().Text.contains(unwritable));
    // The last message alone would not show a completion reported before the error, so all
    // captions are searched.
    QVERIFY(!dialogs.Captions().contains(QStringLiteral("Search complete")));
  }
};

KELSOR_GUI_SUITE(SMatrixCommandTest);

}  // namespace kelsor::testing

#include "smatrix_command_test.moc"
