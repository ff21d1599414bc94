#pragma once
// How a run inside the module reaches Python: the progress callback, Ctrl+C, and warnings.
//
// The run works with the interpreter lock released. The reporter's calls come on the thread that
// started the run; those that must talk to Python take the lock for a moment. Warnings and
// failures are kept until the run is over and the lock is held again.

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_reporter.h"

namespace kelsor::python {

class TPythonReporter final : public TRunReporter {
 public:
  /// Progress: a callable taking the percentage done, or None.
  explicit TPythonReporter(pybind11::object progress = pybind11::none());
  ~TPythonReporter() override;

  void OpenProgress(const std::string&) override {}
  void SetProgressTitle(const std::string&) override {}
  void SetProgressItem(const std::string&) override {}
  void SetProgressGeneral(const std::string&) override {}
  void DisableCancel() override {}
  void CloseProgress() override {}
  /// Calls the progress callback and looks for Ctrl+C.
  bool ReportPercent(int percent) override;
  /// Looks for Ctrl+C every few tens of milliseconds (taking the lock for each call would cost
  /// more than many a pair).
  bool KeepGoing() override;
  bool KeepsPartialResult() const override { return false; }
  void Inform(const std::string&, const std::string&) override {}
  void Warn(const std::string& text) override { warnings_.push_back(text); }
  void Fail(const std::string& text) override { failures_.push_back(text); }
  void WarnEach(const std::string&, const std::vector<std::string>& lines) override;
  /// The module keeps no result file: a notice about its layout is a warning.
  std::string ResultNotice(const std::string& text) override;
  TMessagePump& Pump() override { return pump_; }

  /// Whether the run was stopped (Ctrl+C, or the callback raised).
  bool Stopped() const { return stopped_; }
  /// Raises what stopped the run, if anything did. Needs the lock.
  void RaisePending();
  /// Issues every warning through Python's warnings module (category KelsorWarning); raises when
  /// the warnings filter turns one into an error. Needs the lock.
  void IssueWarnings();
  /// The failures of the run joined by lines.
  std::string FailureText() const;

 private:
  /// Takes the lock and runs the signal handlers; false (and the error kept) when one raised.
  bool CheckSignals();

  pybind11::object progress_;
  std::optional<pybind11::error_already_set> pending_;
  std::vector<std::string> warnings_;
  std::vector<std::string> failures_;
  bool stopped_ = false;
  std::uint32_t calls_ = 0;
  std::chrono::steady_clock::time_point lastCheck_;
  TQuietMessagePump pump_;
};

/// Issues Text as a KelsorWarning; raises when the filter turns it into an error. Needs the lock.
void IssueWarning(const std::string& text);

/// A system text: carriage returns as line breaks.
std::string WithLineBreaks(std::string text);

}  // namespace kelsor::python
