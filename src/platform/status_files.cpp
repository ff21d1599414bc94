/*
 * Writes the progress and semaphore files, reads the stop file and probes whether a path could be
 * written. Failed writes come back as false, so the caller decides what to tell the user.
 */
#include "platform/status_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "chem/line_source.h"

namespace kelsor {

bool WriteProgress(const std::string& progressFileName, const std::string& text, std::ostream& console) {
  if (progressFileName.empty()) {
    console << text << '\n' << std::flush;
    return true;
  }
  std::ofstream out(progressFileName, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out << text << "\r\n";
  // Closing flushes the buffer, so an error such as a full disk may show in the stream state only
  // afterwards.
  out.close();
  return !out.fail();
}

bool PollStopFile(const std::string& stopFileName, std::string& stopLine) {
  TLineSource in(stopFileName);
  if (!in.IsOpen()) return true;
  // A stop file that cannot be read as lines still stops the run, without the partial result.
  try {
    stopLine = in.ReadLine();
  } catch (const EStructureImportError&) {
    // Cleared so that no earlier "1" is taken as a wish to keep the partial result.
    stopLine.clear();
  }
  return false;
}

bool WriteSemaphoreFile(const std::string& semEndFileName) {
  std::ofstream out(semEndFileName, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out << '1';
  out.close();
  return !out.fail();
}

std::string StatusFileProblem(const std::string& path) {
  namespace fs = std::filesystem;
  // With an error code the queries do not throw; one that fails counts as false.
  std::error_code error;
  if (fs::is_directory(path, error)) return "a folder, not a file";
  if (fs::exists(path, error)) return access(path.c_str(), W_OK) == 0 ? "" : "no permission to write it";
  const fs::path parent = fs::path(path).parent_path();
  // A bare name such as "progress.txt" has no parent path, so the current directory is tested.
  const std::string folder = parent.empty() ? "." : parent.string();
  if (!fs::exists(folder, error)) return "the folder " + folder + " does not exist";
  if (!fs::is_directory(folder, error)) return folder + " is not a folder";
  // Creating an entry in a directory takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return "no permission to create files in the folder " + folder;
  return "";
}

}  // namespace kelsor
