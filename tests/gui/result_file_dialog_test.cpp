// The result file dialog on its own: what it shows for an option word, and what Ok gives back.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/desktop_settings.h"
#include "gui/result_file_dialog.h"
#include "gui_test_support.h"

namespace kelsor::testing {
namespace {

/// The ticked check boxes and the selected delimiter button, by object name.
QStringList Ticked(const ResultFileDialog& dialog) {
  QStringList names;
  for (const char* name : {"chkHeader", "chkRow", "chkColumn", "chkIdent"})
    if (dialog.findChild<QCheckBox*>(name)->isChecked()) names << name;
  for (const char* name : {"rbDelimComma", "rbDelimBlank", "rbNoDelim"})
    if (dialog.findChild<QRadioButton*>(name)->isChecked()) names << name;
  return names;
}

}  // namespace

class ResultFileDialogTest final : public QObject {
  Q_OBJECT

 private slots:
  void showsTheOptionWord_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("ticked");
    QTest::newRow("the menu's start") << 0x40 << QStringList{"rbNoDelim"};
    QTest::newRow("comma with the identity bit, remembered") << 0x210 << QStringList{"chkIdent", "rbDelimComma"};
    QTest::newRow("blank with all three layout boxes")
        << 0x27 << QStringList{"chkHeader", "chkRow", "chkColumn", "rbDelimBlank"};
    QTest::newRow("two delimiter bits select none") << 0x31 << QStringList{"chkHeader"};
  }

  void showsTheOptionWord() {
    QFETCH(int, options);
    QFETCH(QStringList, ticked);
    FakeDialogs dialogs;
    ResultFileDialog dialog(TResultFileChoice{options, "earlier.txt"}, dialogs);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select output filename"));
    QCOMPARE(Ticked(dialog), ticked);
    QCOMPARE(dialog.findChild<QLineEdit*>("edtFilename")->text(), QStringLiteral("earlier.txt"));
  }

  void okWithNoNameKeepsTheDialogOpen() {
    FakeDialogs dialogs;
    ResultFileDialog dialog(TResultFileChoice{}, dialogs);
    dialog.show();
    dialog.findChild<QPushButton*>("cmdOk")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
  }

  void okRebuildsTheOptionWordFromTheControls() {
    FakeDialogs dialogs;
    QTemporaryDir folder;
    RememberFolder(FolderOfResultFiles, folder.path());
    // Bits the controls do not show (all matches, stereo) are not carried over.
    ResultFileDialog dialog(TResultFileChoice{0x1147, ""}, dialogs);
    dialog.show();
    dialog.findChild<QCheckBox*>("chkRow")->click();
    dialog.findChild<QCheckBox*>("chkIdent")->click();
    dialog.findChild<QRadioButton*>("rbDelimComma")->click();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("edtFilename"), QStringLiteral("result.txt"));
    dialog.findChild<QPushButton*>("cmdOk")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Choice().ResultOptions, 0x215);
    // A relative name lies in the folder of the last result file.
    QCOMPARE(QString::fromStdString(dialog.Choice().FileName), folder.filePath(QStringLiteral("result.txt")));
  }

  void selectPutsTheChosenNameIntoTheField() {
    FakeDialogs dialogs;
    dialogs.SaveAnswers = {QStringLiteral("/tmp/chosen.txt"), std::nullopt};
    ResultFileDialog dialog(TResultFileChoice{}, dialogs);
    auto* select = dialog.findChild<QPushButton*>("cmdSelectFile");
    QCOMPARE(select->text(), QStringLiteral("Select..."));
    select->click();
    QCOMPARE(dialog.findChild<QLineEdit*>("edtFilename")->text(), QStringLiteral("/tmp/chosen.txt"));
    // A cancelled save dialog leaves the name as it was.
    select->click();
    QCOMPARE(dialog.findChild<QLineEdit*>("edtFilename")->text(), QStringLiteral("/tmp/chosen.txt"));
    QCOMPARE(dialogs.SaveCalls, 2);
  }
};

KELSOR_GUI_SUITE(ResultFileDialogTest);

}  // namespace kelsor::testing

#include "result_file_dialog_test.moc"
