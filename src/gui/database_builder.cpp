/*
 * Turns a structure file into a two-file database while a progress window is shown. The build goes
 * to hidden temporary names in the target folder; only when both files exist are the old ones
 * removed and the new ones renamed into place. The builder's progress callback keeps the window
 * alive and carries Cancel back to it. Each way out after the build tells the person the outcome,
 * and the failing ones first remove the temporary files.
 */
#include "gui/database_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <sstream>

#include "dbtool/database_tool.h"
#include "gui/progress_dialog.h"
#include "gui/user_dialogs.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

/// "molecules.sdf.gz" gives "molecules".
QString BaseNameOf(const QString& source) {
  // Only the last extension goes, after any ".gz": "a.b.sdf.gz" gives "a.b". A name whose only dot
  // comes first, such as ".sdf", is kept whole, so the result does not become empty.
  QString name = QFileInfo(source).fileName();
  if (name.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive)) name.chop(3);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

// Removes both files of a database; one that does not exist is passed over.
void RemoveBuild(const QString& base) {
  QFile::remove(base + QStringLiteral(".SLB"));
  QFile::remove(base + QStringLiteral(".IDN"));
}

/// At most Lines lines of Text, and a note of how many more there were.
QString FirstLines(const QString& text, int lines) {
  QStringList all = text.trimmed().split(QLatin1Char('\n'));
  if (all.size() <= lines) return all.join(QLatin1Char('\n'));
  // With 50 lines and a limit of 20, the first 19 and the last are kept and the note counts 30
  // more.
  const qsizetype more = all.size() - lines;
  // The summary line comes last: keep it.
  const QString summary = all.takeLast();
  return all.mid(0, lines - 1).join(QLatin1Char('\n')) + QStringLiteral("\n(%1 more lines)\n").arg(more) + summary;
}

}  // namespace

QString DatabaseOfferText(int records) {
  return QStringLiteral("This file holds %1 structures; a structure file loads at most %2. Build a database from it?")
      .arg(records)
      .arg(MaxSetEntries);
}

std::optional<QString> BuildDatabase(QWidget* owner, UserDialogs& dialogs, const QString& source,
                                     const QString& folder) {
  const QString base = QDir(folder).filePath(BaseNameOf(source));
  const QString target = base + QStringLiteral(".SLB");
  // Either file alone counts as an existing database, because both names are about to be replaced.
  if (QFileInfo::exists(target) || QFileInfo::exists(base + QStringLiteral(".IDN"))) {
    const std::optional<int> answer = dialogs.Ask(
        owner, QStringLiteral("A database %1 exists already. Replace it?").arg(QDir::toNativeSeparators(target)),
        QStringLiteral("Build Database"), {QStringLiteral("Replace"), QStringLiteral("Open it"), QStringLiteral("Cancel")});
    if (answer == 1) return target;
    // Any answer but Replace, a dismissed question included, leaves the existing files alone.
    if (answer != 0) return std::nullopt;
  }
  // The temporary files sit in the target's own folder, so the final renames stay within one
  // folder.
  const QString building = QDir(folder).filePath(QStringLiteral(".%1.building").arg(BaseNameOf(source)));

  // Events run during the build, so the window may be destroyed along with its owner. The QPointer
  // then turns null, which counts as cancelled.
  QPointer<ProgressDialog> progress = new ProgressDialog(QStringLiteral("Building Database"), owner);
  progress->SetTitle(QStringLiteral("Reading:"));
  progress->SetItem(QFileInfo(source).fileName());
  progress->show();
  QCoreApplication::processEvents();

  TCreateOptions options;
  options.BaseName = LocalName(building);
  options.FileNames = {LocalName(source)};
  options.Quiet = false;
  options.Progress = [&progress](double fraction, std::int32_t records) {
    if (progress) {
      progress->SetGeneral(QStringLiteral("%1 records read, %2 %").arg(records).arg(qRound(fraction * 100)));
    }
    // The build runs in this thread; without this call the window would neither repaint nor notice
    // a click on Cancel.
    QCoreApplication::processEvents();
    return progress && !progress->Cancelled();
  };
  std::ostringstream out;
  std::ostringstream err;
  const int status = CreateDatabase(options, out, err);
  // Must be read before the delete below, after which the null pointer would look like a cancelled
  // build.
  const bool cancelled = !progress || progress->Cancelled();
  delete progress.data();

  // The report names the temporary files; the person should see the final name.
  const QString report = QString::fromStdString(err.str()).replace(QString::fromStdString(options.BaseName),
                                                                     QDir::toNativeSeparators(base));
  if (cancelled) {
    RemoveBuild(building);
    dialogs.ShowMessage(owner, QStringLiteral("The database was not built: the build was cancelled."),
                        QStringLiteral("Build Database"), UserDialogs::MessageKind::Information);
    return std::nullopt;
  }
  // Status 1 with files written means a file was not read to its end: the records before that
  // point are stored, and the report says where reading stopped.
  if (!QFileInfo::exists(building + QStringLiteral(".SLB")) || !QFileInfo::exists(building + QStringLiteral(".IDN"))) {
    RemoveBuild(building);
    dialogs.ShowMessage(owner, QStringLiteral("The database could not be built.\n") + FirstLines(report, 20),
                        QStringLiteral("Error"), UserDialogs::MessageKind::Error);
    return std::nullopt;
  }
  // QFile::rename does not overwrite, so the old files have to go first.
  RemoveBuild(base);
  if (!QFile::rename(building + QStringLiteral(".SLB"), target) ||
      !QFile::rename(building + QStringLiteral(".IDN"), base + QStringLiteral(".IDN"))) {
    RemoveBuild(building);
    dialogs.ShowMessage(owner, QStringLiteral("The database could not be stored as %1.").arg(target),
                        QStringLiteral("Error"), UserDialogs::MessageKind::Error);
    return std::nullopt;
  }
  dialogs.ShowMessage(owner, FirstLines(report, 20), QStringLiteral("Build Database"),
                      status == 0 ? UserDialogs::MessageKind::Information : UserDialogs::MessageKind::Warning);
  return target;
}

}  // namespace kelsor
