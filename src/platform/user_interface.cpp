/*
 * Supplies the progress windows of the interfaces that work without a screen: one ignores its
 * texts, the other logs them in the interface that created it.
 */
#include "platform/user_interface.h"

namespace kelsor {
namespace {

class TQuietProgressWindow final : public TProgressWindow {
 public:
  void SetTitle(const std::string&) override {}
  void SetItem(const std::string&) override {}
  void SetGeneral(const std::string&) override {}
  bool Cancelled() const override { return false; }
};

class TRecordingProgressWindow final : public TProgressWindow {
 public:
  // The window keeps a reference to the interface, which must therefore outlive it.
  explicit TRecordingProgressWindow(TRecordingUserInterface& ui) : ui_(ui) {}
  void SetTitle(const std::string& text) override { Record(text); }
  void SetItem(const std::string& text) override { Record(text); }
  void SetGeneral(const std::string& text) override { Record(text); }
  bool Cancelled() const override { return cancelled_; }

 private:
  void Record(const std::string& text) {
    ui_.ProgressTexts.push_back(text);
    // The count runs over all windows of the interface, while the flag belongs to one: with a
    // limit of 3 and three texts already logged, a second window is cancelled by its first text.
    if (ui_.CancelAfterUpdates > 0 && static_cast<int>(ui_.ProgressTexts.size()) >= ui_.CancelAfterUpdates)
      cancelled_ = true;
  }
  TRecordingUserInterface& ui_;
  bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<TProgressWindow> TQuietUserInterface::CreateProgressWindow(const std::string&) {
  return std::make_unique<TQuietProgressWindow>();
}

std::unique_ptr<TProgressWindow> TRecordingUserInterface::CreateProgressWindow(const std::string&) {
  return std::make_unique<TRecordingProgressWindow>(*this);
}

}  // namespace kelsor
