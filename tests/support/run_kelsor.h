#pragma once
// Runs the real kelsor binary in a folder, as a calling program would.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace kelsor::testing {

struct TKelsorRun {
  int Status = -1;  ///< exit status, or -1 when the process did not exit normally
  std::string Out;
  std::string Err;
};

/// Starts the program Binary with Arguments in Folder (its current folder), standard output and
/// error going to files of the folder. Environment entries are added to the child's environment.
/// A FileSizeLimit above 0 caps every file the child writes at that many bytes, as a full disk
/// would: a write beyond it fails.
inline pid_t StartProgram(const std::string& binary, const TTempFolder& folder, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment = {}, rlim_t fileSizeLimit = 0) {
  const std::string outName = folder / ".kelsor-stdout";
  const std::string errName = folder / ".kelsor-stderr";
  std::vector<std::string> args{binary};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.Path().c_str()) != 0) _exit(120);
    const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(121);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(122);
  }
  return pid;
}

/// Starts kelsor (see StartProgram).
inline pid_t StartKelsor(const TTempFolder& folder, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {},
                         rlim_t fileSizeLimit = 0) {
  return StartProgram(KELSOR_BINARY, folder, arguments, environment, fileSizeLimit);
}

/// Waits for a started run and collects its exit status and output.
inline TKelsorRun WaitForKelsor(const TTempFolder& folder, pid_t pid) {
  TKelsorRun run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  run.Out = ReadWholeFile(folder / ".kelsor-stdout");
  run.Err = ReadWholeFile(folder / ".kelsor-stderr");
  return run;
}

inline TKelsorRun RunKelsor(const TTempFolder& folder, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment = {}) {
  return WaitForKelsor(folder, StartKelsor(folder, arguments, environment));
}

#ifdef KELSOR_DB_BINARY
/// Runs kelsor-db in the folder and collects its exit status and output.
inline TKelsorRun RunKelsorDb(const TTempFolder& folder, const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment = {}) {
  return WaitForKelsor(folder, StartProgram(KELSOR_DB_BINARY, folder, arguments, environment));
}
#endif

/// Text with every From replaced by To, left to right.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

/// Copies a fixture of tests/data/app into the folder under its own name.
inline void CopyFixture(const TTempFolder& folder, const std::string& name) {
  folder.Write(name, ReadWholeFile(DataFile("app/" + name)));
}

}  // namespace kelsor::testing
