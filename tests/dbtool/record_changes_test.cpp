// kelsor-db names what it stores otherwise than a file says, stores no record the end of its file
// cuts, reads the charges of the properties block and refuses a record beyond the size limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbtool/record_reader.h"
#include "support/data_files.h"
#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadWholeFile;
using testing::TKelsorRun;
using testing::TTempFolder;

TKelsorRun RunDb(const TTempFolder& folder, const std::vector<std::string>& arguments,
                 const std::string& threads = "") {
  std::map<std::string, std::string> environment;
  if (!threads.empty()) environment["KELSOR_THREADS"] = threads;
  return testing::RunKelsorDb(folder, arguments, environment);
}

std::string Examples(const std::string& name) {
  return ReadWholeFile(std::string(KELSOR_TEST_DATA_DIR) + "/../../examples/" + name);
}

const char* const kNitromethane =
    "nitromethane\n  test\n\n"
    "  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.8660    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000   -0.8660    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0  0  0  0\n"
    "  2  3  2  0  0  0  0\n"
    "  2  4  1  0  0  0  0\n"
    "M  CHG  2   2   1   4  -1\n"
    "M  END\n"
    "$$$$\n";

TEST(KelsorDbRecords, NamesEveryChangeOnStandardErrorWithTheLineOfTheFile) {
  TTempFolder folder;
  // The changed record is the second of the file: its line numbers count from the file's start.
  std::string changed = kNitromethane;
  changed.replace(changed.find("  2  4  1"), 9, "  2  4  9");
  folder.Write("two.sdf", std::string(kNitromethane) + changed);
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const TKelsorRun run = RunDb(folder, {"create", "two", "two.sdf"}, threads);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("two.sdf, record 2, line 25: the bond type 9 is no bond type of the format (1..8): "
                                   "stored as any bond (code 8, which matches every bond).\n"));
    EXPECT_THAT(run.Err, Not(HasSubstr("record 1,")));
    EXPECT_THAT(run.Err, HasSubstr("two: 2 records stored, 0 skipped."));
  }
  // The charges of "M  CHG" lines: nitromethane, not N(=O)-O with one hydrogen too many.
  const TKelsorRun list = RunDb(folder, {"list", "two"});
  EXPECT_THAT(list.Out, HasSubstr("1\tnitromethane\tCH3NO2\t4\n"));
}

TEST(KelsorDbRecords, StoresNoRecordTheEndOfItsFileCuts) {
  TTempFolder folder;
  folder.Write("cut.sdf", Examples("molecules.sdf").substr(0, 2000));
  folder.Write("cut.lxf", ReadWholeFile(testing::DataFile("library.lxf")).substr(0, 345));
  const TKelsorRun sd = RunDb(folder, {"create", "sd", "cut.sdf"});
  // The file was read to its end: a skipped record does not make the build fail.
  EXPECT_EQ(sd.Status, 0) << sd.Err;
  EXPECT_THAT(sd.Err, HasSubstr("cut.sdf, record 3: skipped: the file ends inside the record's connection table "
                                "(line 68); a part of a record is not stored.\n"));
  EXPECT_THAT(sd.Err, HasSubstr("sd: 2 records stored, 1 skipped."));
  EXPECT_THAT(RunDb(folder, {"list", "sd"}).Out, Not(HasSubstr("Aniline")));

  const TKelsorRun lxf = RunDb(folder, {"create", "lxf", "cut.lxf"});
  EXPECT_EQ(lxf.Status, 0) << lxf.Err;
  EXPECT_THAT(lxf.Err, HasSubstr("cut.lxf, record 2: skipped: the file ends inside the record (line 21); a part of a "
                                 "record is not stored.\n"));
  EXPECT_THAT(lxf.Err, HasSubstr("lxf: 1 records stored, 1 skipped."));
}

TEST(KelsorDbRecords, SkipsARecordBeyondTheSizeLimitAndReadsOn) {
  TTempFolder folder;
  std::string big = kNitromethane;
  big.insert(big.size() - 5, "> <DATA>\n");
  std::string data;
  for (int i = 0; i < 17 * 1024; ++i) data += std::string(1023, 'x') + "\n";
  big.insert(big.size() - 5, data + "\n");
  folder.Write("big.sdf", big + kNitromethane);
  const TKelsorRun run = RunDb(folder, {"create", "big", "big.sdf"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("big.sdf, record 1: skipped: the record with its data items holds more than 16 MB or 100000 lines; "
                                 "it is refused unread.\n"));
  EXPECT_THAT(run.Err, HasSubstr("big: 1 records stored, 1 skipped."));
}

TEST(FoldTerminalHydrogens, RenumbersThePropertiesBlockAndKeepsHydrogensWithACharge) {
  // Ammonium ion with a deuterium, a hydride and eight methyl hydrogens ... in short: 12 atoms,
  // the hydrogens 2, 3 and 4 terminal; 3 is a deuterium ("M  ISO") and 4 a hydride ("M  CHG").
  std::vector<std::string> lines = {"x", "", "", " 12  3  0  0  0  0  0  0  0  0999 V2000"};
  const char* symbols[] = {"N", "H", "H", "H", "C", "C", "C", "C", "C", "C", "C", "C"};
  for (const char* symbol : symbols)
    lines.push_back(std::string("    0.0000    0.0000    0.0000 ") + symbol + (symbol[1] ? " " : "  ") +
                    " 0  0  0  0  0  0  0  0  0  0  0  0");
  lines.push_back("  1  2  1  0  0  0  0");
  lines.push_back("  1  3  1  0  0  0  0");
  lines.push_back("  1  4  1  0  0  0  0");
  lines.push_back("M  CHG  2   1   1   4  -1");
  lines.push_back("M  ISO  1   3   2");
  lines.push_back("M  CHG  1   2   0");
  lines.push_back("M  END");
  std::vector<std::size_t> original;
  ASSERT_TRUE(FoldTerminalHydrogenLines(lines, &original));
  const std::vector<std::string> expected = {
      " 11  2  0  0  0  0  0  0  0  0999 V2000",
      "  1  2  1  0  0  0  0",
      "  1  3  1  0  0  0  0",
      "M  CHG  2   1   1   3  -1",
      "M  ISO  1   2   2",
      "M  END",
  };
  ASSERT_EQ(lines.size(), 4u + 11u + 5u);
  EXPECT_EQ(lines[3], expected[0]);
  EXPECT_EQ(lines[15], expected[1]);
  EXPECT_EQ(lines[16], expected[2]);
  EXPECT_EQ(lines[17], expected[3]);
  EXPECT_EQ(lines[18], expected[4]);
  EXPECT_EQ(lines[19], expected[5]);
  // Each line of the result names the line it came from: atom 3 of the result was atom 4.
  ASSERT_EQ(original.size(), lines.size());
  EXPECT_EQ(original[6], 7u);
  EXPECT_EQ(original[16], 18u);
  EXPECT_EQ(original[19], 22u);
}

}  // namespace
}  // namespace kelsor
