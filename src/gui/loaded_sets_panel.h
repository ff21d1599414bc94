#pragma once
// The main window's face: for each of the two sets, what is loaded - its file, its kind, its
// entries and what the import left out or found damaged.

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace kelsor {

/// What the panel shows about one set.
struct TLoadedSetInfo {
  QString FileName;     ///< the file loaded; empty when no set is loaded
  bool Database = false;  ///< a structure database rather than a structure file
  int Entries = 0;
  QStringList Warnings;  ///< damaged entries, records left out
};

class LoadedSetsPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit LoadedSetsPanel(QWidget* parent = nullptr);

  void ShowSubstructures(const TLoadedSetInfo& info);
  void ShowMolecularStructures(const TLoadedSetInfo& info);

  /// The text shown for one set, as plain lines (what the tests and a screen reader see).
  static QString SummaryText(const TLoadedSetInfo& info);

 private:
  QLabel* substructures_;
  QLabel* molecularStructures_;
};

}  // namespace kelsor
