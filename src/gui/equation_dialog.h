#pragma once
// The chemical equation dialog: an equation typed as text is split into its components, and
// "Calculate" lists them with the coefficients that balance every element. The main window creates
// it hidden at start-up; its Tools menu shows it (Ctrl+Shift+E).

#include <QDialog>
#include <QString>
#include <functional>
#include <utility>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelsor {

class EquationDialog : public QDialog {
  Q_OBJECT

 public:
  /// Shows a message to the user; by default a message box with an OK button.
  using MessagePresenter = std::function<void(QWidget* parent, const QString& text)>;

  explicit EquationDialog(QWidget* parent = nullptr);

  /// Replaces how messages are shown (tests record them instead of opening a box).
  void SetMessagePresenter(MessagePresenter presenter) { presentMessage_ = std::move(presenter); }

 public slots:
  /// Balances the equation in the edit and fills both lists; an empty edit changes nothing.
  void Calculate();

 private:
  QLineEdit* edtEquation_;
  QPushButton* cmdCalc_;
  QListWidget* lbComp_;
  QListWidget* lbCoeff_;
  MessagePresenter presentMessage_;
};

/// The shortcut of the main window's menu item that shows the equation dialog.
inline constexpr const char* EquationShortcutKeys = "Ctrl+Shift+E";


}  // namespace kelsor
