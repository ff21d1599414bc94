#pragma once
// The unattended run: `kelsor COMMANDFILE`.

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>

namespace kelsor {

/// Process exit statuses of a batch run.
enum TBatchExitStatus : int {
  BatchSucceeded = 0,      ///< the S-matrix was computed and written
  BatchFailed = 1,         ///< a negative result code was reported
  BatchNotStarted = 2,     ///< invalid command file name or no progress file named
  BatchStopped = 3,        ///< the stop file ended the run
};

struct TBatchRunOptions {
  std::ostream* Out = nullptr;  ///< standard output: progress when no progress file is named
  std::ostream* Err = nullptr;  ///< standard error: the messages a desktop would show in a dialog
  /// The largest bit matrix in bytes; beyond it the result is written in the transposed layout.
  std::uint64_t MatrixByteLimit = std::numeric_limits<std::uint64_t>::max();
};

/// The text of `kelsor --help`: what the command file holds and where the full description is.
std::string BatchUsageText();

/// Reads the command file, checks the settings, optionally reads the element file, imports both
/// sets and computes the S-matrix with no window. Whatever happens, the run ends with a percentage
/// or a negative code in the progress file (or on Out) and with the semaphore file when one is
/// named. Answers the process exit status.
int RunBatch(const std::string& commandFileName, const TBatchRunOptions& options);

}  // namespace kelsor
