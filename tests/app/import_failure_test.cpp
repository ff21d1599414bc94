// The import says why it failed, so that its caller need not guess from the file.

#include <gtest/gtest.h>

#include "app/import.h"
#include "structure/dataset.h"
#include "support/sd_text.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::SdRecord;

TEST(ImportFailure, NamesWhyTheImportFailed) {
  const std::string ethanol = SdRecord({"C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}});
  const std::string refused = SdRecord({"C", "O"}, {{1, 2, 1}}, 31);  // too many atom lists
  // Declared before the table, since its initializers already write the files into this folder.
  testing::TTempFolder folder;
  const struct {
    const char* label;
    std::string fileName;
    // What ImportAll returns. It is false for the refused record too, although a valid record
    // stands before it.
    bool imported;
    TImportFailure failure;
  } cases[] = {
      {"a structure file", folder.Write("good.sdf", ethanol + ethanol), true, TImportFailure::None},
      {"no such file", folder / "missing.sdf", false, TImportFailure::FileNotOpened},
      {"a refused record", folder.Write("refused.sdf", ethanol + refused + ethanol), false,
       TImportFailure::RecordRefused},
      {"a data file without its index file", folder.Write("lonely.SLB", std::string(16384, '\0')), false,
       TImportFailure::DatabaseNotOpened},
      {"no database at all", folder / "missing.slb", false, TImportFailure::DatabaseNotOpened},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh set for each case, so no entries carry over from the one before.
    std::unique_ptr<TDataset> set;
    TRecordingReporter reporter;
    TImportReport report;
    // Starting from a stale reason shows that ImportAll sets the field itself: the good file must
    // turn RecordRefused back into None.
    report.Failure = TImportFailure::RecordRefused;  // whatever an earlier import left
    EXPECT_EQ(ImportAll(c.fileName, set, reporter, &report), c.imported);
    // Read after the call above, which fills the report even when it returns false.
    EXPECT_EQ(report.Failure, c.failure);
  }
}

}  // namespace
}  // namespace kelsor
