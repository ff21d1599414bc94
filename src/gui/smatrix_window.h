#pragma once
// The S-matrix after a search, as a picture: rows are the molecular structures, columns the
// substructures (headed by their drawings), cells coloured by 1 and 0, counts per row and column,
// sorting and filtering, and the pair behind a cell on a click. Exports CSV, PNG and SVG.

#include <QWidget>
#include <vector>

#include "app/result_options.h"
#include "gui/smatrix_model.h"
#include "structure/structure.h"

class QCheckBox;
class QComboBox;
class QTableView;

namespace kelsor {

class TDataset;
class UserDialogs;

class SMatrixWindow final : public QWidget {
  Q_OBJECT

 public:
  /// Data is the run's answers; Substructures the substructures' structures in set order (for
  /// the column heads). Molecules is read only when a pair is opened and must stay alive while
  /// the window is open (the main window closes it before the set goes). Options are the run's.
  SMatrixWindow(TSMatrixData matrix, std::vector<TStructure> substructures, TDataset* molecules,
                TResultOptions options, UserDialogs& dialogs, QWidget* parent = nullptr);

  SMatrixModel* Model() const { return model_; }
  QTableView* View() const { return view_; }
  /// The molecular structure set the window reads pairs from.
  TDataset* Molecules() const { return molecules_; }

  /// Opens the pair of the cell at (Row, Column) of the view; answers the window.
  QWidget* OpenPair(int row, int column);
  bool ExportCsv(const QString& fileName) const;
  bool ExportPng(const QString& fileName);
  bool ExportSvg(const QString& fileName);

 private:
  void ApplyFilter();
  void Export(const QString& kind);

  SMatrixModel* model_;
  QTableView* view_;
  QComboBox* filterColumn_;
  QComboBox* filterMode_;
  QCheckBox* everyMatch_ = nullptr;
  std::vector<TStructure> substructures_;
  TDataset* molecules_;
  TResultOptions options_;
  UserDialogs& dialogs_;
};

}  // namespace kelsor
