#include "platform/status_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::ReadWholeFile;
using testing::TTempFolder;

TEST(WriteProgress, RewritesTheFileSoItHoldsOneCrLfLine) {
  TTempFolder folder;
  std::ostringstream console;
  WriteProgress(folder / "progress.txt", "  25", console);
  WriteProgress(folder / "progress.txt", "  50", console);
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "  50\r\n");
  EXPECT_EQ(console.str(), "");
}

TEST(WriteProgress, WritesToTheConsoleWithoutAFileAndIgnoresAFileItCannotCreate) {
  TTempFolder folder;
  std::ostringstream console;
  WriteProgress("", "-28", console);
  EXPECT_EQ(console.str(), "-28\n");
  WriteProgress(folder / "no-such-folder/progress.txt", "-1", console);  // passed over silently
  EXPECT_EQ(console.str(), "-28\n");
}

TEST(PollStopFile, StopsWhenTheFileExistsAndHandsBackItsFirstLine) {
  struct TCase {
    const char* Name;
    const char* Content;  // null: no stop file
    bool GoOn;
    const char* StopLine;
  };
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
  folder.Write("ready.txt", "old content\r\n");
  WriteSemaphoreFile(folder / "ready.txt");
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
}

}  // namespace
}  // namespace kelsor
