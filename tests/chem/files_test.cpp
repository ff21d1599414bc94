// Outputs are written beside their target and renamed into place; files are compared by what they
// are, not by how they are named; a lock is held by one at a time.
#include "chem/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

namespace fs = std::filesystem;

std::size_t EntriesIn(const TTempFolder& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()));
}

TEST(ReplacementFile, LeavesTheTargetAsItWasUntilCommitAndKeepsItsPermissions) {
  TTempFolder folder;
  const std::string target = folder.Write("result.txt", "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    TReplacementFile file;
    ASSERT_TRUE(file.Begin(target)) << file.Error();
    ASSERT_TRUE(file.Write("new, not complete"));
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), folder.Path());
  }  // given up: the temporary file goes, the target stays
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(EntriesIn(folder), 1u);

  TReplacementFile file;
  ASSERT_TRUE(file.Begin(target));
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadWholeFile(target), "new");
  EXPECT_EQ(EntriesIn(folder), 1u);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplacementFile, PutsANewFileInPlaceOfAFileAndNeverOfAFolder) {
  // Renamed over (the result) or swapped out (the progress file): the same outcome.
  for (const bool swapOut : {false, true}) {
    SCOPED_TRACE(swapOut ? "swapped out" : "renamed over");
    TTempFolder folder;
    // Another name of the replaced file still shows the old content: the target is a new file, and
    // no temporary name is left beside it.
    const std::string target = folder.Write("progress.txt", "  25\r\n");
    fs::create_hard_link(target, folder / "seen-by-reader.txt");
    ASSERT_TRUE(swapOut ? ReplaceResolvedFileContent(ResolvedOutputPath(target), "  50\r\n")
                        : ReplaceFileContent(target, "  50\r\n"));
    EXPECT_EQ(ReadWholeFile(target), "  50\r\n");
    EXPECT_EQ(ReadWholeFile(folder / "seen-by-reader.txt"), "  25\r\n");
    EXPECT_EQ(EntriesIn(folder), 2u);

    // A folder that took the target's name while the file was written stays as it is.
    TReplacementFile file;
    ASSERT_TRUE(file.Begin(folder / "result.txt"));
    ASSERT_TRUE(file.Write("matrix"));
    fs::create_directory(folder / "result.txt");
    EXPECT_FALSE(file.Commit(false, swapOut));
    EXPECT_TRUE(fs::is_directory(folder / "result.txt"));
    EXPECT_TRUE(fs::is_empty(folder / "result.txt"));
    EXPECT_EQ(EntriesIn(folder), 3u);
  }
}

TEST(ReplacementFile, WritesThroughALinkAndRefusesAFileProtectedFromWriting) {
  TTempFolder folder;
  fs::create_directory(folder / "real");
  fs::create_symlink("real/result.txt", folder / "result.txt");  // leads nowhere yet
  ASSERT_TRUE(ReplaceFileContent(folder / "result.txt", "one"));
  EXPECT_TRUE(fs::is_symlink(folder / "result.txt"));
  EXPECT_EQ(ReadWholeFile(folder / "real/result.txt"), "one");

  const std::string locked = folder.Write("locked.txt", "keep");
  fs::permissions(locked, fs::perms::owner_read);
  if (access(locked.c_str(), W_OK) == 0) return;  // running with the rights to write any file
  std::string error;
  EXPECT_FALSE(ReplaceFileContent(locked, "gone", &error));
  EXPECT_EQ(error, "no permission to write it");
  EXPECT_EQ(ReadWholeFile(locked), "keep");
}

TEST(ReplacementFile, CommitsAPairTogether) {
  TTempFolder folder;
  folder.Write("db.SLB", "old data");
  folder.Write("db.IDN", "old index");
  TReplacementFile data;
  TReplacementFile index;
  ASSERT_TRUE(data.Begin(folder / "db.SLB"));
  ASSERT_TRUE(index.Begin(folder / "db.IDN"));
  ASSERT_TRUE(data.Write("new data"));
  ASSERT_TRUE(index.Write("new index"));
  ASSERT_TRUE(CommitTogether({&data, &index}, true));
  EXPECT_EQ(ReadWholeFile(folder / "db.SLB"), "new data");
  EXPECT_EQ(ReadWholeFile(folder / "db.IDN"), "new index");
  EXPECT_EQ(EntriesIn(folder), 2u);
}

TEST(IsSameFile, ComparesFilesByWhatTheyAreAndNamesNotYetWrittenByWhereTheyLead) {
  TTempFolder folder;
  folder.Write("a.txt", "a");
  folder.Write("b.txt", "a");
  fs::create_directory(folder / "sub");
  fs::create_hard_link(folder / "a.txt", folder / "hard.txt");
  fs::create_symlink("a.txt", folder / "soft.txt");
  fs::create_symlink("new.txt", folder / "dangling.txt");
  EXPECT_TRUE(IsSameFile(folder / "a.txt", folder / "hard.txt"));
  EXPECT_TRUE(IsSameFile(folder / "a.txt", folder / "soft.txt"));
  EXPECT_TRUE(IsSameFile(folder / "a.txt", folder / "sub/../a.txt"));
  EXPECT_FALSE(IsSameFile(folder / "a.txt", folder / "b.txt"));  // the same content is not the same file
  EXPECT_TRUE(IsSameFile(folder / "new.txt", folder / "sub/../new.txt"));
  EXPECT_TRUE(IsSameFile(folder / "new.txt", folder / "dangling.txt"));
  EXPECT_FALSE(IsSameFile(folder / "new.txt", folder / "New.txt"));
  EXPECT_FALSE(IsSameFile("", ""));
}

TEST(FileLock, IsHeldByOneAtATimeAndRemovedWhenReleased) {
  TTempFolder folder;
  const std::string name = folder / "db.lock";
  {
    TFileLock first;
    ASSERT_TRUE(first.Acquire(name)) << first.Error();
    TFileLock second;
    EXPECT_FALSE(second.Acquire(name));
    EXPECT_TRUE(second.Busy());
  }
  EXPECT_FALSE(fs::exists(name));
  TFileLock again;
  EXPECT_TRUE(again.Acquire(name));
}

}  // namespace
}  // namespace kelsor
