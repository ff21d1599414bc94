#pragma once
// The chemical equation dialog: an equation typed as text is split into its components, and
// "Calculate" lists them in one table, each beside the coefficient that balances every element.
// The main window creates it hidden at start-up; its Tools menu shows it (Ctrl+Shift+E).

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QLineEdit;
class QPushButton;
class QTableView;

namespace kelsor {

/// The rows of the equation dialog's table: one per component, its text in the first column and
/// its coefficient in the second (empty when the equation could not be balanced). Read-only.
class EquationTermModel final : public QAbstractTableModel {
 public:
  enum Column { ComponentColumn = 0, CoefficientColumn = 1 };

  using QAbstractTableModel::QAbstractTableModel;

  /// Replaces every row. Components and Coefficients pair up by position; a list shorter than the
  /// other leaves its cells of the further rows empty.
  void SetTerms(QStringList components, QStringList coefficients);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList components_;
  QStringList coefficients_;
};

class EquationDialog : public QDialog {
  Q_OBJECT

 public:
  /// Shows a message to the user; by default a message box with an OK button.
  using MessagePresenter = std::function<void(QWidget* parent, const QString& text)>;

  explicit EquationDialog(QWidget* parent = nullptr);

  /// Replaces how messages are shown (tests record them instead of opening a box).
  void SetMessagePresenter(MessagePresenter presenter) { presentMessage_ = std::move(presenter); }

 public slots:
  /// Balances the equation in the edit and fills the table; an empty edit changes nothing.
  void Calculate();

 private:
  QLineEdit* equationEdit_;
  QPushButton* calculateButton_;
  EquationTermModel* terms_;
  QTableView* termTable_;
  MessagePresenter presentMessage_;
};

/// The shortcut of the main window's menu item that shows the equation dialog.
inline constexpr const char* EquationShortcutKeys = "Ctrl+Shift+E";

}  // namespace kelsor
