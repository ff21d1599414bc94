/*
 * Reads and writes a few remembered values through short-lived QSettings objects, which find their
 * store by the application and organization names set at start. The recent files are one string
 * list, newest first, in which a one-letter tag marks the set each path belongs to. Remembering
 * and forgetting rewrite the whole list.
 */
#include "gui/desktop_settings.h"

#include <QFile>
#include <QSettings>

namespace kelsor {
namespace {

constexpr const char* RecentKey = "recentFiles";
constexpr const char* ResultNameKey = "result/fileName";
constexpr const char* ResultOptionsKey = "result/options";

// These tags are part of the stored format: RecentFiles reads them back.
QString RoleTag(TSetRole role) {
  return role == TSetRole::Substructures ? QStringLiteral("S") : QStringLiteral("M");
}

}  // namespace

QString LastFolder(const char* key) { return QSettings().value(QString::fromLatin1(key)).toString(); }

void RememberFolder(const char* key, const QString& folder) {
  QSettings().setValue(QString::fromLatin1(key), folder);
}

TResultFileChoice LastResultFileChoice() {
  QSettings settings;
  TResultFileChoice choice;
  bool ok = false;
  const int options = settings.value(QString::fromLatin1(ResultOptionsKey)).toInt(&ok);
  // A missing or non-numeric value leaves the default options of TResultFileChoice in place.
  if (ok) choice.ResultOptions = options;
  choice.FileName = QFile::encodeName(settings.value(QString::fromLatin1(ResultNameKey)).toString()).toStdString();
  return choice;
}

void RememberResultFileChoice(const TResultFileChoice& choice) {
  QSettings settings;
  settings.setValue(QString::fromLatin1(ResultOptionsKey), static_cast<int>(choice.ResultOptions));
  settings.setValue(QString::fromLatin1(ResultNameKey), QFile::decodeName(QByteArray::fromStdString(choice.FileName)));
}

std::vector<TRecentFile> RecentFiles() {
  std::vector<TRecentFile> files;
  // Each entry is the role's tag, a colon and the path.
  for (const QString& entry : QSettings().value(QString::fromLatin1(RecentKey)).toStringList()) {
    // The shortest valid entry is a tag, a colon and one character of path; anything else is
    // passed over. The path may itself hold colons, as only the second character is tested.
    if (entry.size() < 3 || entry.at(1) != QLatin1Char(':')) continue;
    const TSetRole role = entry.at(0) == QLatin1Char('S') ? TSetRole::Substructures : TSetRole::MolecularStructures;
    files.push_back({role, entry.mid(2)});
    if (static_cast<int>(files.size()) == MaxRecentFiles) break;
  }
  return files;
}

void RememberRecentFile(TSetRole role, const QString& path) {
  QSettings settings;
  QStringList entries = settings.value(QString::fromLatin1(RecentKey)).toStringList();
  const QString entry = RoleTag(role) + QLatin1Char(':') + path;
  // Removing the entry first moves a known file to the front instead of listing it twice. The same
  // path under the other role is a different entry and stays.
  entries.removeAll(entry);
  entries.prepend(entry);
  while (entries.size() > MaxRecentFiles) entries.removeLast();
  settings.setValue(QString::fromLatin1(RecentKey), entries);
}

void ForgetRecentFile(TSetRole role, const QString& path) {
  QSettings settings;
  QStringList entries = settings.value(QString::fromLatin1(RecentKey)).toStringList();
  // The entry must match exactly, tag included; a path not in the list changes nothing.
  entries.removeAll(RoleTag(role) + QLatin1Char(':') + path);
  settings.setValue(QString::fromLatin1(RecentKey), entries);
}

}  // namespace kelsor
