// The main window: its menu, loading the two sets, Cancel during an import, errors of a command,
// the about box and the hook for the windows that show a set.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/equation_dialog.h"
#include "gui/main_window.h"
#include "gui/progress_dialog.h"
#include "gui/structure_set_window.h"
#include "gui_test_support.h"
#include "structure/dataset.h"

namespace kelsor::testing {
namespace {

// qFatal ends the whole executable, so callers can use the result unchecked, and a wrong name is
// reported instead of crashing on a null pointer.
QAction* Item(const QWidget& window, const char* name) {
  auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
  if (action == nullptr) qFatal("no menu item %s", name);
  return action;
}

/// A main window whose set windows are recorded instead of opened.
class RecordingMainWindow final : public MainWindow {
 public:
  using MainWindow::MainWindow;
  // The pointers are not owned: they are good only until the main window replaces or frees the
  // set.
  std::vector<std::pair<TDataset*, QString>> Opened;

 protected:
  void openSetWindow(TDataset* set, const QString& caption) override { Opened.emplace_back(set, caption); }
};

// The number is padded on the left: a 6 follows four spaces, a 10 only three. The carriage return
// is part of the message text and is compared as well.
const QString SixFragmentsImported = QStringLiteral("Import complete.\rNumber of imported items:    6. Number of errors:   0");

}  // namespace

// Slots reach menu items by object name, so a changed item text breaks only the first slot, which
// compares the texts.
class MainWindowTest final : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheLoadDependentItemsDisabled() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QCOMPARE(window.windowTitle(), QStringLiteral("Kelsor"));

    // Every menu with its items in order; "-" is a separator, "*" marks an item disabled at start.
    const QStringList expected{
        "&File: Load &Substructures... | Load &Molecular Structures... | Open &Recent | - | Read &Element file... | - | E&xit",
        "&View: *View &Substructures | *View &Molecular Structures | - | View &Elementfile",
        "&Calculation: *&S-Matrix... | *&Auto S-Matrix...",
        "&Tools: &Balance Chemical Equation...",
        "&?: &About Kelsor...",
    };
    QStringList menus;
    for (QAction* top : window.menuBar()->actions()) {
      QStringList items;
      // Writes each item in the notation of the expected list: a separator gives "-", and a
      // disabled "View &Substructures" gives "*View &Substructures". A submenu counts as one item
      // through its own title, which is how "Open &Recent" gets in without its entries.
      for (QAction* item : top->menu()->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : (item->isEnabled() ? "" : "*") + item->text());
      menus << top->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    QCOMPARE(menus, expected);
  }

  // The rule followed here: a View item needs its own set, AutoSMatrix1 needs the substructure
  // set, and SMatrix1 needs both. The first load checks the half-filled state, the second the full
  // one.
  void loadsBothExampleSetsAndFollowsTheMenuRule() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")};

    Item(window, "LoadSubstructures1")->trigger();
    QVERIFY(window.SubstructureSet() != nullptr);
    QCOMPARE(window.SubstructureSet()->Count(), 6);
    QCOMPARE(dialogs.Messages.size(), size_t{1});
    QCOMPARE(dialogs.Messages[0].Text, SixFragmentsImported);
    QCOMPARE(dialogs.Messages[0].Caption, QStringLiteral("Kelsor"));
    // A substructure set alone: it can be viewed and searched against itself.
    QVERIFY(Item(window, "ViewSubstructures1")->isEnabled());
    QVERIFY(Item(window, "AutoSMatrix1")->isEnabled());
    QVERIFY(!Item(window, "SMatrix1")->isEnabled());
    QVERIFY(!Item(window, "ViewMolecularStructures1")->isEnabled());

    Item(window, "LoadMolecularStructures1")->trigger();
    QCOMPARE(window.MolecularSet()->Count(), 10);
    QCOMPARE(dialogs.Messages.back().Text,
             QStringLiteral("Import complete.\rNumber of imported items:   10. Number of errors:   0"));
    for (const char* name : {"ViewSubstructures1", "ViewMolecularStructures1", "SMatrix1", "AutoSMatrix1"})
      QVERIFY2(Item(window, name)->isEnabled(), name);

    // The open-file dialog offers every supported file first, then each kind of structure file.
    QCOMPARE(dialogs.OpenCalls.size(), size_t{2});
    // The order matters, because the combined filter at index 0 is expected ahead of the four
    // single kinds. Only the start of each text is compared; the patterns inside the parentheses
    // are left open.
    const QStringList filters = dialogs.OpenCalls[0].Filters;
    QCOMPARE(filters.size(), 5);
    QVERIFY(filters[0].startsWith(QStringLiteral("All supported files (")));
    QVERIFY(filters[1].startsWith(QStringLiteral("MDL Molfile (*.SDF, *.MOL) (")));
    QVERIFY(filters[2].startsWith(QStringLiteral("Compressed MDL Molfile (*.SDF.GZ, *.MOL.GZ) (")));
    QVERIFY(filters[3].startsWith(QStringLiteral("Lexiformfile (*.LXF) (")));
    QVERIFY(filters[4].startsWith(QStringLiteral("Database (*.SLB) (")));
  }

  // The counterpart of the substructure set alone: molecular structures by themselves allow
  // neither of the two calculations.
  void aMolecularSetAloneEnablesOnlyItsView() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    dialogs.OpenAnswers = {ExampleFile("molecules.sdf")};
    Item(window, "LoadMolecularStructures1")->trigger();
    QVERIFY(Item(window, "ViewMolecularStructures1")->isEnabled());
    QVERIFY(!Item(window, "ViewSubstructures1")->isEnabled());
    QVERIFY(!Item(window, "SMatrix1")->isEnabled());
    QVERIFY(!Item(window, "AutoSMatrix1")->isEnabled());
  }

  void aCancelledOpenDialogKeepsTheLoadedSet() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    // The nullopt is the second dialog being cancelled, after the first has loaded a set worth
    // keeping.
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), std::nullopt};
    Item(window, "LoadSubstructures1")->trigger();
    TDataset* old = window.SubstructureSet();
    // Equal pointers alone would not prove that the set survived, since a new set could be given
    // the address of a freed one. The spy shows that no discard was signalled.
    QSignalSpy discarded(&window, &MainWindow::setDiscarded);

    Item(window, "LoadSubstructures1")->trigger();
    QCOMPARE(discarded.size(), 0);
    QCOMPARE(window.SubstructureSet(), old);
    QVERIFY(Item(window, "ViewSubstructures1")->isEnabled());
    QVERIFY(Item(window, "AutoSMatrix1")->isEnabled());
  }

  // Nothing was read, so the single "Error" message comes without the import summary that a
  // failure partway through a file shows before it.
  void aFileThatCannotBeOpenedEndsTheImportWithAMessageAndNoSet() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    const QString missing = QStringLiteral("/nonexistent-folder/missing.sdf");
    dialogs.OpenAnswers = {missing};
    Item(window, "LoadSubstructures1")->trigger();
    QVERIFY(window.SubstructureSet() == nullptr);
    QCOMPARE(dialogs.Captions(), QStringList{QStringLiteral("Error")});
    QVERIFY2(dialogs.Messages[0].Text.contains(missing), qPrintable(dialogs.Messages[0].Text));
    QVERIFY(!Item(window, "ViewSubstructures1")->isEnabled());
  }

  void aReaderErrorReachesAMessageBoxAndTheWindowGoesOn() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    const QString file = TestDataFile("app/too_many_atoms_after_two.sdf");
    dialogs.OpenAnswers = {file, ExampleFile("fragments.sdf")};
    Item(window, "LoadSubstructures1")->trigger();

    // The summary with the counts reached, then the error with the file and the line.
    QCOMPARE(dialogs.Captions(), (QStringList{"Kelsor", "Error"}));
    QCOMPARE(dialogs.Messages[0].Text,
             QStringLiteral("Import complete.\rNumber of imported items:    2. Number of errors:   0"));
    // The reader's text comes first, then the file and line on a line of their own, so the
    // expected string is put together around the path.
    QCOMPARE(dialogs.Messages[1].Text, QStringLiteral("Illegal number of atoms (allowed 1 - 10).\n") + file +
                                           QStringLiteral(", line 26"));
    // The records stored before the error stay, and the menu follows them.
    QCOMPARE(window.SubstructureSet()->Count(), 2);
    QVERIFY(Item(window, "AutoSMatrix1")->isEnabled());
    // The menu bar is disabled while an import runs, so an import that ends in an error has to
    // enable it again too.
    QVERIFY(window.menuBar()->isEnabled());

    // Takes the second queued answer. The count afterwards is 6 and not 8, because a load replaces
    // the set instead of adding to the two records kept.
    Item(window, "LoadSubstructures1")->trigger();
    QCOMPARE(window.SubstructureSet()->Count(), 6);
  }

  // trigger() returns only when the import is over, so the checks during the run are made by a
  // step on the event loop, set up beforehand. The step returns bool and QVERIFY returns nothing
  // on failure, so the step only copies what it sees into locals, which are checked afterwards.
  void cancelDuringAnImportKeepsTheRecordsReadSoFar() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.show();
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf")};
    QString caption, title;
    // menuUsable starts with the value that fails the later check, so the test cannot pass on it
    // unless the step ran.
    bool menuUsable = true, closedDuringRun = false;
    EveryPass cancelAfterTwo([&] {
      // The step may run before the progress dialog exists or is visible; false means try again on
      // the next pass.
      auto* progress = window.findChild<ProgressDialog*>();
      if (progress == nullptr || !progress->isVisible()) return false;
      // Waits for exactly two records. If the events were not processed while the label showed 2,
      // the step would never match and Done() would stay false.
      if (progress->findChild<QLabel*>("lblGeneral")->text() != QStringLiteral("Number of imported items:    2"))
        return false;
      caption = progress->windowTitle();
      title = progress->findChild<QLabel*>("lblTitle")->text();
      menuUsable = window.menuBar()->isEnabled();
      // Tried before the click on Cancel, while the import is still running. close() answers
      // whether the window closed, and here it must refuse.
      closedDuringRun = window.close();
      progress->findChild<QPushButton*>("cmdCancel")->click();
      return true;
    });

    Item(window, "LoadSubstructures1")->trigger();
    QVERIFY(cancelAfterTwo.Done());
    QCOMPARE(caption, QStringLiteral("Importing Structures"));
    QCOMPARE(title, QStringLiteral("ID-Number:"));
    // No command could discard the set being read, and the window did not close under the run.
    QVERIFY(!menuUsable);
    QVERIFY(!closedDuringRun);
    QCOMPARE(dialogs.Messages.back().Text,
             QStringLiteral("Import canceled.\rNumber of imported items:    2. Number of errors:   0"));
    // Two of the file's six records were stored when Cancel was clicked, and they remain as a
    // usable set.
    QCOMPARE(window.SubstructureSet()->Count(), 2);
    QVERIFY(window.findChild<ProgressDialog*>() == nullptr);
    QVERIFY(window.menuBar()->isEnabled());
    QVERIFY(window.isVisible());
  }

  // The recording window opens nothing, so the test sees just the set and caption that each item
  // passes on, in the order the items were triggered.
  void theViewItemsOpenTheirSetsThroughTheHook() {
    FakeDialogs dialogs;
    RecordingMainWindow window(dialogs);
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")};
    Item(window, "LoadSubstructures1")->trigger();
    Item(window, "LoadMolecularStructures1")->trigger();
    Item(window, "ViewSubstructures1")->trigger();
    Item(window, "ViewMolecularStructures1")->trigger();
    QCOMPARE(window.Opened.size(), size_t{2});
    QCOMPARE(window.Opened[0].first, window.SubstructureSet());
    QCOMPARE(window.Opened[0].second, QStringLiteral("SubStructure Set"));
    QCOMPARE(window.Opened[1].first, window.MolecularSet());
    QCOMPARE(window.Opened[1].second, QStringLiteral("Molecular Structure Set"));
  }

  void setWindowsShowTheirSetsAndCloseWhenTheSetIsReplaced() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    // The third answer is for the reload at the end, which replaces the molecular set with a new
    // one from the same file.
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf"), ExampleFile("molecules.sdf")};
    Item(window, "LoadSubstructures1")->trigger();
    Item(window, "LoadMolecularStructures1")->trigger();
    Item(window, "ViewSubstructures1")->trigger();
    Item(window, "ViewMolecularStructures1")->trigger();
    Item(window, "ViewMolecularStructures1")->trigger();  // a new window each time

    // A lambda and not a stored list, because the windows have to be looked up afresh after some
    // of them close.
    auto windows = [&] { return window.findChildren<StructureSetWindow*>(); };
    // One substructure window and two molecular ones.
    QCOMPARE(windows().size(), 3);
    for (StructureSetWindow* shown : windows()) {
      const bool molecular = shown->windowTitle() == QStringLiteral("Molecular Structure Set");
      QCOMPARE(shown->DataSet(), molecular ? window.MolecularSet() : window.SubstructureSet());
      // Implicit hydrogens are shown for molecular structures and not for substructures, so the
      // caption alone decides both expected values.
      QCOMPARE(shown->Grid().ShowImplicitHydrogens(), molecular);
    }

    // A new molecular set: its windows close before the old set is freed; the other stays.
    Item(window, "LoadMolecularStructures1")->trigger();
    // findChildren also returns closed windows until they are destroyed, so this waits for the two
    // molecular windows to be deleted, not just hidden: 3 - 2 = 1.
    QTRY_COMPARE(windows().size(), 1);
    QCOMPARE(windows()[0]->DataSet(), window.SubstructureSet());
  }

  void ctrlShiftEShowsTheEquationDialogCreatedHiddenAtStart() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    auto* equation = window.findChild<EquationDialog*>();
    QVERIFY(equation != nullptr);
    QVERIFY(!equation->isVisible());
    window.show();
    window.activateWindow();
    // Qt matches a window's shortcuts only while that window is active, so the key press has to
    // wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(equation->isVisible());
  }

  void theAboutBoxShowsItsTextsAndClosesWithOk() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QString caption;
    QStringList texts;
    // The handler is deferred, so it runs in the about box's own event loop. It has to click the
    // button, since trigger() below does not return while the box is open. The labels are read
    // before the click, while the box is still up.
    WhenShown about(QStringLiteral("AboutBox"), [&](QWidget* box) {
      caption = box->windowTitle();
      for (QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
      box->findChild<QPushButton*>("cmdOk")->click();
    });
    Item(window, "AboutKelsor1")->trigger();
    QCOMPARE(about.Count(), 1);
    QCOMPARE(caption, QStringLiteral("About Kelsor"));
    // contains() on a string list compares whole entries, so a label must be exactly "Kelsor "
    // with its trailing space.
    QVERIFY(texts.contains(QStringLiteral("Kelsor ")));
    // The version is the project's, as `kelsor --version` prints it.
    QVERIFY(texts.contains(QStringLiteral("Version " KELSOR_VERSION)));
    QVERIFY(texts.contains(QStringLiteral("Licence: MIT")));
    // filter() looks for the text inside each label, so the path may stand in a longer sentence,
    // but in one label only.
    QVERIFY(texts.filter(QStringLiteral("share/doc/kelsor")).size() == 1);
  }

  void exitClosesTheWindow() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.show();
    // Without this wait the last check could pass on a window that had never come up.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Item(window, "Exit1")->trigger();
    QTRY_VERIFY(!window.isVisible());
  }
};

// The name given here is the one to pass to the test executable to run only the main window's
// tests.
KELSOR_GUI_SUITE(MainWindowTest);

}  // namespace kelsor::testing

#include "main_window_test.moc"
