/*
 * Shows a run's progress and messages in Qt windows and carries the user's wish to stop back to
 * the run. The dialog's signal raises cancelled_, which the run learns from KeepGoing() or
 * ReportPercent(). Progress texts go to the window OpenProgress() made last and are dropped while
 * none is open.
 */
#include "gui/qt_run_reporter.h"

#include <QCoreApplication>

#include "gui/core_text.h"
#include "gui/user_dialogs.h"

namespace kelsor {

void QtMessagePump::DispatchOne() { QCoreApplication::processEvents(); }

QtRunReporter::QtRunReporter(QWidget* owner, UserDialogs& dialogs) : owner_(owner), dialogs_(dialogs) {}

QtRunReporter::~QtRunReporter() { CloseProgress(); }

void QtRunReporter::OpenProgress(const std::string& caption) {
  CloseProgress();
  progress_ = new ProgressDialog(ToQString(caption), owner_);
  // The dialog is also the context object, so the connection ends with it. cancelled_ outlasts the
  // window: opening another does not lower it.
  QObject::connect(progress_, &ProgressDialog::cancelRequested, progress_, [this] { cancelled_ = true; });
  progress_->show();
  QCoreApplication::processEvents();
}

void QtRunReporter::SetProgressTitle(const std::string& text) {
  if (progress_) progress_->SetTitle(ToQString(text));
}

void QtRunReporter::SetProgressItem(const std::string& text) {
  if (progress_) progress_->SetItem(ToQString(text));
}

void QtRunReporter::SetProgressGeneral(const std::string& text) {
  if (progress_) progress_->SetGeneral(ToQString(text));
}

void QtRunReporter::DisableCancel() {
  if (progress_) progress_->DisableCancel();
}

// The QPointer is already null if the owner deleted the dialog first, and deleting null does
// nothing, so repeated calls are fine.
void QtRunReporter::CloseProgress() {
  delete progress_.data();
  progress_ = nullptr;
}

bool QtRunReporter::KeepGoing() {
  // Events come first, so a click on Cancel still waiting in the queue counts in this answer.
  pump_.DispatchOne();
  return !cancelled_;
}

void QtRunReporter::Inform(const std::string& text, const std::string& caption) {
  dialogs_.ShowMessage(owner_, ToQString(text), ToQString(caption), UserDialogs::MessageKind::Information);
}

void QtRunReporter::Warn(const std::string& text) {
  dialogs_.ShowMessage(owner_, ToQString(text), QStringLiteral("Warning"), UserDialogs::MessageKind::Warning);
}

std::string QtRunReporter::ResultNotice(const std::string& text) {
  Warn(text);
  return "";
}

void QtRunReporter::Fail(const std::string& text) {
  dialogs_.ShowMessage(owner_, ToQString(text), QStringLiteral("Error"), UserDialogs::MessageKind::Error);
}

}  // namespace kelsor
