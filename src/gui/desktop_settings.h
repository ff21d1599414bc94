#pragma once
// What the desktop remembers between runs: the folders last used, the result file choice and the
// recent files. Kept in the user's settings file of the application (QSettings).

#include <QString>
#include <QStringList>
#include <vector>

#include "app/result_options.h"

namespace kelsor {

/// The kinds of folders remembered apart.
inline constexpr const char* FolderOfOpenedFiles = "folders/opened";
inline constexpr const char* FolderOfResultFiles = "folders/results";

/// The folder last remembered under Key; empty when none.
QString LastFolder(const char* key);
void RememberFolder(const char* key, const QString& folder);

/// The result file choice of the last run (file name and options); the menu defaults at first.
TResultFileChoice LastResultFileChoice();
void RememberResultFileChoice(const TResultFileChoice& choice);

/// Which set a recent file was loaded into.
enum class TSetRole { Substructures, MolecularStructures };

/// One entry of the recent files list.
struct TRecentFile {
  TSetRole Role = TSetRole::Substructures;
  QString Path;
};

/// The recent files, newest first, at most MaxRecentFiles.
inline constexpr int MaxRecentFiles = 8;
std::vector<TRecentFile> RecentFiles();
/// Puts Path at the head of the list (a path is listed once per role).
void RememberRecentFile(TSetRole role, const QString& path);
void ForgetRecentFile(TSetRole role, const QString& path);

}  // namespace kelsor
