/*
 * Presents the bit matrix through order_, a list of molecule numbers in display order, so sorting
 * and filtering never move the matrix itself. A view's row number goes through MoleculeOfRow() to
 * a molecule before a bit, count or name is looked up. sort() and SetFilter() store their settings
 * and have Rebuild() make the list anew from both. The counts are taken once in the constructor
 * and cover the whole matrix, whatever the filter hides.
 */
#include "gui/smatrix_model.h"

#include <QColor>
#include <algorithm>

namespace kelsor {
namespace {

// Quotes a field only if a comma, quote or line feed would break the line apart, doubling quotes
// inside it: a,"b" becomes "a,""b""".
QString CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

SMatrixModel::SMatrixModel(TSMatrixData data, QObject* parent) : QAbstractTableModel(parent), data_(std::move(data)) {
  const std::size_t m = data_.MoleculeIdents.size();
  rowCounts_.assign(m, 0);
  columnCounts_.assign(data_.Rows.size(), 0);
  for (std::size_t k = 0; k < data_.Rows.size(); ++k) {
    columnCounts_[k] = data_.Rows[k].SetCount();
    // A substructure found nowhere adds nothing to the row counts, so its bits need no scan.
    if (data_.Rows[k].SetCount() == 0) continue;
    for (std::size_t j = 0; j < m; ++j)
      if (data_.Rows[k].GetBit(static_cast<std::int32_t>(j))) ++rowCounts_[j];
  }
  Rebuild();
}

// A valid parent is a cell, and cells of a table have no children; views expect 0 for them.
int SMatrixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int SMatrixModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Substructures() + 1; }

QVariant SMatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::int32_t molecule = MoleculeOfRow(index.row());
  const bool countColumn = index.column() == Substructures();
  if (role == BitRole) return countColumn ? RowCount(molecule) : int(Bit(index.column(), molecule));
  if (role == Qt::DisplayRole && countColumn) return RowCount(molecule);
  if (role == Qt::ToolTipRole && !countColumn)
    return QStringLiteral("Substructure %1 %2 in molecular structure %3")
        .arg(SubstructureIdent(index.column()))
        .arg(Bit(index.column(), molecule) ? QStringLiteral("occurs") : QStringLiteral("does not occur"))
        .arg(MoleculeIdent(molecule));
  return {};
}

// The name function may be unset; names are then empty and row heads show the identifier alone.
QString SMatrixModel::MoleculeName(std::int32_t molecule) const {
  return data_.MoleculeName ? data_.MoleculeName(molecule).trimmed() : QString();
}

QVariant SMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section == Substructures()) return QStringLiteral("Count");
    return QStringLiteral("%1\nn=%2").arg(SubstructureIdent(section)).arg(ColumnCount(section));
  }
  if (section < 0 || section >= rowCount()) return {};
  const std::int32_t molecule = MoleculeOfRow(section);
  const QString name = MoleculeName(molecule);
  return name.isEmpty() ? QString::number(MoleculeIdent(molecule))
                        : QStringLiteral("%1  %2").arg(MoleculeIdent(molecule)).arg(name);
}

// Sorting keeps the number of rows, so a layout change is enough, while SetFilter() can change it
// and resets the model. The column and order are stored so that a later filter keeps the sorting.
void SMatrixModel::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  emit layoutAboutToBeChanged();
  Rebuild();
  emit layoutChanged();
}

void SMatrixModel::SetFilter(int column, FilterMode mode) {
  beginResetModel();
  filterColumn_ = column;
  // A column outside the substructures, such as -1 from an empty combo box, means no filter;
  // otherwise Rebuild() would read past the matrix.
  filterMode_ = column < 0 || column >= Substructures() ? FilterMode::All : mode;
  Rebuild();
  endResetModel();
}

void SMatrixModel::Rebuild() {
  order_.clear();
  const std::int32_t m = Molecules();
  order_.reserve(static_cast<std::size_t>(m));
  for (std::int32_t j = 0; j < m; ++j) {
    // Skips a row whose bit differs from the wanted one: for DoesNotOccur the wanted bit is false,
    // so rows with the bit set drop out.
    if (filterMode_ != FilterMode::All && Bit(filterColumn_, j) != (filterMode_ == FilterMode::Occurs)) continue;
    order_.push_back(j);
  }
  // Column -1 leaves the rows in set order; the column just after the substructures is the count.
  if (sortColumn_ < 0 || sortColumn_ > Substructures()) return;
  const bool descending = sortOrder_ == Qt::DescendingOrder;
  auto key = [this](std::int32_t j) { return sortColumn_ == Substructures() ? RowCount(j) : int(Bit(sortColumn_, j)); };
  // Descending swaps the comparison instead of reversing the result, so ties keep set order:
  // counts 2, 5, 2 of molecules 0, 1, 2 give 1, 0, 2.
  std::stable_sort(order_.begin(), order_.end(), [&](std::int32_t a, std::int32_t b) {
    return descending ? key(a) > key(b) : key(a) < key(b);
  });
}

QString SMatrixModel::Csv() const {
  QStringList head{QStringLiteral("Identifier"), QStringLiteral("Name")};
  for (int k = 0; k < Substructures(); ++k) head << QString::number(SubstructureIdent(k));
  head << QStringLiteral("Count");
  QString csv = head.join(QLatin1Char(',')) + QLatin1Char('\n');
  for (const std::int32_t j : order_) {
    QStringList line{QString::number(MoleculeIdent(j)), CsvField(MoleculeName(j))};
    for (int k = 0; k < Substructures(); ++k) line << (Bit(k, j) ? QStringLiteral("1") : QStringLiteral("0"));
    line << QString::number(RowCount(j));
    csv += line.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return csv;
}

}  // namespace kelsor
