#include "platform/status_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "chem/files.h"

namespace kelsor {

bool WriteProgress(const std::string& progressFileName, const std::string& text, std::ostream& console) {
  if (progressFileName.empty()) {
    console << text << '\n' << std::flush;
    return true;
  }
  return ReplaceFileContent(progressFileName, text + "\r\n");
}

bool PollStopFile(const std::string& stopFileName, std::string& stopLine) {
  // Opened without waiting: a named pipe with no writer would block an ordinary open for ever.
  const int fd = ::open(stopFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    stopLine.clear();
    return false;
  }
  // The first line; the rest of the file does not matter.
  std::string line;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    const std::string piece(buffer, static_cast<std::size_t>(got));
    const auto end = piece.find('\n');
    line += piece.substr(0, end);
    if (end != std::string::npos || line.size() > 65536) break;
  }
  ::close(fd);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  stopLine = line;
  return false;
}

bool WriteSemaphoreFile(const std::string& semEndFileName) { return ReplaceFileContent(semEndFileName, "1"); }

bool RemoveStaleSemaphoreFile(const std::string& semEndFileName) {
  if (KindOfFile(semEndFileName) != TFileKind::Regular) return KindOfFile(semEndFileName) == TFileKind::Missing;
  return ::unlink(ResolvedOutputPath(semEndFileName).c_str()) == 0;
}

std::string StatusFileProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (KindOfFile(path)) {
    case TFileKind::Folder:
      return "a folder, not a file";
    case TFileKind::Special:
      return SpecialFileDescription(path) + ", not a regular file";
    case TFileKind::Regular:
      if (access(path.c_str(), W_OK) != 0) return "no permission to write it";
      break;
    case TFileKind::Missing:
      break;
  }
  const fs::path parent = fs::path(ResolvedOutputPath(path)).parent_path();
  const fs::path named = fs::path(path).parent_path();
  const std::string folder = named.empty() ? "." : named.string();
  if (!fs::exists(parent, error)) return "the folder " + folder + " does not exist";
  if (!fs::is_directory(parent, error)) return folder + " is not a folder";
  if (access(parent.c_str(), W_OK | X_OK) != 0) return "no permission to create files in the folder " + folder;
  return "";
}

}  // namespace kelsor
