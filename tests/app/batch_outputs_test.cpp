// No output of a batch run destroys a file: outputs that name each other, the stop file, an input
// or a database's file in any case are refused; special files are refused without waiting; a run
// killed right before it renames its result leaves the earlier files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <thread>

#include "chem/files.h"
#include "support/run_kelsor.h"

namespace kelsor {
namespace {

using testing::CopyFixture;
using testing::DataFile;
using testing::ReadWholeFile;
using testing::TTempFolder;

namespace fs = std::filesystem;

/// Command file lines with CR LF ends.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct TTimedRun {
  bool Finished = false;  ///< ended within the time allowed
  int Status = -1;        ///< exit status, -1 when killed by a signal
  int Signal = 0;         ///< the signal that ended it
  std::string Out;
  std::string Err;
};

/// Runs kelsor and gives up (killing it) after Seconds: a run that waits for a pipe fails here
/// instead of hanging the suite.
TTimedRun RunWithin(const TTempFolder& folder, const std::vector<std::string>& arguments, int seconds,
                    const std::map<std::string, std::string>& environment = {}) {
  const pid_t pid = testing::StartKelsor(folder, arguments, environment);
  TTimedRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.Finished = true;
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  run.Out = ReadWholeFile(folder / ".kelsor-stdout");
  run.Err = ReadWholeFile(folder / ".kelsor-stderr");
  return run;
}

/// Every regular file of the folder but kelsor's own output, with its content.
std::map<std::string, std::string> FilesOf(const TTempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_symlink() && entry.is_regular_file() && name.rfind(".kelsor-", 0) != 0)
      files[name] = ReadWholeFile(entry.path().string());
  }
  return files;
}

const std::string Sub = "Substr File=two_fragments.sdf";
const std::string Mol = "Structure File=three_molecules.sdf";
const std::string Db = "Structure File=lib.slb";  // the database lib.slb with lib.idn
const std::string Res = "Result File=result.txt";
const std::string Prog = "Progress File=progress.txt";
const std::string Stop = "Stop File=stop.txt";
const std::string Sem = "Sem End File=ready.txt";

constexpr const char* OnStdout = nullptr;

struct TRefusalCase {
  const char* Name;
  std::string CommandFile;
  const char* Special;   // a file made a named pipe before the run, or null
  int Status;
  const char* Progress;  // the code in progress.txt, or OnStdout: the run had no progress file
  const char* Stdout;
  const char* StderrHas;
};

void PrintTo(const TRefusalCase& c, std::ostream* out) { *out << c.Name; }

const TRefusalCase RefusalCases[] = {
    // Each output against each output checked before it (progress, result, semaphore) and the stop file.
    {"Result file that is the progress file", Lines({Sub, Mol, "Result File=progress.txt", Prog, Stop, Sem}), nullptr,
     1, "-4\r\n", "", "Result File: progress.txt: the same file as the Progress File; it is refused so that one "
                      "output does not overwrite another."},
    {"Result file that is the progress file under another name",
     Lines({Sub, Mol, "Result File=./sub/../progress.txt", Prog, Stop, Sem}), nullptr, 1, "-4\r\n", "",
     "Result File: ./sub/../progress.txt: the same file as the Progress File progress.txt;"},
    {"Result file that is the stop file", Lines({Sub, Mol, "Result File=stop.txt", Prog, Stop, Sem}), nullptr, 1,
     "-4\r\n", "", "Result File: stop.txt: the same file as the Stop File; it is refused so that the run does not "
                   "write the file that stops it."},
    {"Semaphore file that is the result file", Lines({Sub, Mol, Res, Prog, Stop, "Sem End File=result.txt"}),
     nullptr, 1, "-16\r\n", "", "Sem End File: result.txt: the same file as the Result File;"},
    {"Semaphore file that is the progress file", Lines({Sub, Mol, Res, Prog, Stop, "Sem End File=progress.txt"}),
     nullptr, 1, "-16\r\n", "", "Sem End File: progress.txt: the same file as the Progress File;"},
    {"Semaphore file that is the stop file", Lines({Sub, Mol, Res, Prog, Stop, "Sem End File=stop.txt"}), nullptr, 1,
     "-16\r\n", "", "Sem End File: stop.txt: the same file as the Stop File;"},
    {"Progress file that is the stop file", Lines({Sub, Mol, Res, "Progress File=stop.txt", Stop, Sem}), nullptr, 2,
     OnStdout, "-1\n", "Progress File: stop.txt: the same file as the Stop File;"},
    {"Result file through a link to the progress file", Lines({Sub, Mol, "Result File=to-progress.txt", Prog, Stop, Sem}),
     nullptr, 1, "-4\r\n", "", "Result File: to-progress.txt: the same file as the Progress File progress.txt;"},
    // A database opens lib.slb and lib.idn here; no output may be either, nor lib.SLB or lib.IDN,
    // which a later run would open in their place.
    {"Result file that is the index of the database", Lines({Sub, Db, "Result File=lib.idn", Prog, Stop, Sem}),
     nullptr, 1, "-4\r\n", "", "Result File: lib.idn: the same file as the Structure File;"},
    {"Result file that is the index of the database in upper case",
     Lines({Sub, Db, "Result File=lib.IDN", Prog, Stop, Sem}), nullptr, 1, "-4\r\n", "",
     "Result File: lib.IDN: a file of the database lib named by the Structure File"},
    {"Semaphore file that is the data file of the database in mixed case",
     Lines({Sub, Db, Res, Prog, Stop, "Sem End File=lib.Slb"}), nullptr, 1, "-16\r\n", "",
     "Sem End File: lib.Slb: a file of the database lib named by the Structure File"},
    {"Progress file that is the index of the database", Lines({Sub, Db, Res, "Progress File=lib.idn", Stop, Sem}),
     nullptr, 2, OnStdout, "-1\n", "Progress File: lib.idn: the same file as the Structure File;"},
    {"Result file that is the index of a substructure database",
     Lines({"Substr File=lib.slb", Mol, "Result File=./lib.idn", Prog, Stop, Sem}), nullptr, 1, "-4\r\n", "",
     "Result File: ./lib.idn: the same file as the Substr File lib.idn;"},
    // Named pipes and other special files are refused, never opened: the run cannot hang on one.
    {"Result file that is a named pipe", Lines({Sub, Mol, Res, Prog, Stop, Sem}), "result.txt", 1, "-4\r\n", "",
     "Result File: result.txt: a named pipe (FIFO), not a regular file."},
    {"Progress file that is a named pipe", Lines({Sub, Mol, Res, Prog, Stop, Sem}), "progress.txt", 2, OnStdout,
     "-1\n", "Progress File: progress.txt: cannot be written: a named pipe (FIFO), not a regular file."},
    {"Semaphore file that is a named pipe", Lines({Sub, Mol, Res, Prog, Stop, Sem}), "ready.txt", 1, "-16\r\n", "",
     "Sem End File: ready.txt: cannot be written: a named pipe (FIFO), not a regular file."},
    {"Stop file that is a named pipe", Lines({Sub, Mol, Res, Prog, Stop, Sem}), "stop.txt", 1, "-8\r\n", "",
     "Stop File: stop.txt: a named pipe (FIFO), not a regular file."},
    {"Substructure file that is a named pipe", Lines({"Substr File=pipe.sdf", Mol, Res, Prog, Stop, Sem}), "pipe.sdf",
     1, "-1\r\n", "", "Substr File: pipe.sdf: a named pipe (FIFO), not a regular file."},
    {"Structure file that is a named pipe", Lines({Sub, "Structure File=pipe.sdf", Res, Prog, Stop, Sem}), "pipe.sdf",
     1, "-2\r\n", "", "Structure File: pipe.sdf: a named pipe (FIFO), not a regular file."},
    {"Index file of a database that is a named pipe", Lines({Sub, "Structure File=piped.SLB", Res, Prog, Stop, Sem}),
     "piped.IDN", 1, "-2\r\n", "", "Structure File: piped.IDN: a named pipe (FIFO), not a regular file."},
    {"Element file that is a named pipe", Lines({Sub, Mol, Res, Prog, Stop, Sem, "Elementtable=pipe.txt"}), "pipe.txt",
     1, "-32\r\n", "", "Elementtable: pipe.txt: a named pipe (FIFO), not a regular file."},
};

class BatchOutputRefusal : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(BatchOutputRefusal, RefusesBeforeWritingAndLeavesEveryFileAsItWas) {
  const TRefusalCase& c = GetParam();
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  const std::string database = DataFile("database/three");
  folder.Write("lib.slb", ReadWholeFile(database + ".SLB"));
  folder.Write("lib.idn", ReadWholeFile(database + ".IDN"));
  folder.Write("piped.SLB", ReadWholeFile(database + ".SLB"));
  fs::create_directory(folder / "sub");
  fs::create_symlink("progress.txt", folder / "to-progress.txt");  // leads nowhere until progress.txt exists
  folder.Write("job.cmd", c.CommandFile);
  if (c.Special) {
    ASSERT_EQ(mkfifo((folder / c.Special).c_str(), 0644), 0);
  }
  const auto before = FilesOf(folder);

  const TTimedRun run = RunWithin(folder, {"job.cmd"}, 60);

  ASSERT_TRUE(run.Finished) << "the run hangs";
  EXPECT_EQ(run.Status, c.Status) << run.Err;
  EXPECT_NE(run.Err.find(c.StderrHas), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out, c.Stdout);
  if (c.Progress) {
    EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), c.Progress);
  }
  // Nothing was computed, and every file the run found is byte for byte as it was.
  const auto after = FilesOf(folder);
  for (const auto& [name, content] : before) {
    SCOPED_TRACE(name);
    ASSERT_EQ(after.count(name), 1u);
    EXPECT_EQ(after.at(name), content);
  }
  for (const auto& [name, content] : after) {
    SCOPED_TRACE(name);
    if (before.count(name) != 0) continue;
    EXPECT_TRUE(name == "progress.txt" || name == "ready.txt") << "a new file, or a temporary file left behind";
  }
  if (c.Special) {
    EXPECT_EQ(KindOfFile(folder / c.Special), TFileKind::Special);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchOutputRefusal, ::testing::ValuesIn(RefusalCases), [](const auto& param) {
  std::string name;
  for (const char* p = param.param.Name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

/// The files of an earlier, successful run.
void WriteEarlierRun(const TTempFolder& folder) {
  folder.Write("result.txt", "old result\r\n");
  folder.Write("progress.txt", " 100\r\n");
  folder.Write("ready.txt", "1");
}

TEST(BatchRunKilledBeforeItsRename, LeavesTheEarlierResultWholeAndNoSemaphore) {
  struct TKillCase {
    const char* Name;
    const char* StopFile;     // content of stop.txt, or null
    const char* MatrixLimit;  // KELSOR_MATRIX_BYTE_LIMIT, or null
  };
  for (const TKillCase& c : {TKillCase{"normal layout", nullptr, nullptr},
                             TKillCase{"transposed layout, written during the search", nullptr, "1"},
                             TKillCase{"partial result asked for by the stop file", "1", nullptr}}) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
    folder.Write("job.cmd", Lines({Sub, Mol, Res, Prog, Stop, Sem, "S-Matrix Param=23"}));
    if (c.StopFile) folder.Write("stop.txt", c.StopFile);
    WriteEarlierRun(folder);
    const auto before = FilesOf(folder);
    std::map<std::string, std::string> environment{{StopBeforeRenameVariable, "result.txt"}};
    if (c.MatrixLimit) environment["KELSOR_MATRIX_BYTE_LIMIT"] = c.MatrixLimit;

    const TTimedRun killed = RunWithin(folder, {"job.cmd"}, 60, environment);

    ASSERT_TRUE(killed.Finished);
    EXPECT_EQ(killed.Signal, SIGKILL) << killed.Err;
    EXPECT_EQ(ReadWholeFile(folder / "result.txt"), "old result\r\n");
    // The semaphore of the earlier run went first: nobody takes the killed run for a finished one.
    EXPECT_FALSE(fs::exists(folder / "ready.txt"));
    for (const auto& [name, content] : before) {
      if (name == "ready.txt" || name == "progress.txt") continue;
      SCOPED_TRACE(name);
      EXPECT_EQ(ReadWholeFile(folder / name), content);
    }

    // The next run replaces the result whole, whatever the killed one left behind.
    const TTimedRun next = RunWithin(folder, {"job.cmd"}, 60, c.MatrixLimit ? std::map<std::string, std::string>{
                                                                                  {"KELSOR_MATRIX_BYTE_LIMIT", "1"}}
                                                                            : std::map<std::string, std::string>{});
    ASSERT_TRUE(next.Finished);
    EXPECT_EQ(next.Status, c.StopFile ? 3 : 0) << next.Err;
    EXPECT_NE(ReadWholeFile(folder / "result.txt"), "old result\r\n");
    EXPECT_EQ(ReadWholeFile(folder / "result.txt").rfind("Number of substructures=     2\r\n", 0), 0u);
    EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
  }
}

TEST(BatchRunKilledBeforeItsRename, LeavesTheEarlierProgressFileWhole) {
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  folder.Write("job.cmd", Lines({Sub, Mol, Res, Prog, Stop, Sem}));
  WriteEarlierRun(folder);

  const TTimedRun killed = RunWithin(folder, {"job.cmd"}, 60, {{StopBeforeRenameVariable, "progress.txt"}});

  ASSERT_TRUE(killed.Finished);
  EXPECT_EQ(killed.Signal, SIGKILL) << killed.Err;
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), " 100\r\n");
  EXPECT_EQ(ReadWholeFile(folder / "result.txt"), "old result\r\n");
  EXPECT_FALSE(fs::exists(folder / "ready.txt"));
}

}  // namespace
}  // namespace kelsor
