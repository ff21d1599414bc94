#pragma once
// Building a structure database from a structure file too large for a set, with the same builder
// as `kelsor-db create`, a progress window and Cancel.

#include <QString>
#include <optional>

class QWidget;

namespace kelsor {

class UserDialogs;

/// The offer's text: "This file holds 200 structures; a structure file loads at most 10. Build a
/// database from it?"
QString DatabaseOfferText(int records);

/// Builds FOLDER/BASE.SLB and .IDN from Source (BASE: its name without ".gz" and extension) as
/// `kelsor-db create FOLDER/BASE Source` does. The files are written under temporary names and
/// renamed when complete, so an existing database is replaced only by a complete one (after a
/// question) and Cancel leaves nothing behind. Answers the name of the .SLB file, or nothing when
/// the build was cancelled or failed (the person was told why).
std::optional<QString> BuildDatabase(QWidget* owner, UserDialogs& dialogs, const QString& source,
                                     const QString& folder);

}  // namespace kelsor
