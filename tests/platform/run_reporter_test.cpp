/*
 * Checks two progress reporters: one records the texts it is given and cancels after a chosen
 * number of updates, the other keeps a percentage file, watches for a stop file and writes
 * warnings to the error stream.
 */
#include "platform/run_reporter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_folder.h"

namespace kelsor {

TEST(RecordingReporter, PressesCancelAfterTheChosenNumberOfUpdates) {
  TRecordingReporter reporter;
  reporter.CancelAfterUpdates = 2;
  reporter.OpenProgress("Importing Structures");
  reporter.SetProgressTitle("ID-Number:");
  EXPECT_TRUE(reporter.KeepGoing());
  reporter.SetProgressItem("1");
  EXPECT_FALSE(reporter.KeepGoing());
  // The texts are kept in call order, without the one given to OpenProgress.
  EXPECT_EQ(reporter.ProgressTexts, (std::vector<std::string>{"ID-Number:", "1"}));
}

TEST(BatchReporter, WritesPercentagesPollsTheStopFileAndSaysWarningsLineByLine) {
  testing::TTempFolder folder;
  std::ostringstream console, err;
  TBatchReporter reporter(console, err);
  reporter.UseStatusFiles(folder / "progress.txt", folder / "stop.txt");
  reporter.OpenProgress("Substructure Search");
  reporter.SetProgressTitle("Now searching:");
  reporter.Inform("Search time:1 s.", "Search complete");
  EXPECT_TRUE(reporter.ReportPercent(50));
  // Numbers are right-aligned to four characters, and the next report replaces the line.
  EXPECT_EQ(testing::ReadWholeFile(folder / "progress.txt"), "  50\r\n");

  folder.Write("stop.txt", "1\r\n");
  EXPECT_FALSE(reporter.ReportPercent(100));
  EXPECT_EQ(testing::ReadWholeFile(folder / "progress.txt"), " 100\r\n");  // written also when stopping
  EXPECT_TRUE(reporter.KeepsPartialResult());

  reporter.Warn("first\rsecond");
  reporter.Fail("broken");  // the batch run names failures itself, with their setting
  EXPECT_EQ(err.str(), "Warning: first\nsecond\n");
  // Neither Inform nor Fail has written anything to either stream.
  EXPECT_EQ(console.str(), "");
}

}  // namespace kelsor
