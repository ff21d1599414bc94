#pragma once
// One cell of the S-matrix drawn: the molecular structure with the atoms and bonds of each match
// highlighted, the substructure beside it.

#include <QDialog>
#include <set>

#include "app/pair_match.h"

namespace kelsor {

class PairWindow final : public QDialog {
  Q_OBJECT

 public:
  /// Searches Substructure in Molecule with the run's Options (this pair only) and draws both.
  PairWindow(const TStructure& substructure, const TStructure& molecule, TResultOptions options,
             const QString& caption, QWidget* parent = nullptr);

  const TPairMatch& Match() const { return match_; }
  /// The target atoms drawn highlighted: every atom of every match.
  std::set<int> HighlightedAtoms() const;

 private:
  TPairMatch match_;
};

}  // namespace kelsor
