#pragma once
// How a long run (an import, an S-matrix search, a batch run) talks to the person who started it.
//
// The run says what happens; the reporter decides how it reaches the person. On the desktop the
// progress lines fill a small progress window with a Cancel button and messages appear in message
// boxes; in batch mode nobody watches: the percentage goes to the progress file, the stop file
// is polled, warnings and failures go to standard error and everything else stays quiet.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/message_pump.h"

namespace kelsor {

/// The most lines one warning box lists.
inline constexpr std::size_t MaxLinesInOneWarning = 30;

class TRunReporter {
 public:
  virtual ~TRunReporter() = default;

  /// Opens the progress window of a run with its caption; CloseProgress closes it again.
  virtual void OpenProgress(const std::string& caption) = 0;
  /// The progress window's three lines: what is being done, the item, and the count so far.
  virtual void SetProgressTitle(const std::string& text) = 0;
  virtual void SetProgressItem(const std::string& text) = 0;
  virtual void SetProgressGeneral(const std::string& text) = 0;
  /// Greys out Cancel once the run can no longer be cancelled (it is writing its result).
  virtual void DisableCancel() = 0;
  virtual void CloseProgress() = 0;

  /// The run has begun a new part and Percent of it is done: batch mode writes the percentage to
  /// the progress file after polling the stop file. Answers whether the run may go on.
  virtual bool ReportPercent(int percent) = 0;
  /// Called after every step of a run: dispatches at most one pending window message. Answers
  /// whether the run may go on (false once Cancel was pressed).
  virtual bool KeepGoing() = 0;
  /// After the run was stopped: whether the part of the result computed so far is written
  /// (a stop file whose first line is "1").
  virtual bool KeepsPartialResult() const = 0;

  /// A message for someone at the screen (a summary, the search time); batch mode keeps quiet.
  virtual void Inform(const std::string& text, const std::string& caption) = 0;
  /// Something the user must know although the run goes on: a box captioned "Warning", or a
  /// "Warning: " line on standard error. A carriage return in Text starts a new line.
  virtual void Warn(const std::string& text) = 0;
  /// Why something failed: a box captioned "Error", or a line on standard error.
  virtual void Fail(const std::string& text) = 0;
  /// A list of warnings of one kind: on the desktop one box, Heading above at most
  /// MaxLinesInOneWarning lines and the count of the rest; in batch mode one warning line each.
  virtual void WarnEach(const std::string& heading, const std::vector<std::string>& lines);
  /// A notice about the result being written (such as its transposed layout): a box captioned
  /// "Warning" on the desktop; in batch mode, where nobody reads a box, the notice heads the
  /// result file. Answers the line the run writes at the head of the result file, empty for none.
  virtual std::string ResultNotice(const std::string& text) = 0;

  /// The pump that work deep inside a step (the ring perception) calls.
  virtual TMessagePump& Pump() = 0;
};

/// Batch mode: no window. The percentage goes to the progress file (or to Console when no
/// progress file is named), the stop file is polled before each part, warnings go to Err, one
/// output line per line of their text. A failure ends the batch run with a code, and the batch
/// run names it on Err with the setting it concerns: the run's own failure texts stay quiet.
class TBatchReporter final : public TRunReporter {
 public:
  TBatchReporter(std::ostream& console, std::ostream& err) : console_(console), err_(err) {}
  /// The progress file (none: Console) and the stop file, once the command file named them.
  void UseStatusFiles(std::string progressFileName, std::string stopFileName);

  void OpenProgress(const std::string&) override {}
  void SetProgressTitle(const std::string&) override {}
  void SetProgressItem(const std::string&) override {}
  void SetProgressGeneral(const std::string&) override {}
  void DisableCancel() override {}
  void CloseProgress() override {}
  bool ReportPercent(int percent) override;
  bool KeepGoing() override { return true; }
  bool KeepsPartialResult() const override { return stopLine_ == "1"; }
  void Inform(const std::string&, const std::string&) override {}
  void Warn(const std::string& text) override;
  void Fail(const std::string&) override {}
  void WarnEach(const std::string& heading, const std::vector<std::string>& lines) override;
  std::string ResultNotice(const std::string& text) override { return text; }
  TMessagePump& Pump() override { return pump_; }

  /// Writes Text on the error stream, a carriage return starting a new line.
  void Say(const std::string& text);
  /// Whether a percentage could not be written to the progress file.
  bool ProgressWriteFailed() const { return progressWriteFailed_; }

 private:
  std::string progressFileName_;
  std::string resolvedProgressFileName_;  ///< where the progress file's name leads (links followed)
  std::string stopFileName_;
  std::ostream& console_;
  std::ostream& err_;
  std::string stopLine_;
  bool stopped_ = false;
  bool progressWriteFailed_ = false;
  TQuietMessagePump pump_;
};

/// Records what a run reports, for tests. CancelAfterUpdates > 0 presses Cancel once that many
/// progress lines have been set; StopAtPercentCall > 0 stops the run at that call of ReportPercent;
/// StopAtQuestion > 0 answers no from that call of KeepGoing on (Questions counts the calls).
class TRecordingReporter final : public TRunReporter {
 public:
  struct Message {
    std::string Text;
    std::string Caption;
  };
  std::vector<Message> Messages;        ///< every Inform, Warn ("Warning") and Fail ("Error")
  std::vector<std::string> ProgressTexts;  ///< every progress line set, in order
  std::vector<int> Percentages;         ///< every ReportPercent
  std::vector<std::string> Captions;    ///< every progress window opened
  int CancelAfterUpdates = 0;
  int StopAtPercentCall = 0;
  int StopAtQuestion = 0;
  int Questions = 0;
  bool PartialResult = false;
  bool UnattendedRun = false;  ///< a result notice goes into the result file, as in batch mode
  bool ProgressOpen = false;
  bool CancelDisabled = false;

  void OpenProgress(const std::string& caption) override;
  void SetProgressTitle(const std::string& text) override { Record(text); }
  void SetProgressItem(const std::string& text) override { Record(text); }
  void SetProgressGeneral(const std::string& text) override { Record(text); }
  void DisableCancel() override { CancelDisabled = true; }
  void CloseProgress() override { ProgressOpen = false; }
  bool ReportPercent(int percent) override;
  bool KeepGoing() override;
  bool KeepsPartialResult() const override { return PartialResult; }
  void Inform(const std::string& text, const std::string& caption) override { Messages.push_back({text, caption}); }
  void Warn(const std::string& text) override { Messages.push_back({text, "Warning"}); }
  void Fail(const std::string& text) override { Messages.push_back({text, "Error"}); }
  void WarnEach(const std::string& heading, const std::vector<std::string>& lines) override;
  std::string ResultNotice(const std::string& text) override;
  TMessagePump& Pump() override { return pump_; }

 private:
  void Record(const std::string& text);
  bool cancelled_ = false;
  TQuietMessagePump pump_;
};

}  // namespace kelsor
