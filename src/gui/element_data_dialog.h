#pragma once
// The "Element Data" dialog: the element table as it is now, one element at a time.

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

namespace kelsor {

/// An abundance as the dialog shows it: at most 9 significant digits and no trailing zeros, in
/// fixed notation with DecimalSeparator when the value is at least 0.00001 and has at most 9
/// digits before the point, otherwise in scientific notation with a signed exponent of at least
/// 4 digits ("1.5E-0006").
QString AbundanceText(double value, QChar decimalSeparator);

class ElementDataDialog final : public QDialog {
  Q_OBJECT

 public:
  /// Lists the symbols of the table's valid entries, in table order.
  explicit ElementDataDialog(QWidget* parent = nullptr);

 private:
  /// Shows entry Row + 1 of the table: its symbol, atomic number and isotopes.
  void ShowElement(int row);

  QListWidget* elements_;
  QLineEdit* symbol_;
  QLineEdit* atomicNumber_;
  QListWidget* isotopes_;
};

}  // namespace kelsor
