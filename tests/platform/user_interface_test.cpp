/*
 * Checks that title and item texts both count as updates: with a limit of two, the window reports
 * cancelled only after the second.
 */
#include "platform/user_interface.h"

#include <gtest/gtest.h>

namespace kelsor {

TEST(RecordingUserInterface, PressesCancelAfterTheChosenNumberOfUpdates) {
  TRecordingUserInterface ui;
  ui.CancelAfterUpdates = 2;
  auto window = ui.CreateProgressWindow("Importing Structures");
  window->SetTitle("ID-Number:");
  EXPECT_FALSE(window->Cancelled());
  window->SetItem("1");
  EXPECT_TRUE(window->Cancelled());
  EXPECT_EQ(ui.ProgressTexts, (std::vector<std::string>{"ID-Number:", "1"}));
}

}  // namespace kelsor
