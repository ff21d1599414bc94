/*
 * Passes status through small files: progress text and an end mark go out, a stop line comes in.
 */
#include "app/status_files.h"

#include <fstream>
#include <ostream>

namespace kelsor {

void WriteProgress(const std::string& progressFileName, const std::string& text, std::ostream& console) {
  if (progressFileName.empty()) {
    console << text << '\n' << std::flush;
    return;
  }
  std::ofstream out(progressFileName, std::ios::binary | std::ios::trunc);
  if (out.is_open()) out << text << "\r\n";
}

// True means the file could not be opened and stopLine is untouched; an empty file still gives
// false.
bool PollStopFile(const std::string& stopFileName, std::string& stopLine) {
  std::ifstream in(stopFileName, std::ios::binary);
  if (!in.is_open()) return true;
  std::string line;
  std::getline(in, line);
  // getline removes only the LF, so a CR LF ending leaves its CR here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  stopLine = line;
  return false;
}

void WriteSemaphoreFile(const std::string& semEndFileName) {
  std::ofstream out(semEndFileName, std::ios::binary | std::ios::trunc);
  if (out.is_open()) out << '1';
}

}  // namespace kelsor
