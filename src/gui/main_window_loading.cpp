// The main window's loading commands: the File menu's loads, recent files, files dropped onto the
// window or named by `kelsor --open`, and what the window shows about the loaded sets.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/file_names.h"
#include "app/import.h"
#include "app/record_count.h"
#include "chem/scanning.h"
#include "gui/database_builder.h"
#include "gui/desktop_settings.h"
#include "gui/main_window.h"
#include "gui/main_window_guards.h"
#include "gui/user_dialogs.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

// The import and record-counting calls take file names as std::string, so the name is converted to
// the encoding Qt uses for file names on this platform.
std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

QStringList StructureFileFilters() {
  return {
      NameFilter(QStringLiteral("All supported files"),
                 {QStringLiteral("*.sdf"), QStringLiteral("*.mol"), QStringLiteral("*.sdf.gz"),
                  QStringLiteral("*.mol.gz"), QStringLiteral("*.lxf"), QStringLiteral("*.slb")}),
      NameFilter(QStringLiteral("MDL Molfile (*.SDF, *.MOL)"), {QStringLiteral("*.SDF"), QStringLiteral("*.MOL")}),
      NameFilter(QStringLiteral("Compressed MDL Molfile (*.SDF.GZ, *.MOL.GZ)"),
                 {QStringLiteral("*.SDF.GZ"), QStringLiteral("*.MOL.GZ")}),
      NameFilter(QStringLiteral("Lexiformfile (*.LXF)"), {QStringLiteral("*.lxf")}),
      NameFilter(QStringLiteral("Database (*.SLB)"), {QStringLiteral("*.SLB")}),
  };
}

// Names a record the same way in each warning: number 12 with the name "benzene " gives record 12
// ("benzene"), and without a name just record 12.
QString RecordText(std::int32_t number, const std::string& name) {
  QString text = QStringLiteral("record %1").arg(number);
  if (!name.empty()) text += QStringLiteral(" (\"%1\")").arg(QString::fromStdString(name).trimmed());
  return text;
}

/// What an import passed over, one line each.
QStringList ImportWarnings(const TImportReport& report, const TDataset* set) {
  QStringList warnings;
  // Name and reason go into a single arg call. With two chained calls, a "%1" occurring in a
  // record's name would be taken for a placeholder by the second call.
  for (const TLeftOutRecord& record : report.Invalid)
    warnings << QStringLiteral("%1 left out: %2").arg(RecordText(record.Number, record.Name),
                                                      QString::fromStdString(record.Reason));
  // Record numbers above zero mark that something happened; zero means there is nothing to report.
  // The same holds for the cut-short and stop records below.
  if (report.FirstBeyondCapacity > 0) {
    // A range of one is worded in the singular: first 501 and last 501 give "record 501", first
    // 501 and last 503 give "records 501 to 503".
    const QString records = report.FirstBeyondCapacity == report.LastBeyondCapacity
                                ? QStringLiteral("record %1").arg(report.FirstBeyondCapacity)
                                : QStringLiteral("records %1 to %2").arg(report.FirstBeyondCapacity)
                                      .arg(report.LastBeyondCapacity);
    warnings << QStringLiteral("%1 left out: a structure file loads at most %2 entries").arg(records).arg(MaxSetEntries);
  }
  if (report.CutShortRecord > 0)
    warnings << QStringLiteral("record %1 read only in part: the file ends inside it").arg(report.CutShortRecord);
  if (report.StopRecord > 0) {
    // The general reason stands unless the record's atom count exceeds MaxAtoms, in which case the
    // count itself explains the stop.
    QString why = QStringLiteral("it could not be read");
    if (report.StopRecordAtoms > MaxAtoms)
      why = QStringLiteral("it has %1 atoms, a structure holds at most %2").arg(report.StopRecordAtoms).arg(MaxAtoms);
    warnings << QStringLiteral("the import stopped at %1: %2").arg(RecordText(report.StopRecord, report.StopRecordName),
                                                                   why);
  }
  if (set != nullptr && !set->OpeningWarning().empty()) warnings << QString::fromStdString(set->OpeningWarning());
  return warnings;
}

}  // namespace

void MainWindow::LoadSet(Which which) {
  const std::optional<QString> chosen = dialogs_.OpenFileName(this, QStringLiteral("Open"), StructureFileFilters());
  // Cancelling the dialog keeps the loaded set: a set is replaced only by another one.
  if (!chosen) return;
  LoadFile(which, *chosen);
}

// Runs before LoadFile discards anything, so an empty answer (a dismissed question or folder
// dialog) leaves the loaded set as it was. A file whose record count fits into a set is passed on
// without a question.
std::optional<QString> MainWindow::OfferDatabase(const QString& path) {
  const std::int32_t records = CountMolfileRecords(LocalName(path));
  if (records <= MaxSetEntries) return path;
  // The answer is the position in this list: 0 builds beside the file, 1 asks for a folder, 2
  // loads the file itself. The tests below depend on this order, so a new choice has to be matched
  // there.
  const std::optional<int> answer =
      dialogs_.Ask(this, DatabaseOfferText(records), QStringLiteral("Build Database"),
                   {QStringLiteral("Build beside the file"), QStringLiteral("Build in a folder..."),
                    QStringLiteral("Load the first %1").arg(MaxSetEntries)});
  if (!answer) return std::nullopt;
  if (*answer == 2) return path;
  QString folder = QFileInfo(path).absolutePath();
  if (*answer == 1) {
    const std::optional<QString> chosen = dialogs_.FolderName(this, QStringLiteral("Build the database in"));
    if (!chosen) return std::nullopt;
    folder = *chosen;
  }
  // Held for the build alone and released on return, before LoadFile takes its own guard. The two
  // must not overlap: the inner guard's end would enable the menu and clear busy_ while the outer
  // work still ran.
  BusyGuard busy(menuBar(), busy_);
  return BuildDatabase(this, dialogs_, path, folder);
}

// Settles which file to load, drops the old set, imports into the emptied place and shows the
// result. The guards are undone in reverse order of declaration, on return as well as on an
// exception, so their order here matters.
void MainWindow::LoadFile(Which which, const QString& offered) {
  // A structure file too large for a set can become a database first.
  const std::optional<QString> chosen = OfferDatabase(offered);
  if (!chosen) return;
  const QString& path = *chosen;
  // A reference to the member itself, so what the import stores is at once the window's set, also
  // when the import ends in an exception.
  std::unique_ptr<TDataset>& set = which == Which::Substructures ? substructureSet_ : molecularSet_;
  // From here on the old set is gone, whatever becomes of the import. Windows showing it are told
  // through setDiscarded first.
  DiscardSet(set);
  // Declared before the busy guard and therefore run after it: UpdateMenu sees busy_ already false
  // and the menu bar enabled again.
  MenuRefresh refresh([this] { UpdateMenu(); });
  const std::string fileName = LocalName(path);
  BusyGuard busy(menuBar(), busy_);
  QtRunReporter reporter(this, dialogs_);
  // Declared after the reporter, so activeRun_ is back to null before the reporter it points to is
  // destroyed.
  ActiveRun active(activeRun_, &reporter);
  // Lives outside the try block so that the handler can still show what the import had recorded
  // when the error came.
  TImportReport report;
  try {
    const bool imported = ImportAll(fileName, set, reporter, &report);
    // All three conditions are needed: this message speaks of the data and index files, so it fits
    // a database name for which no set came about, not a structure file that failed.
    if (!imported && IsDatabaseFileName(fileName) && !set)
      reporter.Fail("The database " + fileName + " cannot be opened (it needs its data file and its index file .IDN).");
    if (report.CutShortRecord > 0)
      reporter.Warn(fileName + ": the file ends inside record " + IntToText(report.CutShortRecord, 0) +
                    ", which was read only in part.");
    if (set && !set->OpeningWarning().empty()) reporter.Warn(set->OpeningWarning());
  } catch (...) {
    // A reader error ends the import; the records before it stay loaded and are shown.
    ShowLoaded(which, path, report);
    // Passed on after the display is up to date, so that the surrounding command reports the
    // error, as RunCommand does for OpenFiles and the recent files.
    throw;
  }
  ShowLoaded(which, path, report);
}

// Rebuilds the information from scratch on each load. Without a set it stays at its defaults,
// which clears the panel's entry for that side and makes the title treat it as empty.
void MainWindow::ShowLoaded(Which which, const QString& path, const TImportReport& report) {
  const TDataset* set = which == Which::Substructures ? substructureSet_.get() : molecularSet_.get();
  TLoadedSetInfo info;
  if (set != nullptr) {
    info.FileName = QFileInfo(path).absoluteFilePath();
    info.Database = IsDatabaseFileName(LocalName(path));
    info.Entries = set->Count();
    info.Warnings = ImportWarnings(report, set);
    // Reached only with a set present, so a load that produced nothing is not remembered here.
    // When a database was built first, the path is that of the database, not of the structure
    // file.
    RememberRecentFile(which == Which::Substructures ? TSetRole::Substructures : TSetRole::MolecularStructures,
                       info.FileName);
  }
  if (which == Which::Substructures) {
    substructureInfo_ = info;
    panel_->ShowSubstructures(info);
  } else {
    molecularInfo_ = info;
    panel_->ShowMolecularStructures(info);
  }
  UpdateTitle();
}

// With only a substructure file a.sdf loaded the title reads "Kelsor - a.sdf / (none)"; with
// neither set it is the bare program name.
void MainWindow::UpdateTitle() {
  if (substructureInfo_.FileName.isEmpty() && molecularInfo_.FileName.isEmpty()) {
    setWindowTitle(QStringLiteral("Kelsor"));
    return;
  }
  auto shortName = [](const TLoadedSetInfo& info) {
    return info.FileName.isEmpty() ? QStringLiteral("(none)") : QFileInfo(info.FileName).fileName();
  };
  setWindowTitle(QStringLiteral("Kelsor - %1 / %2").arg(shortName(substructureInfo_), shortName(molecularInfo_)));
}

void MainWindow::FillRecentMenu() {
  recentFiles_->clear();
  const std::vector<TRecentFile> files = RecentFiles();
  for (const TRecentFile& file : files) {
    const bool substructures = file.Role == TSetRole::Substructures;
    const QString text = (substructures ? QStringLiteral("Substructures: ") : QStringLiteral("Molecular structures: ")) +
                         QFileInfo(file.Path).fileName();
    QAction* action = recentFiles_->addAction(text);
    action->setToolTip(file.Path);
    action->setData(file.Path);
    // The entry is captured by value because the list it comes from is gone by the time the action
    // is triggered.
    connect(action, &QAction::triggered, this, [this, file, substructures] {
      RunCommand([&] {
        // Checked when the entry is chosen, since the file may have vanished after the menu was
        // filled. Returning here also keeps the loaded set, which LoadFile would discard before
        // trying to read.
        if (!QFileInfo::exists(file.Path)) {
          ForgetRecentFile(file.Role, file.Path);
          dialogs_.ShowMessage(this, QStringLiteral("The file %1 no longer exists.").arg(file.Path),
                               QStringLiteral("Error"), UserDialogs::MessageKind::Error);
          return;
        }
        LoadFile(substructures ? Which::Substructures : Which::MolecularStructures, file.Path);
      });
    });
  }
  if (files.empty()) recentFiles_->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

std::optional<MainWindow::Which> MainWindow::AskWhichSet(const QString& path) {
  const std::optional<int> answer =
      dialogs_.Ask(this, QStringLiteral("Load %1 as").arg(QFileInfo(path).fileName()), QStringLiteral("Kelsor"),
                   {QStringLiteral("Substructures"), QStringLiteral("Molecular structures")});
  if (!answer) return std::nullopt;
  return *answer == 0 ? Which::Substructures : Which::MolecularStructures;
}

void MainWindow::OpenFiles(const QStringList& paths) {
  // The busy guard disables only the menu bar, so a call that arrives by another way during a run
  // has to be turned away here.
  if (paths.isEmpty() || busy_) return;
  RunCommand([&] {
    if (paths.size() == 1) {
      if (const std::optional<Which> which = AskWhichSet(paths.front())) LoadFile(*which, paths.front());
      return;
    }
    // Both loads share one RunCommand: an error in the first skips the second, while declining the
    // first one's database offer returns normally and the second still loads.
    LoadFile(Which::Substructures, paths[0]);
    LoadFile(Which::MolecularStructures, paths[1]);
    if (paths.size() > 2)
      dialogs_.ShowMessage(this,
                           QStringLiteral("Two sets are loaded at a time; %1 further files were not loaded.")
                               .arg(paths.size() - 2),
                           QStringLiteral("Warning"), UserDialogs::MessageKind::Warning);
  });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Returning without accepting refuses the drag. A single address that is not a local file
  // refuses all of it, even when local files are dragged along.
  if (busy_ || !event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls())
    if (!url.isLocalFile()) return;
  event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  // The paths are copied out now because the event does not outlive this handler, while OpenFiles
  // runs later and checks busy_ again at that time.
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  // The drop ends before the import runs: the import keeps the event loop turning.
  QTimer::singleShot(0, this, [this, paths] { OpenFiles(paths); });
}

}  // namespace kelsor
