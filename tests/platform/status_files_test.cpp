/*
 * These tests run the status file functions on paths in a temporary folder of their own and
 * compare the bytes on disk, the console text and the returned values. Whole files are compared,
 * so a wrong line ending or leftover text fails a test. A path that cannot be used is answered by
 * a return value or a problem text.
 */
#include "platform/status_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

TEST(WriteProgress, RewritesTheFileSoItHoldsOneCrLfLine) {
  TTempFolder folder;
  std::ostringstream console;
  // Two writes to one path: appending would leave both lines, but only the second may remain.
  WriteProgress(folder / "progress.txt", "  25", console);
  WriteProgress(folder / "progress.txt", "  50", console);
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "  50\r\n");
  EXPECT_EQ(console.str(), "");
}

TEST(WriteProgress, WritesToTheConsoleWithoutAFileAndAnswersAFileItCannotCreate) {
  TTempFolder folder;
  std::ostringstream console;
  // An empty path sends the line to the console, ended by LF alone instead of the file's CR LF.
  EXPECT_TRUE(WriteProgress("", "-28", console));
  EXPECT_EQ(console.str(), "-28\n");
  EXPECT_FALSE(WriteProgress(folder / "no-such-folder/progress.txt", "-1", console));  // nothing reported here
  EXPECT_EQ(console.str(), "-28\n");
  EXPECT_FALSE(WriteSemaphoreFile(folder / "no-such-folder/ready.txt"));
}

TEST(StatusFileProblem, NamesWhatStandsInTheWayWithoutWritingAnything) {
  TTempFolder folder;
  folder.Write("old.txt", "kept");
  std::filesystem::create_directory(folder / "sub");
  const std::string base = folder.Path().string();
  EXPECT_EQ(StatusFileProblem(folder / "old.txt"), "");
  EXPECT_EQ(StatusFileProblem(folder / "new.txt"), "");
  EXPECT_EQ(StatusFileProblem(folder / "sub"), "a folder, not a file");
  EXPECT_EQ(StatusFileProblem(folder / "no-such-folder/ready.txt"),
            "the folder " + base + "/no-such-folder does not exist");
  // Here the parent exists but is a file, which gets its own message.
  EXPECT_EQ(StatusFileProblem(folder / "old.txt/ready.txt"), base + "/old.txt is not a folder");
  EXPECT_EQ(ReadWholeFile(folder / "old.txt"), "kept");
  EXPECT_FALSE(std::filesystem::exists(folder / "new.txt"));
}

TEST(PollStopFile, StopsWhenTheFileExistsAndHandsBackItsFirstLine) {
  struct TCase {
    const char* Name;
    const char* Content;  // null: no stop file
    bool GoOn;
    const char* StopLine;
  };
  // Existence alone stops the run, so even "0" or an empty file does. Only the line end is cut: "1
  // \n" gives "1 ". Without a file, the caller's "before" stays untouched.
  const TCase cases[] = {
      {"no stop file", nullptr, true, "before"},
      {"empty", "", false, ""},
      {"digit one", "1", false, "1"},
      {"digit one, CR LF", "1\r\nmore\r\n", false, "1"},
      {"one and a blank", "1 \n", false, "1 "},
      {"zero", "0\n", false, "0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    if (c.Content) folder.Write("STOP.TXT", c.Content);
    std::string stopLine = "before";
    EXPECT_EQ(PollStopFile(folder / "STOP.TXT", stopLine), c.GoOn);
    EXPECT_EQ(stopLine, c.StopLine);
  }
}

TEST(SemaphoreFile, HoldsExactlyTheDigitOne) {
  TTempFolder folder;
  // The old content is longer than the new, so overwriting without truncation would leave "1ld
  // content".
  folder.Write("ready.txt", "old content\r\n");
  WriteSemaphoreFile(folder / "ready.txt");
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
}

}  // namespace
}  // namespace kelsor
