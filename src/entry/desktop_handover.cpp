#include "entry/desktop_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// Where the installed desktop program lies, seen from the folder of the installed kelsor.
#ifndef KELSOR_DESKTOP_FROM_BINDIR
#define KELSOR_DESKTOP_FROM_BINDIR "../libexec/kelsor"
#endif

namespace kelsor {
namespace {

constexpr const char* DesktopProgramName = "kelsor-desktop";

/// The folder of the running executable, as the kernel knows it (never taken from argv[0] or the
/// environment, which whoever starts kelsor chooses); false when it cannot be read.
bool ExecutableFolder(std::string& folder) {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return false;
  path.resize(static_cast<std::size_t>(length));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  folder = path.substr(0, slash);
  return true;
}

}  // namespace

bool IsDesktopCommandLine(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '\0') return true;
  return std::strcmp(argv[1], "--open") == 0 || std::strcmp(argv[1], "--draw") == 0;
}

int HandOverToDesktop(char** argv) {
  std::string folder;
  if (!ExecutableFolder(folder)) {
    std::fprintf(stderr, "kelsor: cannot find the desktop program %s: the folder of this program is unknown (%s).\n",
                 DesktopProgramName, std::strerror(errno));
    return 2;
  }
  const std::string candidates[] = {folder + "/" + DesktopProgramName,
                                    folder + "/" KELSOR_DESKTOP_FROM_BINDIR "/" + DesktopProgramName};
  for (const std::string& candidate : candidates) {
    std::fflush(nullptr);
    ::execv(candidate.c_str(), argv);
    // Only a program that is not there sends the search on; one that is there but cannot start
    // is named with the reason.
    if (errno == ENOENT || errno == ENOTDIR) continue;
    std::fprintf(stderr, "kelsor: cannot start the desktop program %s: %s.\n", candidate.c_str(), std::strerror(errno));
    return 2;
  }
  std::fprintf(stderr,
               "kelsor: the desktop is not installed: there is no %s in %s or %s.\n"
               "This kelsor runs command files only (kelsor COMMANDFILE; see kelsor --help).\n",
               DesktopProgramName, folder.c_str(), (folder + "/" KELSOR_DESKTOP_FROM_BINDIR).c_str());
  return 2;
}

}  // namespace kelsor
