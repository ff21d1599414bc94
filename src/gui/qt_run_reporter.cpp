#include "gui/qt_run_reporter.h"

#include <QCoreApplication>

#include "gui/user_dialogs.h"

namespace kelsor {
namespace {

QString FromCore(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool QtMessagePump::DispatchOne() {
  QCoreApplication::processEvents();
  return false;
}

QtRunReporter::QtRunReporter(QWidget* owner, UserDialogs& dialogs) : owner_(owner), dialogs_(dialogs) {}

QtRunReporter::~QtRunReporter() { CloseProgress(); }

void QtRunReporter::OpenProgress(const std::string& caption) {
  CloseProgress();
  progress_ = new ProgressDialog(FromCore(caption), owner_);
  QObject::connect(progress_, &ProgressDialog::cancelRequested, progress_, [this] { cancelled_ = true; });
  progress_->show();
  QCoreApplication::processEvents();
}

void QtRunReporter::SetProgressTitle(const std::string& text) {
  if (progress_) progress_->SetTitle(FromCore(text));
}

void QtRunReporter::SetProgressItem(const std::string& text) {
  if (progress_) progress_->SetItem(FromCore(text));
}

void QtRunReporter::SetProgressGeneral(const std::string& text) {
  if (progress_) progress_->SetGeneral(FromCore(text));
}

void QtRunReporter::DisableCancel() {
  if (progress_) progress_->DisableCancel();
}

void QtRunReporter::CloseProgress() {
  delete progress_.data();
  progress_ = nullptr;
}

bool QtRunReporter::KeepGoing() {
  pump_.DispatchOne();
  return !cancelled_;
}

void QtRunReporter::Inform(const std::string& text, const std::string& caption) {
  dialogs_.ShowMessage(owner_, FromCore(text), FromCore(caption), UserDialogs::MessageKind::Information);
}

void QtRunReporter::Warn(const std::string& text) {
  dialogs_.ShowMessage(owner_, FromCore(text), QStringLiteral("Warning"), UserDialogs::MessageKind::Warning);
}

void QtRunReporter::Fail(const std::string& text) {
  dialogs_.ShowMessage(owner_, FromCore(text), QStringLiteral("Error"), UserDialogs::MessageKind::Error);
}

}  // namespace kelsor
