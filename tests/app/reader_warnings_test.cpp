// What a reader stores otherwise than the file says reaches the person who started the import: a
// warning line on standard error in batch mode, one warning listing the changes on the desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/import.h"
#include "chem/element_table.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"
#include "support/data_files.h"
#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using testing::ReadWholeFile;
using testing::TTempFolder;

const char* const kWaterWithQueryBond =
    "water\n  test\n\n"
    "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.0000    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    1.0000    0.0000 Xx  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  5  0\n"
    "  1  3  1  0\n"
    "M  END\n";

// Runs the built program on a command file with one damaged input on each side; the SD file and
// the keyword file must both be reported in the same run.
TEST(ReaderWarnings, ReachStandardErrorInBatchMode) {
  TTempFolder folder;
  folder.Write("water.sdf", kWaterWithQueryBond);
  // The first 345 bytes end inside the second record, so that record is read in part.
  folder.Write("cut.lxf", ReadWholeFile(testing::DataFile("library.lxf")).substr(0, 345));
  folder.Write("job.cmd",
               "Substr File=water.sdf\nStructure File=cut.lxf\nResult File=result.txt\nS-Matrix Param=0\n"
               "Progress File=progress.txt\nStop File=stop.txt\nSem End File=ready.txt\n");
  const testing::TKelsorRun run = testing::RunKelsor(folder, {"job.cmd"});
  // Warnings do not make the run fail.
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("Warning: water.sdf, record 1, line 7: the element symbol \"Xx\" names no element: "
                                 "stored as an atom of unknown element.\n"));
  EXPECT_THAT(run.Err, HasSubstr("Warning: water.sdf, record 1, line 8: the query bond type 5 (single or double) is "
                                 "read as any bond (code 8, which matches every bond).\n"));
  EXPECT_THAT(run.Err, HasSubstr("Warning: Structure File: cut.lxf: the file ends inside record 2, which was read only "
                                 "in part.\n"));
}

TEST(ReaderWarnings, ComeInOneWarningAfterTheSummaryOnTheDesktop) {
  // The import runs inside the test process here and not in the kelsor program, so the element
  // table is loaded first.
  LoadElementTable();
  TTempFolder folder;
  const std::string fileName = folder.Write("water.sdf", kWaterWithQueryBond);
  TRecordingReporter reporter;
  std::unique_ptr<TDataset> set;
  TImportReport report;
  ASSERT_TRUE(ImportAll(fileName, set, reporter, &report));
  ASSERT_EQ(report.ReaderNotes.size(), 2u);
  EXPECT_EQ(report.ReaderNotes[1], fileName +
                                       ", record 1, line 8: the query bond type 5 (single or double) is read as any "
                                       "bond (code 8, which matches every bond).");
  // Two messages for two notes: the summary keeps its own box and wording, and the notes share a
  // single warning, joined by carriage returns.
  ASSERT_EQ(reporter.Messages.size(), 2u);
  EXPECT_EQ(reporter.Messages[0].Text, "Import complete.\rNumber of imported items:    1. Number of errors:   0");
  EXPECT_EQ(reporter.Messages[1].Caption, "Warning");
  EXPECT_EQ(reporter.Messages[1].Text,
            "The structures read differ from the file:\r" + report.ReaderNotes[0] + '\r' + report.ReaderNotes[1]);
}

}  // namespace
}  // namespace kelsor
