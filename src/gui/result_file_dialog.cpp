/*
 * Edits a copy of the result file choice and gives it back changed only when Ok goes through. The
 * constructor spreads the choice over the controls; Ok() resolves the typed name, asks before
 * replacing a file, reads the controls back and lets AcceptResultDialog() write them into choice_.
 * Only after that are folder and choice remembered and the dialog closed. Each earlier exit from
 * Ok() leaves the dialog open with the user's entries.
 */
#include "gui/result_file_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/desktop_settings.h"
#include "gui/user_dialogs.h"

namespace kelsor {
namespace {

// Gives back the pointer it got, with its own type, so a widget can be created, named and stored
// in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

ResultFileDialog::ResultFileDialog(const TResultFileChoice& choice, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      choice_(choice),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("ResultFileDialog"));
  setWindowTitle(QStringLiteral("Select output filename"));

  auto* group = Named(new QGroupBox(QStringLiteral("Select Delimiter"), this), "RadioGroup1");
  comma_ = Named(new QRadioButton(QStringLiteral("Delimited by comma (0,1,0,0,...)"), group), "rbDelimComma");
  blank_ = Named(new QRadioButton(QStringLiteral("Delimited by blank (0 1 0 0 ...)"), group), "rbDelimBlank");
  noDelimiter_ = Named(new QRadioButton(QStringLiteral("No Delimiter (0100...)"), group), "rbNoDelim");
  delimiters_ = new QButtonGroup(this);
  delimiters_->addButton(comma_);
  delimiters_->addButton(blank_);
  delimiters_->addButton(noDelimiter_);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(comma_);
  groupLayout->addWidget(blank_);
  groupLayout->addWidget(noDelimiter_);

  header_ = Named(new QCheckBox(QStringLiteral("Header: Numbers of (sub)structures"), this), "chkHeader");
  row_ = Named(new QCheckBox(QStringLiteral("Row with substructure ident."), this), "chkRow");
  column_ = Named(new QCheckBox(QStringLiteral("Column with mol. structure ident."), this), "chkColumn");
  identity_ = Named(new QCheckBox(QStringLiteral("Check Structures for Identity"), this), "chkIdent");

  auto* label = Named(new QLabel(QStringLiteral("Filename:"), this), "Label1");
  fileName_ = Named(new QLineEdit(this), "edtFilename");
  label->setBuddy(fileName_);
  auto* select = Named(new QPushButton(QStringLiteral("Select..."), this), "cmdSelectFile");
  hint_ = Named(new QLabel(QStringLiteral("Name the result file to enable Ok."), this), "FileNameHint");
  ok_ = Named(new QPushButton(QStringLiteral("Ok"), this), "cmdOk");
  QPushButton* ok = ok_;
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
  // Push buttons in a dialog are auto-default, so Enter would press whichever has the focus. With
  // that off for these two, Enter goes to Ok.
  select->setAutoDefault(false);
  cancel->setAutoDefault(false);
  ok->setDefault(true);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(label);
  nameRow->addWidget(fileName_, 1);
  nameRow->addWidget(select);
  auto* checks = new QVBoxLayout;
  checks->addWidget(header_);
  checks->addWidget(row_);
  checks->addWidget(column_);
  checks->addWidget(identity_);
  checks->addStretch();
  auto* options = new QHBoxLayout;
  options->addWidget(group);
  options->addLayout(checks);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(hint_);
  layout->addLayout(options);
  layout->addLayout(buttons);
  // The window follows its layout's size hint, so it shrinks or grows when UpdateOk() hides or
  // shows the hint line.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  fileName_->setMinimumWidth(280);

  // The delimiter group first, then the check boxes, the file name and the buttons.
  setTabOrder(comma_, blank_);
  setTabOrder(blank_, noDelimiter_);
  setTabOrder(noDelimiter_, header_);
  setTabOrder(header_, row_);
  setTabOrder(row_, column_);
  setTabOrder(column_, identity_);
  setTabOrder(identity_, fileName_);
  setTabOrder(fileName_, select);
  setTabOrder(select, ok);
  setTabOrder(ok, cancel);

  const TResultDialogControls shown = ShowResultDialog(choice_);
  header_->setChecked(shown.Header);
  row_->setChecked(shown.Row);
  column_->setChecked(shown.Column);
  // The identity check is remembered with the other options of the last run.
  identity_->setChecked(shown.Ident || (choice_.ResultOptions & OptIdentity) != 0);
  using TDelimiter = TResultDialogControls::TDelimiter;
  // At most one comparison holds. A delimiter that matches none of the three leaves all buttons
  // off, and Controls() then leaves the field alone.
  comma_->setChecked(shown.Delimiter == TDelimiter::Comma);
  blank_->setChecked(shown.Delimiter == TDelimiter::Blank);
  noDelimiter_->setChecked(shown.Delimiter == TDelimiter::NoDelim);
  // File names are kept as bytes in the system's file name encoding; decodeName() here and
  // encodeName() in Controls() and Ok() have to stay a pair, or names with non-ASCII letters
  // change on the way.
  fileName_->setText(QFile::decodeName(QByteArray::fromStdString(shown.FileName)));

  // Connected after the name was filled in, so that first text raised no call; UpdateOk() is
  // therefore called once by hand.
  connect(fileName_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  UpdateOk();
  // The file name is what a person types first.
  fileName_->setFocus();
  connect(select, &QPushButton::clicked, this, &ResultFileDialog::SelectFile);
  connect(ok, &QPushButton::clicked, this, &ResultFileDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the controls as they stand, without checks. With no delimiter button on, Delimiter keeps
// the value a new TResultDialogControls has. FileName is the text as typed, which Ok() replaces by
// the resolved name.
TResultDialogControls ResultFileDialog::Controls() const {
  using TDelimiter = TResultDialogControls::TDelimiter;
  TResultDialogControls controls;
  controls.Header = header_->isChecked();
  controls.Row = row_->isChecked();
  controls.Column = column_->isChecked();
  controls.Ident = identity_->isChecked();
  if (comma_->isChecked()) controls.Delimiter = TDelimiter::Comma;
  else if (blank_->isChecked()) controls.Delimiter = TDelimiter::Blank;
  else if (noDelimiter_->isChecked()) controls.Delimiter = TDelimiter::NoDelim;
  controls.FileName = QFile::encodeName(fileName_->text()).toStdString();
  return controls;
}

// A cancelled save dialog gives no value and changes nothing. Otherwise setText() also runs
// UpdateOk() through textChanged.
void ResultFileDialog::SelectFile() {
  if (const std::optional<QString> chosen = dialogs_.SaveFileName(this, QStringLiteral("Save As"))) {
    fileName_->setText(*chosen);
    // The save dialog asked before an existing file was chosen.
    confirmedName_ = *chosen;
  }
}

// Blanks alone count as no name, the same test ResolvedName() makes by trimming, so Ok is enabled
// just when a name would result.
void ResultFileDialog::UpdateOk() {
  const bool named = !fileName_->text().trimmed().isEmpty();
  ok_->setEnabled(named);
  hint_->setVisible(!named);
}

// Gives the path the run will write to. With "run1.txt" typed and "/data/out" as the last folder
// it is "/data/out/run1.txt"; an absolute name comes back trimmed but otherwise unchanged, and an
// empty one stays empty. A remembered folder that no longer exists is passed over, as a file could
// not be created there.
QString ResultFileDialog::ResolvedName() const {
  const QString typed = fileName_->text().trimmed();
  if (typed.isEmpty() || QFileInfo(typed).isAbsolute()) return typed;
  // A relative name lies in the folder of the last result file, else in the home folder.
  QString folder = LastFolder(FolderOfResultFiles);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(typed);
}

void ResultFileDialog::Ok() {
  // With no file name nothing happens: the dialog stays open (Ok is disabled then).
  const QString name = ResolvedName();
  if (name.isEmpty()) return;
  // The resolved name is compared, so the question is left out only while the field still gives
  // exactly the picked path. Editing it to another existing file brings the question back.
  if (name != confirmedName_ && QFileInfo::exists(name)) {
    const std::optional<int> answer =
        dialogs_.Ask(this, QStringLiteral("The file %1 exists already. Replace it?").arg(QDir::toNativeSeparators(name)),
                     QStringLiteral("Select output filename"), {QStringLiteral("Replace"), QStringLiteral("Cancel")});
    // Only 0, the place of "Replace" in the list, goes on. An answer without a value is unequal to
    // 0 too, so dismissing the question also returns to the dialog.
    if (answer != 0) return;
  }
  TResultDialogControls controls = Controls();
  controls.FileName = QFile::encodeName(name).toStdString();
  // On false the dialog stays open and neither the folder nor the choice is remembered. Both calls
  // below must come after this one, since choice_ has the new values only then.
  if (!AcceptResultDialog(controls, choice_)) return;
  RememberFolder(FolderOfResultFiles, QFileInfo(name).absolutePath());
  RememberResultFileChoice(choice_);
  accept();
}

}  // namespace kelsor
