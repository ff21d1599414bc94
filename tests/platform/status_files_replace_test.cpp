// The status files never keep a run waiting and never show half a write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/status_files.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

TEST(PollStopFile, StopsAtANamedPipeWithoutWaitingForIt) {
  TTempFolder folder;
  ASSERT_EQ(mkfifo((folder / "stop.txt").c_str(), 0644), 0);
  std::string stopLine = "1";
  EXPECT_FALSE(PollStopFile(folder / "stop.txt", stopLine));  // returns at once: nobody writes the pipe
  EXPECT_EQ(stopLine, "");  // no partial result for something that is not a stop file
}

TEST(StatusFiles, ReplaceTheFileWholeAndLeaveNothingBeside) {
  TTempFolder folder;
  std::ostringstream console;
  folder.Write("ready.txt", "1");
  ASSERT_TRUE(RemoveStaleSemaphoreFile(folder / "ready.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "ready.txt"));
  EXPECT_TRUE(RemoveStaleSemaphoreFile(folder / "ready.txt"));  // none: nothing to do
  ASSERT_TRUE(WriteProgress(folder / "progress.txt", "  50", console));
  ASSERT_TRUE(WriteSemaphoreFile(folder / "ready.txt"));
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "  50\r\n");
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(StatusFileProblem(folder / "progress.txt"), "");
  ASSERT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0644), 0);
  EXPECT_EQ(StatusFileProblem(folder / "pipe.txt"), "a named pipe (FIFO), not a regular file");
  EXPECT_FALSE(RemoveStaleSemaphoreFile(folder / "pipe.txt"));  // only a regular file is removed
  EXPECT_TRUE(std::filesystem::exists(folder / "pipe.txt"));
}

}  // namespace
}  // namespace kelsor
