// Batch runs on input that is not what it seems: CR line ends, UTF-16, an endless line, a database
// whose index was cut short or is huge, a thread count beyond reason. Each ends in a message that
// names the key and the file, with a code and a status, and never takes a bad file for a short one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "database/database_writer.h"
#include "structure/structure_set.h"
#include "support/run_kelsor.h"
#include "support/sd_text.h"
#include "support/structure_builder.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadWholeFile;
using testing::TKelsorRun;
using testing::TTempFolder;

using testing::Replaced;

/// Three molecules (ethanol, chloroethane, methanol) with LF line ends.
std::string ThreeMolecules() {
  using testing::SdRecord;
  return Replaced(SdRecord({"C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}}) + SdRecord({"C", "C", "Cl"}, {{1, 2, 1}, {2, 3, 1}}) +
                     SdRecord({"C", "O"}, {{1, 2, 1}}),
                 "\r\n", "\n");
}

/// Runs the batch mode on Substructures against Structures.
TKelsorRun RunBatch(const TTempFolder& folder, const std::string& substructures, const std::string& structures,
                    const std::map<std::string, std::string>& environment = {}, const std::string& extra = "") {
  folder.Write("job.cmd", "Substr File=" + substructures + "\nStructure File=" + structures +
                              "\nResult File=result.txt\nS-Matrix Param=0\nProgress File=progress.txt\n"
                              "Stop File=stop.txt\nSem End File=ready.txt\n" +
                              extra);
  std::filesystem::remove(folder / "result.txt");
  return testing::RunKelsor(folder, {"job.cmd"}, environment);
}

TEST(BatchBadInput, TextFilesOfOtherLineEndsAndEncodings) {
  TTempFolder folder;
  const std::string molecules = ThreeMolecules();
  folder.Write("fragment.sdf", Replaced(testing::SdRecord({"C", "O"}, {{1, 2, 1}}), "\r\n", "\n"));
  std::string utf16 = "\xFF\xFE";
  for (char c : molecules) utf16 += std::string{c, '\0'};
  struct Case {
    const char* File;
    std::string Content;
    int Status;
    const char* Progress;
    const char* Message;
  };
  const Case cases[] = {
      {"cr.sdf", Replaced(molecules, "\n", "\r"), 0, " 100\r\n", ""},
      {"crlf.sdf", Replaced(molecules, "\n", "\r\n"), 0, " 100\r\n", ""},
      {"utf16.sdf", utf16, 1, "-30001\r\n", "Structure File: utf16.sdf, line 1: "},
      // The endless line stands where the third record's data items may begin: the import ends
      // in that record, with two entries stored.
      {"long.sdf", molecules + std::string(3 << 20, 'x') + "\n", 1, "-30003\r\n", "Structure File: long.sdf, line "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    folder.Write(c.File, c.Content);
    const TKelsorRun run = RunBatch(folder, "fragment.sdf", c.File);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), c.Progress);
    EXPECT_THAT(run.Err, HasSubstr(c.Message));
    if (c.Status == 0) {
      // One row per molecule: ethanol and methanol hold C-O, chloroethane does not.
      EXPECT_EQ(ReadWholeFile(folder / "result.txt"), "1\r\n0\r\n1\r\n");
    }
  }
  EXPECT_THAT(RunBatch(folder, "fragment.sdf", "utf16.sdf").Err, HasSubstr("UTF-16"));
  EXPECT_THAT(RunBatch(folder, "fragment.sdf", "long.sdf").Err, HasSubstr("longer than 1048576 bytes"));
}

/// A database of Count chains C-O (identifiers 1..Count).
void WriteDatabase(const TTempFolder& folder, const std::string& base, int count) {
  TStructureSet entry;
  auto writer = TStructureDatabaseWriter::CreateNew(folder / base);
  for (int k = 1; k <= count; ++k) {
    entry.Structure = TStructure();
    entry.Structure.AtomCount = 2;
    entry.Structure.Atom(1).Element = 6;
    entry.Structure.Atom(2).Element = 8;
    testing::AddBond(entry.Structure, 1, 2, BondSingle);
    entry.Ident = k;
    ASSERT_TRUE(writer->Append(entry)) << writer->RefusalReason();
  }
  writer->Close();
}

TEST(BatchBadInput, DatabasesWhoseIndexDoesNotFitTheirDataFile) {
  TTempFolder folder;
  folder.Write("fragment.sdf", Replaced(testing::SdRecord({"C", "O"}, {{1, 2, 1}}), "\r\n", "\n"));
  WriteDatabase(folder, "db", 2000);
  const std::string index = ReadWholeFile(folder / "db.IDN");

  // Cut at a record boundary: the run goes on with the entries left, and says what was lost.
  folder.Write("db.IDN", index.substr(0, 1990 * 8));
  TKelsorRun run = RunBatch(folder, "fragment.sdf", "db.SLB");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("Warning: db.IDN: the data file holds records after the last one the index names"));
  std::string rows;
  for (int k = 0; k < 1990; ++k) rows += "1\r\n";
  EXPECT_EQ(ReadWholeFile(folder / "result.txt"), rows);

  // A sparse index of 4 GB: refused at once, naming the key and the index.
  { std::ofstream create(folder / "db.IDN", std::ios::trunc); }
  std::filesystem::resize_file(folder / "db.IDN", std::uintmax_t{4} << 30);
  run = RunBatch(folder, "fragment.sdf", "db.SLB");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "-30001\r\n");
  EXPECT_THAT(run.Err, HasSubstr("Structure File: db.SLB"));
  EXPECT_THAT(run.Err, HasSubstr("The index file is not the index of this data file"));
  EXPECT_THAT(run.Err, Not(HasSubstr("bad_alloc")));
}

TEST(BatchBadInput, ThreadCountsBeyondReasonAreCapped) {
  // Enough molecules that every thread asked for would get work.
  TTempFolder folder;
  folder.Write("fragment.sdf", Replaced(testing::SdRecord({"C", "O"}, {{1, 2, 1}}), "\r\n", "\n"));
  WriteDatabase(folder, "db", 20000);
  std::string rows;
  for (int k = 0; k < 20000; ++k) rows += "1\r\n";
  const TKelsorRun fromVariable = RunBatch(folder, "fragment.sdf", "db.SLB", {{"KELSOR_THREADS", "100000"}});
  EXPECT_EQ(fromVariable.Status, 0) << fromVariable.Err;
  EXPECT_EQ(ReadWholeFile(folder / "result.txt"), rows);
  const TKelsorRun fromKey = RunBatch(folder, "fragment.sdf", "db.SLB", {}, "Threads=30000\n");
  EXPECT_EQ(fromKey.Status, 0) << fromKey.Err;
  EXPECT_EQ(ReadWholeFile(folder / "result.txt"), rows);
}

TEST(BatchBadInput, EscapingFailuresAreAMessageAndAStatus) {
  // An equation whose formula the model cannot hold: a message naming it and a status, not an abort.
  TTempFolder folder;
  const TKelsorRun run = testing::RunKelsor(folder, {"--balance", "C999999999H2 + O2 = CO2 + H2O"});
  EXPECT_GT(run.Status, 0);  // -1 would be a process ended by a signal
  EXPECT_THAT(run.Err + run.Out, HasSubstr("C999999999H2"));
}

}  // namespace
}  // namespace kelsor
