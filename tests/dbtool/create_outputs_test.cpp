// `kelsor-db create` destroys no file: outputs that are inputs and files that are not a database
// are refused, a build killed right before its rename leaves the old database whole, and a second
// build of the same BASE is refused while the first runs.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "chem/files.h"
#include "support/run_kelsor.h"
#include "support/sd_text.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using testing::ReadWholeFile;
using testing::SdRecord;
using testing::TKelsorRun;
using testing::TTempFolder;

namespace fs = std::filesystem;

using testing::RunKelsorDb;

const std::string Ethanol = SdRecord({"C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}});
const std::string Propane = SdRecord({"C", "C", "C"}, {{1, 2, 1}, {2, 3, 1}});

/// Every regular file of the folder but the program's own output, with its content.
std::map<std::string, std::string> FilesOf(const TTempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_symlink() && entry.is_regular_file() && name.rfind(".kelsor-", 0) != 0)
      files[name] = ReadWholeFile(entry.path().string());
  }
  return files;
}

/// A folder with old.sdf built into the database lib (lib.SLB, lib.IDN) and new.sdf beside it.
void PrepareFolder(const TTempFolder& folder) {
  folder.Write("old.sdf", Ethanol);
  folder.Write("new.sdf", Propane + Ethanol);
  const TKelsorRun build = RunKelsorDb(folder, {"create", "lib", "old.sdf"});
  ASSERT_EQ(build.Status, 0) << build.Err;
}

struct TRefusal {
  const char* Name;
  std::function<void(const TTempFolder&)> Setup;
  std::vector<std::string> Arguments;
  const char* ErrHas;
};

TEST(KelsorDbCreate, RefusesOutputsThatWouldDestroyAFileAndChangesNothing) {
  const TRefusal cases[] = {
      {"the data file read as input", nullptr, {"create", "lib", "lib.SLB", "new.sdf"},
       "kelsor-db: lib.SLB: the same file as the input lib.SLB; it is refused so that the input is not overwritten."},
      {"the index file under another case of its extension",
       [](const TTempFolder& f) { f.Write("lib.idn", ReadWholeFile(f / "lib.IDN")); },
       {"create", "lib", "new.sdf", "lib.idn"}, "the same file as the input lib.idn"},
      {"an output that is a link to an input",
       [](const TTempFolder& f) { fs::create_symlink("new.sdf", f / "out.SLB"); },
       {"create", "out", "new.sdf"}, "kelsor-db: out.SLB: the same file as the input new.sdf;"},
      {"an output that is a hard link of an input",
       [](const TTempFolder& f) { fs::create_hard_link(f / "new.sdf", f / "out.IDN"); },
       {"create", "out", "new.sdf"}, "kelsor-db: out.IDN: the same file as the input new.sdf;"},
      {"an unrelated file under the data file's name", [](const TTempFolder& f) { f.Write("report.SLB", "Q3\n"); },
       {"create", "report", "new.sdf"},
       "kelsor-db: report.SLB: exists and is not a Kelsor database file; it is left as it is (use --force to "
       "replace it)."},
      {"an unrelated file under the index file's name", [](const TTempFolder& f) { f.Write("report.IDN", "abc"); },
       {"create", "report", "new.sdf"}, "kelsor-db: report.IDN: exists and is not a Kelsor database file;"},
      {"a folder under the index file's name", [](const TTempFolder& f) { fs::create_directory(f / "out.IDN"); },
       {"create", "--force", "out", "new.sdf"}, "kelsor-db: out.IDN: a folder, not a regular file;"},
      {"a named pipe under the data file's name",
       [](const TTempFolder& f) { ASSERT_EQ(mkfifo((f / "out.SLB").c_str(), 0644), 0); },
       {"create", "--force", "out", "new.sdf"}, "kelsor-db: out.SLB: a named pipe (FIFO), not a regular file;"},
      {"a lock file that is someone else's", [](const TTempFolder& f) { f.Write("lib.lock", "mine"); },
       {"create", "lib", "new.sdf"}, "kelsor-db: lib.lock: exists and is not the lock file of a build;"},
  };
  for (const TRefusal& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    PrepareFolder(folder);
    if (c.Setup) c.Setup(folder);
    const auto before = FilesOf(folder);

    const TKelsorRun run = RunKelsorDb(folder, c.Arguments);

    EXPECT_EQ(run.Status, 1);
    EXPECT_THAT(run.Err, HasSubstr(c.ErrHas));
    EXPECT_EQ(FilesOf(folder), before);  // every file as it was, and no new one
  }
}

TEST(KelsorDbCreate, ReplacesAFileThatIsNoDatabaseOnlyWithForceAndSaysWhatItReplaced) {
  TTempFolder folder;
  PrepareFolder(folder);
  folder.Write("report.SLB", "Q3\n");

  const TKelsorRun forced = RunKelsorDb(folder, {"create", "--force", "report", "new.sdf"});
  EXPECT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_THAT(forced.Err, HasSubstr("report.SLB: replaced although it was not a Kelsor database file (--force)."));

  const TKelsorRun again = RunKelsorDb(folder, {"create", "lib", "new.sdf"});
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_THAT(again.Err, HasSubstr("lib.SLB and lib.IDN: the database that stood there was replaced."));
  EXPECT_EQ(ReadWholeFile(folder / "lib.SLB"), ReadWholeFile(folder / "report.SLB"));
  EXPECT_FALSE(fs::exists(folder / "lib.lock"));
}

TEST(KelsorDbCreate, KilledBeforeItsRenameLeavesTheOldDatabaseWhole) {
  for (const char* stopAt : {"lib.SLB", "lib.IDN"}) {
    SCOPED_TRACE(stopAt);
    TTempFolder folder;
    PrepareFolder(folder);
    const std::string data = ReadWholeFile(folder / "lib.SLB");
    const std::string index = ReadWholeFile(folder / "lib.IDN");

    const TKelsorRun killed = RunKelsorDb(folder, {"create", "lib", "new.sdf"}, {{StopBeforeRenameVariable, stopAt}});

    EXPECT_EQ(killed.Status, -1) << "not killed: " << killed.Err;
    EXPECT_EQ(ReadWholeFile(folder / "lib.SLB"), data);
    EXPECT_EQ(ReadWholeFile(folder / "lib.IDN"), index);
    const TKelsorRun check = RunKelsorDb(folder, {"check", "lib"});
    EXPECT_EQ(check.Status, 0) << check.Err;

    // The lock of the killed build went with it; the next build replaces the database whole.
    const TKelsorRun next = RunKelsorDb(folder, {"create", "lib", "new.sdf"});
    EXPECT_EQ(next.Status, 0) << next.Err;
    EXPECT_NE(ReadWholeFile(folder / "lib.IDN"), index);
    EXPECT_EQ(ReadWholeFile(folder / "lib.IDN").size(), 16u);
  }
}

TEST(KelsorDbCreate, RefusesASecondBuildOfTheSameBaseWhileTheFirstRuns) {
  TTempFolder folder;
  PrepareFolder(folder);
  const std::string data = ReadWholeFile(folder / "lib.SLB");
  // The first build reads a named pipe, so that it holds the lock until the test writes.
  ASSERT_EQ(mkfifo((folder / "slow.sdf").c_str(), 0644), 0);
  const pid_t first = testing::StartProgram(KELSOR_DB_BINARY, folder, {"create", "lib", "slow.sdf"});
  // The pipe opens for writing once the first build has opened it for reading, past its lock.
  int pipe = -1;
  for (int wait = 0; wait < 3000 && pipe < 0; ++wait) {
    pipe = open((folder / "slow.sdf").c_str(), O_WRONLY | O_NONBLOCK);
    if (pipe < 0) {
      int status = 0;
      ASSERT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first build ended without reading its input";
      usleep(10000);
    }
  }
  ASSERT_GE(pipe, 0) << "the first build never read its input";
  signal(SIGPIPE, SIG_IGN);

  const TKelsorRun second =
      testing::WaitForKelsor(folder, testing::StartProgram(KELSOR_DB_BINARY, folder, {"create", "lib", "new.sdf"}));

  EXPECT_EQ(second.Status, 1);
  EXPECT_THAT(second.Err, HasSubstr("kelsor-db: lib: another kelsor-db is building this database (lib.lock is "
                                    "locked); try again when it has finished."));
  EXPECT_EQ(ReadWholeFile(folder / "lib.SLB"), data);

  ASSERT_EQ(write(pipe, Propane.data(), Propane.size()), static_cast<ssize_t>(Propane.size()));
  close(pipe);
  const TKelsorRun firstRun = testing::WaitForKelsor(folder, first);
  EXPECT_EQ(firstRun.Status, 0) << firstRun.Err;
  EXPECT_THAT(firstRun.Err, HasSubstr("lib: 1 records stored, 0 skipped."));
  EXPECT_FALSE(fs::exists(folder / "lib.lock"));
}

}  // namespace
}  // namespace kelsor
