// The element data dialog, and the two element commands of the main window.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <clocale>
#include <string>

#include "chem/element_table.h"
#include "gui/element_data_dialog.h"
#include "gui/main_window.h"
#include "gui_test_support.h"

namespace kelsor::testing {

// Exercises the element data dialog alone and through the main window's two element commands. The
// element table and the default locale are shared by the whole process: reading an element file
// replaces the table that a dialog opened later lists. The tests change both freely and rely on
// cleanup() to put them back. Dialog tests select an entry in lbElements and read the fields and
// the isotope list that follow the selection.
class ElementDataDialogTest final : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after every test function and every data row, also after a failed one, so
  // five.elm or a German locale cannot leak into the next test.
  void cleanup() {
    LoadElementTable();
    QLocale::setDefault(QLocale::c());
  }

  void showsAnElementOfTheBuiltInTable_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("atomicNumber");
    QTest::addColumn<QStringList>("isotopes");
    // Numbers are padded on the left to three characters, so hydrogen's atomic number reads "  1",
    // and its isotopes begin with "  1" and "  2".
    QTest::newRow("hydrogen") << "H" << "  1" << QStringList{"  1 99.985 %", "  2 0.01492 %"};
    QTest::newRow("chlorine") << "Cl" << " 17" << QStringList{" 35 75.529 %", " 37 24.471 %"};
    QTest::newRow("uranium") << "U" << " 92" << QStringList{"234 0.0056 %", "235 0.7205 %", "238 99.2739 %"};
  }

  void showsAnElementOfTheBuiltInTable() {
    QFETCH(QString, symbol);
    QFETCH(QString, atomicNumber);
    QFETCH(QStringList, isotopes);
    ElementDataDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Element Data"));
    auto* elements = dialog.findChild<QListWidget*>("lbElements");
    QCOMPARE(elements->count(), 83);
    // An exact match is needed because a search for "H" or "U" by substring or prefix could also
    // find symbols such as "He".
    const QList<QListWidgetItem*> found = elements->findItems(symbol, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // Changing the current item is what makes the dialog fill its fields, as a click in the list
    // would.
    elements->setCurrentItem(found[0]);
    QCOMPARE(dialog.findChild<QLineEdit*>("edtSymbol")->text(), symbol);
    QCOMPARE(dialog.findChild<QLineEdit*>("AtomicNumber")->text(), atomicNumber);
    QCOMPARE(ItemTexts(dialog.findChild<QListWidget*>("lbIsotops")), isotopes);
  }

  void tinUsesAllTenIsotopeLines() {
    ElementDataDialog dialog;
    auto* elements = dialog.findChild<QListWidget*>("lbElements");
    elements->setCurrentItem(elements->findItems(QStringLiteral("Sn"), Qt::MatchExactly).value(0));
    QCOMPARE(dialog.findChild<QListWidget*>("lbIsotops")->count(), 10);
  }

  void abundancesUseTheLocalesDecimalSeparator() {
    // The default locale is set before the dialog is built and the row chosen, so the texts are
    // made with the comma: 99.985 becomes 99,985.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ElementDataDialog dialog;
    dialog.findChild<QListWidget*>("lbElements")->setCurrentRow(0);
    QCOMPARE(ItemTexts(dialog.findChild<QListWidget*>("lbIsotops")), (QStringList{"  1 99,985 %", "  2 0,01492 %"}));
  }

  // The rows fix the limits of the number format: at most nine significant digits, no trailing
  // zeros, fixed notation from 0.00001 up to nine digits before the point, and otherwise an
  // exponent with sign and four digits.
  void abundanceText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number") << 100.0 << "100";
    QTest::newRow("nine significant digits") << 12.3456789012 << "12.3456789";
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("below it, scientific") << 0.0000015 << "1.5E-0006";
    QTest::newRow("nine digits before the point") << 123456789.0 << "123456789";
    QTest::newRow("ten digits, scientific") << 1234567890.0 << "1.23456789E+0009";
    // The notation is chosen after rounding: to nine digits 999999999.7 becomes 1000000000, which
    // has ten digits before the point and so turns into 1E+0009.
    QTest::newRow("rounding up to ten digits") << 999999999.7 << "1E+0009";
  }

  void abundanceText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(AbundanceText(value, QLatin1Char('.')), text);
  }

  void theMenuReadsAnElementFileAndTheDialogShowsIt() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    dialogs.OpenAnswers = {TestDataFile("element/five.elm")};
    window.findChild<QAction*>("ReadElementfile1")->trigger();
    QCOMPARE(dialogs.Messages.size(), size_t{1});
    QCOMPARE(dialogs.Messages[0].Text, QStringLiteral("Elementfile read."));
    QCOMPARE(dialogs.Messages[0].Caption, QStringLiteral("Information"));
    // The element file dialog has no filter.
    QVERIFY(dialogs.OpenCalls[0].Filters.isEmpty());

    QStringList listed;
    // Set up before the command is triggered; clicking OK closes the dialog so that trigger() can
    // return. The texts are copied out first, while the dialog is open.
    WhenShown shown(QStringLiteral("ElementDataDialog"), [&](QWidget* dialog) {
      listed = ItemTexts(dialog->findChild<QListWidget*>("lbElements"));
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    window.findChild<QAction*>("ViewElementfile1")->trigger();
    QCOMPARE(shown.Count(), 1);
    QCOMPARE(listed.size(), 5);
    QCOMPARE(listed.value(0), QStringLiteral("H"));
  }

  void numbersInAnElementFileAreReadWithAPointUnderACommaLocale() {
    // The application object takes the process locale from the environment; reading must not.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null and changes nothing when the locale is not installed, so skipping
    // here leaves nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) QSKIP("the de_DE.UTF-8 locale is not installed");
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    dialogs.OpenAnswers = {TestDataFile("element/five.elm")};
    window.findChild<QAction*>("ReadElementfile1")->trigger();
    // Restored ahead of the checks, because a failing QCOMPARE returns from the function at once.
    // The old name was copied into a std::string, since a later setlocale call may overwrite the
    // buffer it came from.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QCOMPARE(dialogs.Messages.size(), size_t{1});
    QCOMPARE(dialogs.Messages[0].Text, QStringLiteral("Elementfile read."));
  }

  void theMenuReportsAnInvalidElementFile() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    // The second answer, std::nullopt, stands for a cancelled file dialog and is used by the
    // second trigger below.
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), std::nullopt};
    window.findChild<QAction*>("ReadElementfile1")->trigger();
    QCOMPARE(dialogs.Messages.size(), size_t{1});
    QCOMPARE(dialogs.Messages[0].Text, QStringLiteral("Invalid Elementfile."));
    QCOMPARE(dialogs.Messages[0].Caption, QStringLiteral("Error"));
    // A cancelled dialog does nothing.
    window.findChild<QAction*>("ReadElementfile1")->trigger();
    // Still the one message from the first attempt: cancelling reports neither success nor an
    // error.
    QCOMPARE(dialogs.Messages.size(), size_t{1});
  }
};

KELSOR_GUI_SUITE(ElementDataDialogTest);

}  // namespace kelsor::testing

#include "element_data_dialog_test.moc"
