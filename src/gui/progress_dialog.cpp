/*
 * Turns the button, Escape and the window's close request into a single stop request for the run
 * behind it. All three end in Cancel(), which raises cancelled_ and emits cancelRequested on its
 * first call. The dialog never hides itself, so whoever showed it has to close or delete it.
 */
#include "gui/progress_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kelsor {

ProgressDialog::ProgressDialog(const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      title_(new QLabel(this)),
      item_(new QLabel(this)),
      general_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("ProgressDialog"));
  setWindowTitle(caption);
  setModal(false);
  title_->setObjectName(QStringLiteral("lblTitle"));
  item_->setObjectName(QStringLiteral("lblItem"));
  general_->setObjectName(QStringLiteral("lblGeneral"));
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  cancel_->setAutoDefault(false);

  auto* layout = new QGridLayout(this);
  layout->addWidget(title_, 0, 0);
  layout->addWidget(item_, 0, 1);
  layout->addWidget(general_, 1, 0, 1, 2);
  layout->addWidget(cancel_, 2, 0, 1, 2, Qt::AlignHCenter);
  layout->setColumnMinimumWidth(0, 110);
  layout->setColumnMinimumWidth(1, 130);
  layout->setVerticalSpacing(12);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Room for the longest line, the count of imported items, without the window growing.
  general_->setMinimumWidth(general_->fontMetrics().horizontalAdvance(QStringLiteral("Number of imported items:    10000")));
  connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::Cancel);
}

void ProgressDialog::SetTitle(const QString& text) { title_->setText(text); }
void ProgressDialog::SetItem(const QString& text) { item_->setText(text); }
void ProgressDialog::SetGeneral(const QString& text) { general_->setText(text); }
void ProgressDialog::DisableCancel() { cancel_->setEnabled(false); }

// QDialog::reject() is deliberately not called, as it would hide the window while the run still
// works. The button's enabled state is the gate: after DisableCancel(), Escape and closing do
// nothing.
void ProgressDialog::reject() {
  if (cancel_->isEnabled()) Cancel();
}

// Without ignore() the window would disappear although the run has not stopped yet.
void ProgressDialog::closeEvent(QCloseEvent* event) {
  reject();
  event->ignore();
}

// The flag goes up before the signal, so a handler that gets back here emits nothing more.
void ProgressDialog::Cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelRequested();
}

}  // namespace kelsor
