// What the main window shows about the loaded sets, and the ways a file gets loaded: the File
// menu's filters, recent files, a drop onto the window, `kelsor --open` and gzip-compressed files.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <zlib.h>

#include "gui/desktop_settings.h"
#include "gui/main_window.h"
#include "gui_test_support.h"
#include "structure/dataset.h"

namespace kelsor::testing {
namespace {

// The name must be the object name of a QLabel below the window, as the result is used unchecked.
QString Summary(const MainWindow& window, const char* name) {
  return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure, as does the -1 that QFile::write returns on an error.
bool WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// gzwrite returns the number of uncompressed bytes taken, so it is compared with the input size.
// Compressed data may still be buffered then, and gzclose writes it out, so its result counts too.
// gzclose stands first in the last condition so that the file is closed even when the write
// failed.
bool WriteGzip(const QString& name, const QByteArray& bytes) {
  gzFile file = gzopen(QFile::encodeName(name).constData(), "wb");
  if (file == nullptr) return false;
  const bool written = gzwrite(file, bytes.constData(), static_cast<unsigned>(bytes.size())) == bytes.size();
  return gzclose(file) == Z_OK && written;
}

// Plays a drag from a file manager: the enter event first, which the window has to accept, then
// the drop. Both events only point to the local mime data. That works because sendEvent delivers
// at once, but a handler that puts off the loading must copy the paths before it returns.
void Drop(MainWindow& window, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
}

}  // namespace

// Each slot builds its own FakeDialogs and windows, so none relies on what another loaded. The
// dialogs are declared before the window, which is given a reference to them and is therefore
// destroyed first.
class LoadedSetsTest final : public QObject {
  Q_OBJECT

 private slots:
  // The title names both sets as soon as one is loaded, with "(none)" for the one still missing.
  // The summaries give the folder as an absolute path, so the expected text is built from the
  // examples folder.
  void showsBothSetsAndNamesTheFilesInTheTitle() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QVERIFY(Summary(window, "SubstructureSummary").startsWith(QStringLiteral("Nothing loaded.")));
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")};
    window.findChild<QAction*>("LoadSubstructures1")->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Kelsor - fragments.sdf / (none)"));
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Kelsor - fragments.sdf / molecules.sdf"));
    const QString examples = QFileInfo(ExampleFile("fragments.sdf")).absolutePath();
    QCOMPARE(Summary(window, "SubstructureSummary"),
             QStringLiteral("File: fragments.sdf (in %1)\nKind: structure file\nEntries: 6\nWarnings: none").arg(examples));
    QCOMPARE(Summary(window, "MolecularSummary"),
             QStringLiteral("File: molecules.sdf (in %1)\nKind: structure file\nEntries: 10\nWarnings: none").arg(examples));
  }

  void namesTheRecordsAnImportLeftOut() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QTemporaryDir folder;
    // Twelve records: the eleventh and twelfth do not fit a structure file's set.
    const QByteArray molecules = ReadAll(ExampleFile("molecules.sdf"));
    const QByteArray fragments = ReadAll(ExampleFile("fragments.sdf"));
    // Cuts after the second record's "$$$$" line. The inner search finds the first delimiter and
    // +4 steps past it; the final +5 keeps the second delimiter and its one-byte line end. With
    // delimiters at 100 and 250, the second search starts at 104 and left(255) keeps bytes 0 to
    // 254.
    const QByteArray firstTwo = fragments.left(fragments.indexOf("$$$$", fragments.indexOf("$$$$") + 4) + 5);
    const QString twelve = folder.filePath(QStringLiteral("twelve.sdf"));
    QVERIFY(WriteFile(twelve, molecules + firstTwo));
    dialogs.OpenAnswers = {twelve};
    dialogs.AskAnswers = {2};  // the build offer: load the first ten
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    QCOMPARE(window.MolecularInfo().Entries, 10);
    QCOMPARE(window.MolecularInfo().Warnings,
             QStringList{QStringLiteral("records 11 to 12 left out: a structure file loads at most 10 entries")});
    QVERIFY(Summary(window, "MolecularSummary").endsWith(QStringLiteral(
        "Warnings:\nrecords 11 to 12 left out: a structure file loads at most 10 entries")));
  }

  void offersEveryKindOfFileAndTheCompressedOnesFirst() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    // The cancelled dialog still records its call, which is all this test needs, and no file is
    // read.
    dialogs.OpenAnswers = {std::nullopt};
    window.findChild<QAction*>("LoadSubstructures1")->trigger();
    const QStringList filters = dialogs.OpenCalls.at(0).Filters;
    QVERIFY(filters[0].startsWith(QStringLiteral("All supported files (")));
    // The bracket pairs make each pattern match in either letter case, so both molecules.sdf.gz
    // and MOLECULES.SDF.GZ are offered on a case-sensitive file system.
    for (const char* pattern : {"*.[Ss][Dd][Ff].[Gg][Zz]", "*.[Mm][Oo][Ll].[Gg][Zz]", "*.[Ll][Xx][Ff]", "*.[Ss][Ll][Bb]"})
      QVERIFY2(filters[0].contains(QString::fromLatin1(pattern)), pattern);
    QCOMPARE(window.findChild<QAction*>("LoadSubstructures1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(window.findChild<QAction*>("LoadMolecularStructures1")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Shift+O")));
  }

  void readsAGzipCompressedSdFile() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    QTemporaryDir folder;
    const QString compressed = folder.filePath(QStringLiteral("molecules.sdf.gz"));
    QVERIFY(WriteGzip(compressed, ReadAll(ExampleFile("molecules.sdf"))));
    // Two answers for two loads in the same window: the compressed file first, the plain one for
    // the comparison further down.
    dialogs.OpenAnswers = {compressed, ExampleFile("molecules.sdf")};
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    QVERIFY(window.MolecularSet() != nullptr);
    QCOMPARE(window.MolecularSet()->Count(), 10);
    QCOMPARE(dialogs.Messages.back().Text,
             QStringLiteral("Import complete.\rNumber of imported items:   10. Number of errors:   0"));
    // The same structures as from the plain file.
    std::vector<TStructure> fromCompressed;
    // Fetch puts record i into the set's Structure member and answers false past the last record,
    // which ends the loop. The structures are copied out because the next load replaces the set
    // they come from.
    for (int i = 0; window.MolecularSet()->Fetch(i, PartStructure); ++i) fromCompressed.push_back(window.MolecularSet()->Structure);
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();
    for (int i = 0; window.MolecularSet()->Fetch(i, PartStructure); ++i)
      QVERIFY(std::memcmp(&fromCompressed[static_cast<std::size_t>(i)].Atoms, &window.MolecularSet()->Structure.Atoms,
                          sizeof(TStructure::Atoms)) == 0);
  }

  // Both windows share one FakeDialogs on purpose, as constructing another would clear the
  // remembered settings.
  void recentFilesLoadIntoTheSetTheyWereLoadedInto() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    dialogs.OpenAnswers = {ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")};
    window.findChild<QAction*>("LoadSubstructures1")->trigger();
    window.findChild<QAction*>("LoadMolecularStructures1")->trigger();

    // A second window, as after a restart, lists both, the newest first.
    MainWindow later(dialogs);
    auto* recent = later.findChild<QMenu*>("RecentFiles");
    // Emitting aboutToShow by hand gives the menu the signal it would get on being opened, without
    // a popup that would need closing.
    emit recent->aboutToShow();
    QStringList texts;
    for (QAction* action : recent->actions()) texts << action->text();
    QCOMPARE(texts, QStringList({"Molecular structures: molecules.sdf", "Substructures: fragments.sdf"}));
    // Entry 1 is the older file, fragments.sdf. Its label names the substructure set, so that set
    // alone must be filled.
    recent->actions().at(1)->trigger();
    QVERIFY(later.SubstructureSet() != nullptr);
    QCOMPARE(later.SubstructureSet()->Count(), 6);
    QVERIFY(later.MolecularSet() == nullptr);
  }

  void aDroppedFileLoadsIntoTheSetThePersonNames() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.show();
    dialogs.AskAnswers = {1};  // "Molecular structures"
    Drop(window, {ExampleFile("molecules.sdf")});
    // QTRY_VERIFY keeps the event loop running while it waits, so the load may also start after
    // the drop event has returned.
    QTRY_VERIFY(window.MolecularSet() != nullptr);
    QCOMPARE(dialogs.Questions.at(0).Text, QStringLiteral("Load molecules.sdf as"));
    QCOMPARE(dialogs.Questions.at(0).Answers, QStringList({"Substructures", "Molecular structures"}));
    QCOMPARE(window.MolecularSet()->Count(), 10);
    QVERIFY(window.SubstructureSet() == nullptr);
  }

  // With two files the order decides: the first becomes the substructure set, the second the
  // molecular set, and no question is asked.
  void twoFilesAsOpenNamesThemLoadSubstructuresFirst() {
    FakeDialogs dialogs;
    MainWindow window(dialogs);
    window.OpenFiles({ExampleFile("fragments.sdf"), ExampleFile("molecules.sdf")});
    QVERIFY(dialogs.Questions.empty());
    QCOMPARE(window.SubstructureSet()->Count(), 6);
    QCOMPARE(window.MolecularSet()->Count(), 10);
    // One file and no answer: nothing is loaded.
    MainWindow other(dialogs);
    other.OpenFiles({ExampleFile("fragments.sdf")});
    // The queue of answers was never filled, so Ask recorded the question and returned nullopt.
    // The count is 1 because the call with two files asked nothing.
    QCOMPARE(dialogs.Questions.size(), size_t{1});
    QVERIFY(other.SubstructureSet() == nullptr && other.MolecularSet() == nullptr);
  }
};

KELSOR_GUI_SUITE(LoadedSetsTest);

}  // namespace kelsor::testing

#include "loaded_sets_test.moc"
