// The real dialogs' set-up: file name patterns that match any case, and message lines.
#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include "gui/user_dialogs.h"
#include "gui_test_support.h"

namespace kelsor::testing {
namespace {

/// The names the dialog's file list shows for its current folder and filter.
QStringList ShownNames(const QFileDialog& dialog) {
  // The view is found by the object name Qt's own dialog gives it. Without it the text returned
  // matches no expected list, so the test fails with a readable reason.
  auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  QStringList names;
  if (list == nullptr) return {"(no list)"};
  const QAbstractItemModel* model = list->model();
  // rootIndex() is the folder on show, so its rows are the files left after the filter.
  for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
    names << model->index(row, 0, list->rootIndex()).data().toString();
  // Sorting compares by character code, so capitals come first: DATA.Sdf before molecules.sdf.
  names.sort();
  return names;
}

}  // namespace

class UserDialogsTest final : public QObject {
  Q_OBJECT

 private slots:
  void patternsMatchAnyCase() {
    // Each letter becomes a pair of both cases, whichever case was given; star and dot stay as
    // they are.
    QCOMPARE(AnyCasePattern(QStringLiteral("*.SDF")), QStringLiteral("*.[Ss][Dd][Ff]"));
    QCOMPARE(AnyCasePattern(QStringLiteral("*.lxf")), QStringLiteral("*.[Ll][Xx][Ff]"));
    QCOMPARE(NameFilter(QStringLiteral("Database (*.SLB)"), {QStringLiteral("*.SLB")}),
             QStringLiteral("Database (*.SLB) (*.[Ss][Ll][Bb])"));
  }

  void carriageReturnsStartNewLines() {
    // A lone carriage return and a CR LF pair each make one line break, not two.
    QCOMPARE(MessageLines(QStringLiteral("Import complete.\rNumber\r\nend")),
             QStringLiteral("Import complete.\nNumber\nend"));
  }

  void theOpenDialogListsFilesOfEveryCaseUnderItsFilter() {
    QTemporaryDir folder;
    for (const char* name : {"molecules.sdf", "DATA.Sdf", "single.MOL", "library.lxf", "notes.txt"}) {
      QFile file(folder.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList filters{
        NameFilter(QStringLiteral("MDL Molfile (*.SDF, *.MOL)"), {QStringLiteral("*.SDF"), QStringLiteral("*.MOL")}),
        NameFilter(QStringLiteral("Lexiformfile (*.LXF)"), {QStringLiteral("*.lxf")}),
    };
    QFileDialog dialog;
    PrepareOpenDialog(dialog, filters);
    dialog.setDirectory(folder.path());
    dialog.show();
    // Qt's file model reads the folder in the background, so the list is polled until it matches.
    QTRY_COMPARE(ShownNames(dialog), (QStringList{"DATA.Sdf", "molecules.sdf", "single.MOL"}));
    dialog.selectNameFilter(filters[1]);
    QTRY_COMPARE(ShownNames(dialog), QStringList{"library.lxf"});
  }
};

KELSOR_GUI_SUITE(UserDialogsTest);

}  // namespace kelsor::testing

#include "user_dialogs_test.moc"
