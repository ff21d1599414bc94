#pragma once
// What the core asks of the user's screen: message boxes and a progress window.
// The desktop implements it with Qt; batch mode and tests use a quiet or recording one.

#include <memory>
#include <string>
#include <vector>

#include "platform/message_pump.h"
#include "platform/progress_window.h"

namespace kelsor {

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;
  /// A message box with a single OK button. A carriage return in Text starts a new line.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  /// Creates and shows a progress window with the given caption; destroying it closes it.
  virtual std::unique_ptr<TProgressWindow> CreateProgressWindow(const std::string& caption) = 0;
  /// The pump the long operations call after each step.
  virtual TMessagePump& Pump() = 0;
};

/// Shows nothing; Cancel is never pressed.
class TQuietUserInterface : public TUserInterface {
 public:
  void ShowMessage(const std::string&, const std::string&) override {}
  std::unique_ptr<TProgressWindow> CreateProgressWindow(const std::string& caption) override;
  TMessagePump& Pump() override { return pump_; }

 private:
  TQuietMessagePump pump_;
};

/// Records every message and progress text, for tests. CancelAfterUpdates > 0 presses Cancel
/// once that many texts have been set on a progress window.
class TRecordingUserInterface : public TUserInterface {
 public:
  struct Message {
    std::string Text;
    std::string Caption;
  };
  std::vector<Message> Messages;
  std::vector<std::string> ProgressTexts;
  int CancelAfterUpdates = 0;

  void ShowMessage(const std::string& text, const std::string& caption) override {
    Messages.push_back({text, caption});
  }
  std::unique_ptr<TProgressWindow> CreateProgressWindow(const std::string& caption) override;
  TMessagePump& Pump() override { return pump_; }

 private:
  TQuietMessagePump pump_;
};

}  // namespace kelsor
