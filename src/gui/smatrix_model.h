#pragma once
// The S-matrix as a table model: one row per molecular structure, one column per substructure and
// a last column with the row's count. Cells are read from the bit matrix when a view asks for
// them, so a view paints only what it shows; rows can be sorted and filtered.

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/bit_vector.h"

namespace kelsor {

/// What the model shows.
struct TSMatrixData {
  std::vector<TBitVector> Rows;  ///< one vector per substructure; bit j: molecular structure j
  std::vector<std::int32_t> SubstructureIdents;
  std::vector<std::int32_t> MoleculeIdents;
  /// The name of molecular structure j, asked for only when its row is shown.
  std::function<QString(std::int32_t)> MoleculeName;
};

class SMatrixModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  /// Which rows the filter keeps.
  enum class FilterMode { All, Occurs, DoesNotOccur };
  /// The role that answers a cell's 0 or 1 as an int (the count column answers its count).
  static constexpr int BitRole = Qt::UserRole + 1;

  explicit SMatrixModel(TSMatrixData data, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  /// A substructure column sorts the rows with the substructure first (Qt::DescendingOrder) or
  /// last; the count column by count; ties keep the set order.
  void sort(int column, Qt::SortOrder order) override;

  /// Keeps the rows in which substructure Column occurs (or does not); FilterMode::All keeps all.
  void SetFilter(int column, FilterMode mode);

  int Substructures() const { return static_cast<int>(data_.SubstructureIdents.size()); }
  int Molecules() const { return static_cast<int>(data_.MoleculeIdents.size()); }
  /// The molecular structure (0-based in its set) shown in Row.
  std::int32_t MoleculeOfRow(int row) const { return order_[static_cast<std::size_t>(row)]; }
  bool Bit(std::int32_t substructure, std::int32_t molecule) const {
    return data_.Rows[static_cast<std::size_t>(substructure)].GetBit(molecule);
  }
  std::int32_t ColumnCount(int substructure) const { return columnCounts_[static_cast<std::size_t>(substructure)]; }
  std::int32_t RowCount(std::int32_t molecule) const { return rowCounts_[static_cast<std::size_t>(molecule)]; }
  std::int32_t SubstructureIdent(int column) const { return data_.SubstructureIdents[static_cast<std::size_t>(column)]; }
  std::int32_t MoleculeIdent(std::int32_t molecule) const {
    return data_.MoleculeIdents[static_cast<std::size_t>(molecule)];
  }
  QString MoleculeName(std::int32_t molecule) const;

  /// The rows as shown (sorted and filtered) as CSV: identifier, name, one column per
  /// substructure (headed by its identifier) and the count.
  QString Csv() const;

 private:
  void Rebuild();

  TSMatrixData data_;
  std::vector<std::int32_t> rowCounts_;
  std::vector<std::int32_t> columnCounts_;
  std::vector<std::int32_t> order_;  ///< the molecular structures shown, in row order
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  int filterColumn_ = -1;
  FilterMode filterMode_ = FilterMode::All;
};

}  // namespace kelsor
