#include "gui/result_file_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/user_dialogs.h"

namespace kelsor {
namespace {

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
  auto* ok = Named(new QPushButton(QStringLiteral("Ok"), this), "cmdOk");
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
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
  layout->addLayout(options);
  layout->addLayout(buttons);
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
  identity_->setChecked(shown.Ident);
  using TDelimiter = TResultDialogControls::TDelimiter;
  comma_->setChecked(shown.Delimiter == TDelimiter::Comma);
  blank_->setChecked(shown.Delimiter == TDelimiter::Blank);
  noDelimiter_->setChecked(shown.Delimiter == TDelimiter::NoDelim);
  fileName_->setText(QFile::decodeName(QByteArray::fromStdString(shown.FileName)));

  connect(select, &QPushButton::clicked, this, &ResultFileDialog::SelectFile);
  connect(ok, &QPushButton::clicked, this, &ResultFileDialog::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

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

void ResultFileDialog::SelectFile() {
  if (const std::optional<QString> chosen = dialogs_.SaveFileName(this, QStringLiteral("Save As")))
    fileName_->setText(*chosen);
}

void ResultFileDialog::Ok() {
  // With no file name nothing happens: the dialog stays open.
  if (AcceptResultDialog(Controls(), choice_)) accept();
}

}  // namespace kelsor
