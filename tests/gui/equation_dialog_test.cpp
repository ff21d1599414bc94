// The equation dialog: Calculate fills the component and coefficient lists, an unsolvable
// equation brings the message, and the main window's shortcut shows the hidden dialog.
#include "gui/equation_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "chem/element_table.h"
#include "equation/equation.h"
#include "gui_test_support.h"

namespace kelsor {

using testing::ItemTexts;

class EquationDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadElementTable();
    QLocale::setDefault(QLocale::c());
  }

  void init() {
    dialog = new EquationDialog;
    messages.clear();
    dialog->SetMessagePresenter([this](QWidget*, const QString& text) { messages << text; });
    edit = dialog->findChild<QLineEdit*>(QStringLiteral("edtEquation"));
    calc = dialog->findChild<QPushButton*>(QStringLiteral("cmdCalc"));
    components = dialog->findChild<QListWidget*>(QStringLiteral("lbComp"));
    coefficients = dialog->findChild<QListWidget*>(QStringLiteral("lbCoeff"));
    QVERIFY(edit && calc && components && coefficients);
  }
  void cleanup() { delete dialog; }

  void CalculateBalancesTheDefaultEquation() {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Balance Chemical Equation"));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("KMnO4 + H2SO4 + C2O4H2 = K2SO4 + MnSO4 + CO2 + H2O"));
    QCOMPARE(calc->text(), QStringLiteral("Calculate"));
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(ItemTexts(components), QStringList({"K1 Mn1 O4", "H2 S1 O4", "C2 O4 H2", "K2 S1 O4",
                                             "Mn1 S1 O4", "C1 O2", "H2 O1"}));
    QCOMPARE(ItemTexts(coefficients), QStringList({"2", "3", "5", "1", "2", "10", "8"}));
    QVERIFY(messages.isEmpty());
  }

  void UnsolvableEquationShowsTheMessageAndNoCoefficients() {
    QTest::mouseClick(calc, Qt::LeftButton);
    edit->setText(QStringLiteral("C + O2 = CO + CO2"));
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(messages, QStringList({QStringLiteral("Gleichung nicht l\u00f6sbar !")}));
    QCOMPARE(ItemTexts(components), QStringList({"C1", "O2", "C1 O1", "C1 O2"}));
    QCOMPARE(coefficients->count(), 0);
  }

  void EmptyEquationChangesNothing() {
    edit->setText(QStringLiteral("H2 + O2 = H2O"));
    QTest::mouseClick(calc, Qt::LeftButton);
    edit->clear();
    QTest::mouseClick(calc, Qt::LeftButton);
    QCOMPARE(ItemTexts(coefficients), QStringList({"2", "1", "2"}));
    QVERIFY(messages.isEmpty());
  }

  void CoefficientsAreTheSmallestWholeNumbers() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    edit->setText(QStringLiteral("Fe + O2 = Fe2O3"));
    QTest::mouseClick(calc, Qt::LeftButton);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(ItemTexts(coefficients), QStringList({"4", "3", "2"}));
  }

 private:
  EquationDialog* dialog = nullptr;
  QLineEdit* edit = nullptr;
  QPushButton* calc = nullptr;
  QListWidget* components = nullptr;
  QListWidget* coefficients = nullptr;
  QStringList messages;
};

}  // namespace kelsor

namespace kelsor {
KELSOR_GUI_SUITE(EquationDialogTest);
}  // namespace kelsor
#include "equation_dialog_test.moc"
