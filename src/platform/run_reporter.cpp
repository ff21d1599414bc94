/*
 * Delivers a run's percentages and warnings, in batch mode to a status file or stream, in tests to
 * vectors that can be inspected. In both reporters a stop is latched: once ReportPercent has
 * answered false, its later calls do too. UseStatusFiles has to come before the first
 * ReportPercent, or the percentages go to the console and no named stop file is polled. Lists of
 * warnings end in Warn, joined into one text or passed on line by line.
 */
#include "platform/run_reporter.h"

#include <ostream>
#include <string>
#include <utility>

#include "chem/files.h"
#include "chem/scanning.h"
#include "platform/status_files.h"

namespace kelsor {

void TBatchReporter::UseStatusFiles(std::string progressFileName, std::string stopFileName) {
  progressFileName_ = std::move(progressFileName);
  stopFileName_ = std::move(stopFileName);
  // Resolved once for all the percentages of the run.
  resolvedProgressFileName_ = ResolvedOutputPath(progressFileName_);
}

bool TBatchReporter::ReportPercent(int percent) {
  // After a stop the file is not polled again, so stopLine_ keeps the line KeepsPartialResult
  // tests even if the file changes later.
  if (!stopped_ && !PollStopFile(stopFileName_, stopLine_)) stopped_ = true;
  const std::string text = IntToText(percent, 4);
  const bool written = progressFileName_.empty() ? WriteProgress(progressFileName_, text, console_)
                                                 : ReplaceResolvedFileContent(resolvedProgressFileName_, text + "\r\n");
  // A failed write is only remembered; the answer depends on the stop file alone.
  if (!written) progressWriteFailed_ = true;
  return !stopped_;
}

void TBatchReporter::Say(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      // Empty pieces are dropped: "a\r\rb" gives the two lines a and b.
      if (!line.empty()) err_ << line << '\n';
      line.clear();
    } else {
      line += c;
    }
  }
  // The last piece has no carriage return after it to trigger its output.
  if (!line.empty()) err_ << line << '\n';
  err_.flush();
}

void TRunReporter::WarnEach(const std::string& heading, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text = heading;
  // With 32 lines, 30 are listed and the text ends in "... and 2 more."
  for (std::size_t i = 0; i < lines.size() && i < MaxLinesInOneWarning; ++i) text += '\r' + lines[i];
  if (lines.size() > MaxLinesInOneWarning)
    text += "\r... and " + std::to_string(lines.size() - MaxLinesInOneWarning) + " more.";
  Warn(text);
}

void TBatchReporter::Warn(const std::string& text) { Say("Warning: " + text); }

void TBatchReporter::WarnEach(const std::string&, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Warn(line);
}

void TRecordingReporter::WarnEach(const std::string& heading, const std::vector<std::string>& lines) {
  if (!UnattendedRun) {
    TRunReporter::WarnEach(heading, lines);
    return;
  }
  for (const std::string& line : lines) Warn(line);
}

std::string TRecordingReporter::ResultNotice(const std::string& text) {
  if (UnattendedRun) return text;
  Warn(text);
  return "";
}

void TRecordingReporter::OpenProgress(const std::string& caption) {
  Captions.push_back(caption);
  ProgressOpen = true;
}

bool TRecordingReporter::ReportPercent(int percent) {
  Percentages.push_back(percent);
  // The call is recorded before the test, so a setting of 1 stops the very first call.
  if (StopAtPercentCall > 0 && static_cast<int>(Percentages.size()) >= StopAtPercentCall) cancelled_ = true;
  return !cancelled_;
}

bool TRecordingReporter::KeepGoing() {
  ++Questions;
  if (StopAtQuestion > 0 && Questions >= StopAtQuestion) cancelled_ = true;
  return !cancelled_;
}

void TRecordingReporter::Record(const std::string& text) {
  ProgressTexts.push_back(text);
  // Title, item and general lines share this count, and the flag set here also makes KeepGoing and
  // ReportPercent answer false.
  if (CancelAfterUpdates > 0 && static_cast<int>(ProgressTexts.size()) >= CancelAfterUpdates) cancelled_ = true;
}

}  // namespace kelsor
