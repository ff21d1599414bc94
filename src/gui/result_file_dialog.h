#pragma once
// The dialog in which the user names the result file of an S-matrix run and chooses its layout.

#include <QDialog>
#include <QString>

#include "app/result_options.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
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

  /// The choice; after the dialog closed with Ok, the file name (a relative name taken in the
  /// folder of the last result file) and the option word taken from the controls. Ok is disabled
  /// while the name is empty; a typed name of an existing file is replaced only after a question.
  /// Ok remembers the choice and its folder for the next run, also after a restart.
  const TResultFileChoice& Choice() const { return choice_; }

 private:
  TResultDialogControls Controls() const;
  void SelectFile();
  void Ok();
  void UpdateOk();
  QString ResolvedName() const;

  TResultFileChoice choice_;
  UserDialogs& dialogs_;
  QLineEdit* fileName_;
  QLabel* hint_;
  QPushButton* ok_;
  QString confirmedName_;  ///< picked through "Select...", whose dialog asked before replacing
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
