#pragma once
// The dialog in which the user names the result file of an S-matrix run and chooses its layout.

#include <QDialog>

#include "app/result_options.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelsor {

class UserDialogs;

class ResultFileDialog final : public QDialog {
  Q_OBJECT

 public:
  /// Shows Choice: the check boxes follow its bits, a delimiter button is selected only when the
  /// delimiter bits are exactly its own, the identity box starts unticked. Dialogs answers
  /// "Select...".
  ResultFileDialog(const TResultFileChoice& choice, UserDialogs& dialogs, QWidget* parent = nullptr);

  /// The choice; after the dialog closed with Ok, the file name and the option word taken from
  /// the controls.
  const TResultFileChoice& Choice() const { return choice_; }

 private:
  TResultDialogControls Controls() const;
  void SelectFile();
  void Ok();

  TResultFileChoice choice_;
  UserDialogs& dialogs_;
  QLineEdit* fileName_;
  QRadioButton* comma_;
  QRadioButton* blank_;
  QRadioButton* noDelimiter_;
  QButtonGroup* delimiters_;
  QCheckBox* header_;
  QCheckBox* row_;
  QCheckBox* column_;
  QCheckBox* identity_;
};

}  // namespace kelsor
