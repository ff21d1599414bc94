// Closing the main window while a search runs asks whether to cancel it; the Tools menu reaches
// the equation dialog.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/equation_dialog.h"
#include "gui/main_window.h"
#include "gui/progress_dialog.h"
#include "gui_test_support.h"

namespace kelsor::testing {

// Checks what the main window does with a close request during a search, and that the equation
// dialog opens from its menu action. RunAndDuring loads both example sets, starts the S-matrix run
// and calls the given step in the middle of it; the close tests pass window.close() as that step.
// The queued answer then decides whether the run ends as canceled or complete, which the last
// message's caption shows.
class CloseDuringRunTest final : public QObject {
  Q_OBJECT

  /// Starts an S-matrix run of the example sets and calls Step once its progress window shows.
  static void RunAndDuring(MainWindow& window, FakeDialogs& dialogs, const QString& resultName,
                           const std::function<void()>& step) {
    // The answers are used in order, so the fragments must come first: the substructure command is
    // triggered before the molecule command.
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")};
    window.findChild<QAction*>("LoadSubstructures1")->trigger();
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    // Both helpers have to exist before SMatrix1 is triggered, because the result dialog and the
    // progress window appear while that call is still running.
    WhenShown resultDialog(QStringLiteral("ResultFileDialog"), [&](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("edtFilename")->setText(resultName);
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    EveryPass during([&] {
      auto* progress = window.findChild<ProgressDialog*>();
      // Returning false asks for another try, so the step runs only once the progress window is
      // really visible, not merely created.
      if (progress == nullptr || !progress->isVisible()) return false;
      step();
      return true;
    });
    window.findChild<QAction*>("SMatrix1")->trigger();
    // Without this check a run too short to show its progress window would go unnoticed, and the
    // step would never have been called.
    QVERIFY(during.Done());
  }

 private slots:
  void closingDuringASearchAsksAndCancelsItOnYes() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.show();
    QTemporaryDir folder;
    dialogs.AskAnswers = {0};  // "Cancel it and close"
    RunAndDuring(window, dialogs, folder.filePath(QStringLiteral("r.txt")), [&] { window.close(); });
    QCOMPARE(dialogs.Questions.size(), size_t{1});
    QVERIFY(dialogs.Questions[0].Text.contains(QStringLiteral("Cancel it and close Kelsor?")));
    QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("Search canceled"));
    // The window may close only after trigger() has returned, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(!window.isVisible());
  }

  void closingDuringASearchGoesOnWhenThePersonSaysSo() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.show();
    QTemporaryDir folder;
    dialogs.AskAnswers = {1};  // "Go on"
    RunAndDuring(window, dialogs, folder.filePath(QStringLiteral("r.txt")), [&] { window.close(); });
    QCOMPARE(dialogs.Questions.size(), size_t{1});
    QCOMPARE(dialogs.Messages.back().Caption, QStringLiteral("Search complete"));
    // Events are processed for 50 ms first, so a close that was merely postponed would still be
    // caught by the next check.
    QTest::qWait(50);
    QVERIFY(window.isVisible());
  }

  void theToolsMenuShowsTheEquationDialog() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    auto* item = window.findChild<QAction*>("BalanceEquation");
    QVERIFY(item != nullptr);
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    // The dialog object already exists before its first use; the menu action only makes it
    // visible.
    QVERIFY(!window.EquationBalancer()->isVisible());
    item->trigger();
    QVERIFY(window.EquationBalancer()->isVisible());
    QCOMPARE(window.EquationBalancer()->windowTitle(), QStringLiteral("Balance Chemical Equation"));
  }
};

KELSOR_GUI_SUITE(CloseDuringRunTest);

}  // namespace kelsor::testing

#include "close_during_run_test.moc"
