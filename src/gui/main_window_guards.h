#pragma once
// Scope guards of the main window's commands: the menu out of reach during a run, the run
// reachable for the close question, the menu brought in line when a command ends.

#include <QMenuBar>
#include <QTimer>
#include <functional>

#include "gui/main_window.h"
#include "gui/qt_run_reporter.h"

namespace kelsor {

/// While a run is in progress the menu is out of reach, so that no command can discard or replace
/// a set the run reads (the run keeps dispatching events, and the progress window stays usable).
class BusyGuard {
 public:
  BusyGuard(QMenuBar* bar, bool& busy) : bar_(bar), busy_(busy) {
    busy_ = true;
    bar_->setEnabled(false);
  }
  ~BusyGuard() {
    bar_->setEnabled(true);
    busy_ = false;
    // A close that waited for the run takes place now.
    if (auto* window = qobject_cast<MainWindow*>(bar_->window()); window != nullptr && window->CloseWhenIdle())
      QTimer::singleShot(0, window, &QWidget::close);
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  QMenuBar* bar_;
  bool& busy_;
};

/// Makes the run of one command reachable for the close question.
class ActiveRun {
 public:
  ActiveRun(QtRunReporter*& slot, QtRunReporter* run) : slot_(slot) { slot_ = run; }
  ~ActiveRun() { slot_ = nullptr; }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  QtRunReporter*& slot_;
};

/// Brings the menu in line with the loaded sets when a command ends, also by an error.
class MenuRefresh {
 public:
  explicit MenuRefresh(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  ~MenuRefresh() { refresh_(); }
  MenuRefresh(const MenuRefresh&) = delete;
  MenuRefresh& operator=(const MenuRefresh&) = delete;

 private:
  std::function<void()> refresh_;
};


}  // namespace kelsor
