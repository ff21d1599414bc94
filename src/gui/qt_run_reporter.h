#pragma once
// The desktop's run reporter: a progress window with Cancel, message boxes, and a pump that keeps
// the windows alive between the steps of a run.

#include <QPointer>
#include <string>

#include "gui/progress_dialog.h"
#include "platform/run_reporter.h"

class QWidget;

namespace kelsor {

class UserDialogs;

/// Processes the pending events once. A key press ends a run only through the progress window's
/// Cancel, at a step boundary, so that no structure is left half perceived.
class QtMessagePump final : public TMessagePump {
 public:
  void DispatchOne() override;
};

class QtRunReporter final : public TRunReporter {
 public:
  /// Owner is the window the progress window and the message boxes belong to.
  QtRunReporter(QWidget* owner, UserDialogs& dialogs);
  ~QtRunReporter() override;

  void OpenProgress(const std::string& caption) override;
  void SetProgressTitle(const std::string& text) override;
  void SetProgressItem(const std::string& text) override;
  void SetProgressGeneral(const std::string& text) override;
  void DisableCancel() override;
  void CloseProgress() override;
  bool ReportPercent(int percent) override { return !cancelled_; }
  bool KeepGoing() override;
  bool KeepsPartialResult() const override { return false; }
  void Inform(const std::string& text, const std::string& caption) override;
  void Warn(const std::string& text) override;
  std::string ResultNotice(const std::string& text) override;
  void Fail(const std::string& text) override;
  TMessagePump& Pump() override { return pump_; }

  bool Cancelled() const { return cancelled_; }
  /// Asks the run to stop at its next step, as Cancel in the progress window does.
  void RequestCancel() { cancelled_ = true; }
  /// The open progress window, or null.
  ProgressDialog* Progress() const { return progress_; }

 private:
  QWidget* owner_;
  UserDialogs& dialogs_;
  QPointer<ProgressDialog> progress_;
  QtMessagePump pump_;
  bool cancelled_ = false;
};

}  // namespace kelsor
