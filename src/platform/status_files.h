#pragma once
// The small files through which a batch run talks to the program that started it.

#include <iosfwd>
#include <string>

namespace kelsor {

/// Rewrites the progress file so that it holds exactly Text and CR LF. A file that cannot be
/// created is passed over silently. With no progress file named the text and a line end go to
/// Console instead.
void WriteProgress(const std::string& progressFileName, const std::string& text, std::ostream& console);

/// Looks for the stop file. When it cannot be opened the answer is true (go on) and StopLine keeps
/// its value; otherwise StopLine becomes its first line (empty for an empty file; a CR before the
/// line end is not part of it) and the answer is false (stop). The file is never deleted.
bool PollStopFile(const std::string& stopFileName, std::string& stopLine);

/// Creates (or empties) the semaphore file and writes the single character "1", no line end.
/// Best effort: a file that cannot be created is not reported.
void WriteSemaphoreFile(const std::string& semEndFileName);

}  // namespace kelsor
