/*
 * Asks for files, folders and answers through modal Qt dialogs, built anew for each call and gone
 * when it returns. Opening and saving each have a remembered folder, read before the dialog runs
 * and stored only once a file is chosen, so a cancel leaves it as it was. The filter helpers write
 * patterns with letter classes, which count on the non-native dialog that PrepareOpenDialog
 * selects.
 */
#include "gui/user_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "gui/desktop_settings.h"

namespace kelsor {

QString MessageLines(const QString& text) {
  QString lines = text;
  // Pairs must go first: replacing lone carriage returns before them would turn each "\r\n" into
  // two line breaks. "a\r\nb\rc" becomes "a\nb\nc".
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

QString AnyCasePattern(const QString& pattern) {
  QString result;
  for (const QChar c : pattern) {
    // Digits, signs and letters without two cases are copied as they are, so "*.mol2" becomes
    // "*.[Mm][Oo][Ll]2".
    if (c.isLetter() && c.toUpper() != c.toLower())
      result += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
    else
      result += c;
  }
  return result;
}

// "SD files" with "*.sdf" and "*.sd" gives "SD files (*.[Ss][Dd][Ff] *.[Ss][Dd])". Qt splits the
// list at spaces, so a pattern must not contain one.
QString NameFilter(const QString& description, const QStringList& patterns) {
  QStringList anyCase;
  for (const QString& pattern : patterns) anyCase << AnyCasePattern(pattern);
  // The dialog shows the text before the last parenthesis pair only (HideNameFilterDetails).
  return description + QStringLiteral(" (") + anyCase.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void PrepareOpenDialog(QFileDialog& dialog, const QStringList& filters) {
  // Qt's own dialog everywhere, so that the any-case patterns and the shown filter texts hold.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Without filters the dialog keeps its default, which shows every file.
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
}

std::optional<QString> QtUserDialogs::OpenFileName(QWidget* parent, const QString& caption,
                                                   const QStringList& filters) {
  QFileDialog dialog(parent, caption);
  PrepareOpenDialog(dialog, filters);
  // The dialog opens in the folder the last file came from, also after a restart.
  const QString folder = LastFolder(FolderOfOpenedFiles);
  // With no folder remembered the dialog starts where Qt chooses.
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  RememberFolder(FolderOfOpenedFiles, QFileInfo(chosen).absolutePath());
  return chosen;
}

std::optional<QString> QtUserDialogs::SaveFileName(QWidget* parent, const QString& caption) {
  QFileDialog dialog(parent, caption);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Asking before an existing file is overwritten is the dialog's default; kept on explicitly.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // Results have a folder of their own, so saving does not move the place where the next open
  // dialog starts.
  const QString folder = LastFolder(FolderOfResultFiles);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  RememberFolder(FolderOfResultFiles, QFileInfo(chosen).absolutePath());
  return chosen;
}

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageKind kind) {
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == MessageKind::Warning) icon = QMessageBox::Warning;
  if (kind == MessageKind::Error) icon = QMessageBox::Critical;
  QMessageBox box(icon, caption, MessageLines(text), QMessageBox::Ok, parent);
  box.exec();
}

std::optional<QString> QtUserDialogs::FolderName(QWidget* parent, const QString& caption) {
  // Starts in the folder of opened files but does not store the choice, so the next open dialog is
  // unaffected. Qt answers a cancel with an empty string.
  const QString folder = QFileDialog::getExistingDirectory(parent, caption, LastFolder(FolderOfOpenedFiles),
                                                           QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

std::optional<int> QtUserDialogs::Ask(QWidget* parent, const QString& text, const QString& caption,
                                      const QStringList& answers) {
  QMessageBox box(QMessageBox::Question, caption, MessageLines(text), QMessageBox::NoButton, parent);
  std::vector<QPushButton*> buttons;
  // The buttons stand in the order of the answers, so a button's position is the index to return:
  // with "Replace" and "Append", pressing "Append" gives 1.
  for (const QString& answer : answers) buttons.push_back(box.addButton(answer, QMessageBox::ActionRole));
  if (!buttons.empty()) box.setDefaultButton(buttons.front());
  // Escape and the close button answer nothing.
  box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
  box.exec();
  // A click on a button outside the list matches nothing. That is the case with no answers at all,
  // where Qt adds an OK button of its own and the result is empty.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace kelsor
