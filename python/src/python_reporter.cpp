/*
 * Carries events between a run that works without the interpreter lock and Python. A stop, whether
 * from a signal handler or from the progress callback, is kept in pending_ and stopped_, after
 * which the progress calls answer false without touching Python again. Warnings and failures are
 * only collected; once the run is over, the caller holds the lock and calls RaisePending first,
 * then FailureText or IssueWarnings.
 */
#include "python_reporter.h"

#include "bindings.h"

namespace py = pybind11;

namespace kelsor::python {
namespace {

/// How often KeepGoing looks at the clock, and how long it lets pass between two looks for Ctrl+C.
constexpr std::uint32_t CallsBetweenClockReads = 8;
constexpr std::chrono::milliseconds SignalInterval{40};

}  // namespace

std::string WithLineBreaks(std::string text) {
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

void IssueWarning(const std::string& text) {
  if (PyErr_WarnEx(WarningCategory().ptr(), WithLineBreaks(text).c_str(), 2) != 0) throw py::error_already_set();
}

TPythonReporter::TPythonReporter(py::object progress)
    : progress_(std::move(progress)), lastCheck_(std::chrono::steady_clock::now()) {}

TPythonReporter::~TPythonReporter() {
  // The callback and a kept error belong to the interpreter: released under its lock.
  py::gil_scoped_acquire lock;
  pending_.reset();
  progress_ = py::object();
}

bool TPythonReporter::CheckSignals() {
  if (stopped_) return false;
  py::gil_scoped_acquire lock;
  if (PyErr_CheckSignals() != 0) {
    // The default constructor of error_already_set fetches the Python error just raised and clears
    // it from the interpreter, so it can be thrown later.
    pending_.emplace();
    stopped_ = true;
  }
  return !stopped_;
}

bool TPythonReporter::ReportPercent(int percent) {
  if (!CheckSignals()) return false;
  if (progress_.is_none()) return true;
  py::gil_scoped_acquire lock;
  try {
    progress_(percent);
  } catch (py::error_already_set& error) {
    pending_.emplace(std::move(error));
    stopped_ = true;
  }
  return !stopped_;
}

bool TPythonReporter::KeepGoing() {
  if (stopped_) return false;
  // Seven of eight calls end here; the eighth reads the clock, and the lock is taken only if 40 ms
  // have passed since the last look.
  if (++calls_ % CallsBetweenClockReads != 0) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastCheck_ < SignalInterval) return true;
  lastCheck_ = now;
  return CheckSignals();
}

void TPythonReporter::WarnEach(const std::string&, const std::vector<std::string>& lines) {
  warnings_.insert(warnings_.end(), lines.begin(), lines.end());
}

std::string TPythonReporter::ResultNotice(const std::string& text) {
  Warn(text);
  return "";
}

void TPythonReporter::RaisePending() {
  if (!pending_) return;
  // Moved out and reset before the throw, so the same error is raised only once.
  py::error_already_set error = std::move(*pending_);
  pending_.reset();
  throw error;
}

void TPythonReporter::IssueWarnings() {
  std::vector<std::string> warnings;
  // The list is emptied first: if one warning raises, the rest are dropped and not issued by a
  // later call.
  warnings.swap(warnings_);
  for (const std::string& text : warnings) IssueWarning(text);
}

std::string TPythonReporter::FailureText() const {
  std::string text;
  for (const std::string& failure : failures_) text += (text.empty() ? "" : "\n") + WithLineBreaks(failure);
  return text;
}

}  // namespace kelsor::python
