// The equation dialog: Calculate fills one table of components and their coefficients, a later
// Calculate replaces every row, an unsolvable equation brings the message and leaves the
// coefficients empty, and the table is read, selected and left by keyboard like the lists it
// replaced.
#include "gui/equation_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include "chem/element_table.h"
#include "equation/equation.h"
#include "gui_test_support.h"

namespace kelsor {

namespace {

/// The texts of one column of the table, top to bottom.
QStringList ColumnTexts(const QTableView* table, int column) {
  QStringList texts;
  // Reading the model instead of the view gives all rows, whether or not they are scrolled into
  // sight.
  const QAbstractItemModel* model = table->model();
  for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
  return texts;
}

QStringList Components(const QTableView* table) { return ColumnTexts(table, EquationTermModel::ComponentColumn); }
QStringList Coefficients(const QTableView* table) { return ColumnTexts(table, EquationTermModel::CoefficientColumn); }

}  // namespace

class EquationDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test. A test that changes the default locale has to set it back
  // itself, as cleanup() only deletes the dialog.
  void initTestCase() {
    LoadElementTable();
    QLocale::setDefault(QLocale::c());
  }

  // Every test gets a new dialog with the default equation and an empty table, so none depends on
  // what an earlier one calculated.
  void init() {
    dialog = new EquationDialog;
    messages.clear();
    // Messages are collected in a list instead of being shown, so no message box can wait for a
    // click and tests can compare the texts.
    dialog->SetMessagePresenter([this](QWidget*, const QString& text) { messages << text; });
    edit = dialog->findChild<QLineEdit*>(QStringLiteral("equationEdit"));
    calc = dialog->findChild<QPushButton*>(QStringLiteral("calculateButton"));
    table = dialog->findChild<QTableView*>(QStringLiteral("termTable"));
    // findChild gives null for a name that is not there; failing in init() keeps Qt Test from
    // running the test function with null pointers.
    QVERIFY(edit && calc && table);
  }
  // The edit, button and table are children of the dialog and go with it; the three pointers must
  // not be used until init() has set them again.
  void cleanup() { delete dialog; }

  void CalculateBalancesTheDefaultEquation() {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Balance Chemical Equation"));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("KMnO4 + H2SO4 + C2O4H2 = K2SO4 + MnSO4 + CO2 + H2O"));
    QCOMPARE(calc->text(), QStringLiteral("Calculate"));
    QCOMPARE(table->model()->rowCount(), 0);
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Components"));
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Coefficients"));
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(Components(table), QStringList({"K1 Mn1 O4", "H2 S1 O4", "C2 O4 H2", "K2 S1 O4", "Mn1 S1 O4", "C1 O2",
                                             "H2 O1"}));
    // The coefficients follow the order of the components. Oxygen shows the balance: 2*4 + 3*4 +
    // 5*4 = 40 on the left, and 4 + 2*4 + 10*2 + 8 = 40 on the right.
    QCOMPARE(Coefficients(table), QStringList({"2", "3", "5", "1", "2", "10", "8"}));
    QVERIFY(messages.isEmpty());
  }

  void UnsolvableEquationShowsTheMessageAndNoCoefficients() {
    // The first calculation fills seven coefficients, so that any left over would show after the
    // second.
    QTest::mouseClick(calc, Qt::LeftButton);
    // Two elements cannot fix four coefficients: 2 C + O2 = 2 CO and C + O2 = CO2 both balance,
    // and so does any sum of them, so there is no single answer.
    edit->setText(QStringLiteral("C + O2 = CO + CO2"));
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(messages, QStringList({QStringLiteral("Gleichung nicht l\u00f6sbar !")}));
    // The components are listed even so; only their coefficients stay empty.
    QCOMPARE(Components(table), QStringList({"C1", "O2", "C1 O1", "C1 O2"}));
    QCOMPARE(Coefficients(table), QStringList({"", "", "", ""}));  // none left from the default equation
  }

  void EachCalculateReplacesEveryRowAndAnEmptyEquationChangesNothing() {
    QTest::mouseClick(calc, Qt::LeftButton);
    edit->setText(QStringLiteral("H2 + O2 = H2O"));
    QTest::mouseClick(calc, Qt::LeftButton);
    // Three rows take the place of seven, so rows must also be removed, not just overwritten.
    QCOMPARE(Components(table), QStringList({"H2", "O2", "H2 O1"}));
    QCOMPARE(Coefficients(table), QStringList({"2", "1", "2"}));
    // An empty equation is no error: the last result stays and no message comes.
    edit->clear();
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(Components(table), QStringList({"H2", "O2", "H2 O1"}));
    QCOMPARE(Coefficients(table), QStringList({"2", "1", "2"}));
    QVERIFY(messages.isEmpty());
  }

  void CoefficientsAreTheSmallestWholeNumbers() {
    // Run under a German locale to show that the coefficients remain plain whole numbers; it is
    // set back before the comparison, which returns at once if it fails.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    edit->setText(QStringLiteral("Fe + O2 = Fe2O3"));
    QTest::mouseClick(calc, Qt::LeftButton);
    QLocale::setDefault(QLocale::c());
    // Balancing one Fe2O3 would need 2 Fe and 1.5 O2; doubling gives the smallest whole numbers,
    // 4, 3 and 2.
    QCOMPARE(Coefficients(table), QStringList({"4", "3", "2"}));
  }

  // Enter in the edit calculates; Tab goes edit, button, table and out again; arrow keys select a
  // whole row (a component with its coefficient); typing edits nothing.
  void TheTableIsReadAndLeftByKeyboard() {
    dialog->show();
    dialog->activateWindow();
    // Keyboard focus only works in an active window, so the test waits for that before it sets the
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(table->model()->rowCount(), 7);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), calc);
    QTest::keyClick(calc, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table);

    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down);
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    // Two selected cells with the same row number are one whole row, as the table has two columns.
    // Which row it is does not matter here.
    QCOMPARE(selected.size(), 2);
    const int row = selected.at(0).row();
    QCOMPARE(selected.at(1).row(), row);

    // F2, a digit and Enter would open, fill and commit an editor in an editable table; the
    // unchanged coefficients show that this one takes no input.
    QTest::keyClick(table, Qt::Key_F2);
    QTest::keyClicks(table, QStringLiteral("9"));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(Coefficients(table), QStringList({"2", "3", "5", "1", "2", "10", "8"}));

    table->setFocus();
    // By default a QTableView uses Tab to move from cell to cell, which would hold the focus
    // inside the table; here Tab has to leave it.
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != table);
  }

 private:
  EquationDialog* dialog = nullptr;
  QLineEdit* edit = nullptr;
  QPushButton* calc = nullptr;
  QTableView* table = nullptr;
  QStringList messages;
};

}  // namespace kelsor

namespace kelsor {
KELSOR_GUI_SUITE(EquationDialogTest);
}  // namespace kelsor
#include "equation_dialog_test.moc"
