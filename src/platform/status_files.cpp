#include "platform/status_files.h"

#include <fstream>
#include <ostream>

#include "chem/line_source.h"

namespace kelsor {

void WriteProgress(const std::string& progressFileName, const std::string& text, std::ostream& console) {
  if (progressFileName.empty()) {
    console << text << '\n' << std::flush;
    return;
  }
  std::ofstream out(progressFileName, std::ios::binary | std::ios::trunc);
  if (out.is_open()) out << text << "\r\n";
}

bool PollStopFile(const std::string& stopFileName, std::string& stopLine) {
  TLineSource in(stopFileName);
  if (!in.IsOpen()) return true;
  stopLine = in.ReadLine();
  return false;
}

void WriteSemaphoreFile(const std::string& semEndFileName) {
  std::ofstream out(semEndFileName, std::ios::binary | std::ios::trunc);
  if (out.is_open()) out << '1';
}

}  // namespace kelsor
