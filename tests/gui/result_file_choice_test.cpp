// The result file dialog as a person meets it: Ok waits for a name, the cursor starts in the name,
// a typed name of an existing file is replaced only after a question, and the choice of one run
// is offered again by the next one, also after a restart.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/desktop_settings.h"
#include "gui/result_file_dialog.h"
#include "gui_test_support.h"

namespace kelsor::testing {

class ResultFileChoiceTest final : public QObject {
  Q_OBJECT

 private slots:
  void okIsDisabledUntilAFileIsNamedAndTheHintSaysWhy() {
    FakeDialogs dialogs;
    ResultFileDialog dialog(TResultFileChoice{}, dialogs);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* ok = dialog.findChild<QPushButton*>("cmdOk");
    auto* hint = dialog.findChild<QLabel*>("FileNameHint");
    auto* name = dialog.findChild<QLineEdit*>("edtFilename");
    QVERIFY(!ok->isEnabled());
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(QStringLiteral("Name the result file")));
    // The cursor starts in the file name: typing goes there.
    QCOMPARE(QApplication::focusWidget(), name);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x.txt"));
    QCOMPARE(name->text(), QStringLiteral("x.txt"));
    QVERIFY(ok->isEnabled());
    QVERIFY(!hint->isVisible());
    // Blanks alone are no name.
    name->setText(QStringLiteral("   "));
    QVERIFY(!ok->isEnabled());
  }

  void aTypedExistingNameIsReplacedOnlyAfterAQuestion() {
    FakeDialogs dialogs;
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("old.txt"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    dialogs.AskAnswers = {1, 0};  // "Cancel", then "Replace"
    ResultFileDialog dialog(TResultFileChoice{}, dialogs);
    dialog.show();
    dialog.findChild<QLineEdit*>("edtFilename")->setText(existing);
    dialog.findChild<QPushButton*>("cmdOk")->click();
    QCOMPARE(dialogs.Questions.size(), size_t{1});
    QVERIFY(dialogs.Questions[0].Text.contains(QStringLiteral("exists already")));
    QVERIFY(dialog.isVisible());
    dialog.findChild<QPushButton*>("cmdOk")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QString::fromStdString(dialog.Choice().FileName), existing);
  }

  void aNamePickedThroughSelectIsNotAskedForAgain() {
    FakeDialogs dialogs;
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("picked.txt"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs.SaveAnswers = {existing};
    ResultFileDialog dialog(TResultFileChoice{}, dialogs);
    dialog.show();
    dialog.findChild<QPushButton*>("cmdSelectFile")->click();
    dialog.findChild<QPushButton*>("cmdOk")->click();
    QVERIFY(dialogs.Questions.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void theNextRunOffersTheLastChoiceAndItsFolder() {
    FakeDialogs dialogs;
    QTemporaryDir folder;
    {
      ResultFileDialog first(LastResultFileChoice(), dialogs);
      first.show();
      first.findChild<QCheckBox*>("chkHeader")->click();
      first.findChild<QCheckBox*>("chkIdent")->click();
      first.findChild<QRadioButton*>("rbDelimComma")->click();
      first.findChild<QLineEdit*>("edtFilename")->setText(folder.filePath(QStringLiteral("first.txt")));
      first.findChild<QPushButton*>("cmdOk")->click();
      QCOMPARE(first.result(), int(QDialog::Accepted));
    }
    // The settings file holds the choice: a later start (a new dialog from the settings) shows it.
    const TResultFileChoice remembered = LastResultFileChoice();
    QCOMPARE(remembered.ResultOptions, OptHeader | OptDelimComma | OptIdentity);
    ResultFileDialog second(remembered, dialogs);
    QVERIFY(second.findChild<QCheckBox*>("chkHeader")->isChecked());
    QVERIFY(second.findChild<QCheckBox*>("chkIdent")->isChecked());
    QVERIFY(second.findChild<QRadioButton*>("rbDelimComma")->isChecked());
    QCOMPARE(second.findChild<QLineEdit*>("edtFilename")->text(), folder.filePath(QStringLiteral("first.txt")));
    // A relative name now lands beside the last result file.
    second.show();
    second.findChild<QLineEdit*>("edtFilename")->setText(QStringLiteral("second.txt"));
    second.findChild<QPushButton*>("cmdOk")->click();
    QCOMPARE(QString::fromStdString(second.Choice().FileName), folder.filePath(QStringLiteral("second.txt")));
  }
};

KELSOR_GUI_SUITE(ResultFileChoiceTest);

}  // namespace kelsor::testing

#include "result_file_choice_test.moc"
