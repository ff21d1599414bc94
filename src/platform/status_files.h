#pragma once
// The small files through which a batch run talks to the program that started it. The progress
// and semaphore files are written under a temporary name in their folder and renamed into place,
// so that the starting program never reads half a file.

#include <iosfwd>
#include <string>

namespace kelsor {

/// Rewrites the progress file so that it holds exactly Text and CR LF. With no progress file named
/// the text and a line end go to Console instead. Answers false when the file could not be
/// written; nothing is reported here.
bool WriteProgress(const std::string& progressFileName, const std::string& text, std::ostream& console);

/// Looks for the stop file. When it cannot be opened the answer is true (go on) and StopLine keeps
/// its value; otherwise StopLine becomes its first line (empty for an empty file; a CR before the
/// line end is not part of it) and the answer is false (stop). The file is never deleted. Something
/// other than a regular file (a named pipe) stops the run with an empty StopLine, unread: looking
/// never waits.
bool PollStopFile(const std::string& stopFileName, std::string& stopLine);

/// Writes the semaphore file so that it holds the single character "1", no line end. Answers
/// false when the file could not be written; nothing is reported here.
bool WriteSemaphoreFile(const std::string& semEndFileName);

/// Removes a semaphore file left by an earlier run, so that it cannot be taken for the end of this
/// one. Only a regular file is removed; false when one stays.
bool RemoveStaleSemaphoreFile(const std::string& semEndFileName);

/// Why a status file could not be written under Path, without writing anything: "a folder, not a
/// file", "a named pipe (FIFO), not a regular file" (any special file), "no permission to write
/// it", "the folder X does not exist", "no permission to create files in the folder X" (the file
/// is written beside itself and renamed); empty when nothing is known to stand in the way.
std::string StatusFileProblem(const std::string& path);

}  // namespace kelsor
