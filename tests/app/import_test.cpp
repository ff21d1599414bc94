/*
 * Runs whole imports of small files and checks the outcomes together: the return value, the set
 * left behind, the messages shown and the report of records left out. The fixture writes a text
 * into a temporary folder, hands the file to ImportAll and keeps the set and the recorded messages
 * as members, so a second import in the same test starts from what the first one left. The record
 * constants stand for the different fates of a record: stored, left out as invalid, or refused so
 * that the import ends. SD files, keyword files, compressed files and a database all go through
 * the same entry point.
 */
#include "app/import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "chem/kelsor_exception.h"
#include "database/database_writer.h"
#include "structure/dataset.h"
#include "structure/structure_set.h"
#include "support/sd_text.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::SdRecord;
using testing::TTempFolder;

const std::string Ethanol = SdRecord({"C", "C", "O"}, {{1, 2, 1}, {2, 3, 1}});
const std::string SelfBonded = SdRecord({"C", "O"}, {{1, 1, 1}, {1, 2, 1}});  // fails the validity check
const std::string Refused = SdRecord({"C", "O"}, {{1, 2, 1}}, 31);           // too many atom lists
const std::string Benzene =
    SdRecord({"C", "C", "C", "C", "C", "C"}, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}});

std::string Repeat(const std::string& record, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += record;
  return text;
}

/// One keyword structure record: a methanol connection table (C-O).
std::string LexiformRecord(int ident) {
  char line[64];
  std::snprintf(line, sizeof line, "                %d\r\n", ident);
  return std::string("/IDENT\r\n") + line +
         "/CTAB     0  2\r\n"
         " 6 12 0 0 0 0 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\r\n"
         " 8 16 0 0 10 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\r\n"
         "/EOR\r\n";
}

// GoogleTest builds a new fixture for each test, so folder, messages and set start empty there;
// within one test the messages pile up over several imports.
class Import : public ::testing::Test {
 protected:
  // With batch set, a local batch reporter takes the place of ui and writes both its streams into
  // batchOutput, so ui records nothing.
  bool Run(const std::string& name, const std::string& content, bool batch = false) {
    if (!batch) return ImportAll(folder.Write(name, content), set, ui);
    TBatchReporter reporter(batchOutput, batchOutput);
    return ImportAll(folder.Write(name, content), set, reporter);
  }
  // Takes the last message, which is the summary as long as no reader warning follows it. The
  // empty check is needed because back() on an empty vector is undefined.
  std::string Summary() const { return ui.Messages.empty() ? "" : ui.Messages.back().Text; }

  TTempFolder folder;
  TRecordingReporter ui;
  std::ostringstream batchOutput;  ///< what a batch reporter wrote to the console and standard error
  std::unique_ptr<TDataset> set;
};

// Records 1 to 10 fill the set, the 11th counts as the one error and reading for the set stops
// there, so records 12 to 25 do not show in the summary.
TEST_F(Import, StopsAfterElevenRecordsAndCountsTheEleventhAsAnError) {
  EXPECT_TRUE(Run("DATA.sdf", Repeat(Ethanol, 25)));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 10);
  EXPECT_EQ(Summary(), "Import complete.\rNumber of imported items:   10. Number of errors:   1");
  // The progress texts come as one title, then two for each record: its number and the running
  // count.
  EXPECT_EQ(ui.ProgressTexts.front(), "ID-Number:");
  EXPECT_EQ(ui.ProgressTexts[1], "       1");
  EXPECT_EQ(ui.ProgressTexts[2], "Number of imported items:    1");
}

// An invalid record costs one error and reading goes on. The name without an extension also shows
// that such a file is read as SD text.
TEST_F(Import, CountsARecordTheSetRefusesAndGoesOn) {
  EXPECT_TRUE(Run("data", Ethanol + SelfBonded + Ethanol));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 2);
  EXPECT_EQ(Summary(), "Import complete.\rNumber of imported items:    2. Number of errors:   1");
}

// Unlike an invalid record, a refused one ends the import: the result is false, the error count
// stays 0 and the ethanol after it is not stored.
TEST_F(Import, EndsAtARefusedRecordKeepingTheEntriesBeforeIt) {
  EXPECT_FALSE(Run("data.Sdf", Repeat(Ethanol, 3) + Refused + Ethanol));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 3);
  EXPECT_EQ(Summary(), "Import canceled.\rNumber of imported items:    3. Number of errors:   0");
}

// The set stays null when nothing was stored, whatever the result: false for the refused record,
// true for the file with blank lines.
TEST_F(Import, LeavesNoSetWhenTheFirstRecordIsRefusedOrTheFileIsEmpty) {
  EXPECT_FALSE(Run("first.sdf", Refused));
  EXPECT_FALSE(set);
  EXPECT_EQ(Summary(), "Import canceled.\rNumber of imported items:    0. Number of errors:   0");
  EXPECT_TRUE(Run("empty.sdf", "\r\n\r\n"));
  EXPECT_FALSE(set);
  EXPECT_EQ(Summary(), "Import complete.\rNumber of imported items:    0. Number of errors:   0");
}

TEST_F(Import, CancelKeepsTheRecordsReadSoFar) {
  ui.CancelAfterUpdates = 5;  // title, then item and count of the first two records
  // A cancel by the user is no failure, so the result is still true; the summary text tells the
  // difference.
  EXPECT_TRUE(Run("data.sdf", Repeat(Ethanol, 6)));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 2);
  EXPECT_EQ(Summary().rfind("Import canceled.", 0), 0u);
}

TEST_F(Import, ReportsAFileThatCannotBeOpenedAndLeavesNoSet) {
  EXPECT_FALSE(ImportAll(folder / "missing.sdf", set, ui));
  EXPECT_FALSE(set);
  // The error is the sole message; no summary with zero counts follows it.
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Caption, "Error");
  EXPECT_NE(ui.Messages[0].Text.find("missing.sdf"), std::string::npos);
}

TEST_F(Import, PassesAReaderErrorOnAfterTheSummaryKeepingTheStoredEntries) {
  // Eleven atoms, one more than the reader allows.
  const std::string tooManyAtoms = SdRecord({"C", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C"}, {});
  try {
    Run("data.sdf", Repeat(Ethanol, 2) + tooManyAtoms);
    FAIL() << "no reader error";
  } catch (const EStructureImportError& error) {
    EXPECT_NE(std::string(error.what()).find("Illegal number of atoms (allowed 1 - 10)."), std::string::npos);
  }
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 2);
  // The summary is shown before the error passes on; it says complete and does not count the
  // record that raised the error.
  EXPECT_EQ(Summary(), "Import complete.\rNumber of imported items:    2. Number of errors:   0");
}

TEST_F(Import, ReportsEveryRecordLeftOutAndTheRecordThatEndedTheImport) {
  struct TCase {
    const char* Name;
    std::string Text;
    bool Imported;
    std::vector<std::int32_t> Invalid;  // numbers of the records left out as invalid
    // Record numbers count from 1 in file order, and 0 means that there was no such record.
    std::int32_t FirstBeyond, LastBeyond, StopRecord;
    const char* Summary;  // the desktop's summary is what it was without a report
  };
  // In the second case record 2 is invalid and records 3 to 11 bring the set to ten, so the
  // benzenes 12 to 15 are beyond capacity. The summary covers the first eleven records and so has
  // one error, the invalid record, while the report names the later ones as well.
  const TCase cases[] = {
      {"data.sdf", Repeat(Ethanol, 25), true, {}, 11, 25, 0,
       "Import complete.\rNumber of imported items:   10. Number of errors:   1"},
      {"data.sdf", Ethanol + SelfBonded + Repeat(Ethanol, 9) + Repeat(Benzene, 4), true, {2}, 12, 15, 0,
       "Import complete.\rNumber of imported items:   10. Number of errors:   1"},
      {"data.sdf", Ethanol + SelfBonded + Ethanol, true, {2}, 0, 0, 0,
       "Import complete.\rNumber of imported items:    2. Number of errors:   1"},
      {"data.sdf", Repeat(Ethanol, 3) + Refused + Ethanol, false, {}, 0, 0, 4,
       "Import canceled.\rNumber of imported items:    3. Number of errors:   0"},
  };
  for (const TCase& c : cases) {
    // The cases share one file name, so the text length tells them apart in a failure.
    SCOPED_TRACE(c.Text.size());
    TImportReport report;
    // Each pass overwrites the same file and reuses set and ui; the report is new each time, so
    // its lists hold this case alone.
    EXPECT_EQ(ImportAll(folder.Write(c.Name, c.Text), set, ui, &report), c.Imported);
    std::vector<std::int32_t> invalid;
    for (const TLeftOutRecord& record : report.Invalid) {
      invalid.push_back(record.Number);
      EXPECT_EQ(record.Name, "record");
      EXPECT_EQ(record.Reason, "atom 1 is bonded to itself");
    }
    EXPECT_EQ(invalid, c.Invalid);
    EXPECT_EQ(report.FirstBeyondCapacity, c.FirstBeyond);
    EXPECT_EQ(report.LastBeyondCapacity, c.LastBeyond);
    EXPECT_EQ(report.StopRecord, c.StopRecord);
    if (c.StopRecord > 0) {
      EXPECT_EQ(report.StopRecordName, "record");
    }
    EXPECT_EQ(Summary(), c.Summary);
  }
}

TEST_F(Import, ReportsTheRecordOfAReaderErrorWithItsAtomCount) {
  // Twelve atoms, so the count reported must come from the record and not from the limit of 10.
  const std::string tooManyAtoms = SdRecord({"C", "C", "C", "O", "H", "H", "H", "H", "H", "H", "H", "H"}, {});
  TImportReport report;
  EXPECT_THROW(ImportAll(folder.Write("data.sdf", Repeat(Ethanol, 2) + tooManyAtoms), set, ui, &report),
               EStructureImportError);
  EXPECT_EQ(report.StopRecord, 3);
  EXPECT_EQ(report.StopRecordName, "record");
  EXPECT_EQ(report.StopRecordAtoms, 12);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 2);
}

TEST_F(Import, NamesKeywordRecordsBeyondTheCapacity) {
  std::string text;
  // The identifiers run from 1001 to 1015, yet the report gives positions in the file, 11 and 15.
  for (int i = 1; i <= 15; ++i) text += LexiformRecord(1000 + i);
  TImportReport report;
  EXPECT_TRUE(ImportAll(folder.Write("X.lxf", text + "/ENDE\r\n"), set, ui, &report));
  EXPECT_EQ(report.FirstBeyondCapacity, 11);
  EXPECT_EQ(report.LastBeyondCapacity, 15);
  EXPECT_TRUE(report.Invalid.empty());
}

// The kind is told from the first bytes of the content, and three matching letters are not enough:
// a record whose name line is BZh is still imported.
TEST_F(Import, RefusesACompressedFileBeforeReadingRecords) {
  const struct {
    const char* Kind;
    // The xz and zip starts contain zero bytes, so they are built with an explicit length of 8;
    // without it the string would end at the first zero. In the xz start the literal is split
    // after \xfd because the digit 7 would otherwise join the hex escape.
    std::string Start;
  } cases[] = {
      // gzip is read through zlib (compressed_import_test.cpp).
      {"xz", std::string("\xfd" "7zXZ\0\0\x04", 8)},
      {"bzip2", "BZh91AY&SY\x01\x02"},
      {"zip", std::string("PK\x03\x04\x14\0\0\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    try {
      ImportAll(folder.Write("data.sdf.x", c.Start + "\nrest\n"), set, ui);
      ADD_FAILURE() << "no error";
    } catch (const EStructureImportError& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("The file is compressed (") + c.Kind + "); unpack it and name the unpacked file.");
    }
    EXPECT_FALSE(set);
  }
  // A name line that merely begins like a compressed file is read as a record.
  EXPECT_TRUE(Run("bzh.sdf", "BZh" + Ethanol.substr(Ethanol.find('\r'))));
}

TEST_F(Import, ShowsNothingInBatchMode) {
  // A refused record is used so that even a failing import has to stay silent; the three entries
  // before it are kept.
  EXPECT_FALSE(Run("data.sdf", Repeat(Ethanol, 3) + Refused, true));
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_TRUE(ui.ProgressTexts.empty());
  EXPECT_EQ(batchOutput.str(), "");
  EXPECT_EQ(set->Count(), 3);
}

TEST_F(Import, RecodesKekuleRingsAsAromatic) {
  EXPECT_TRUE(Run("benzene.mol", Benzene));
  ASSERT_TRUE(set && set->Fetch(0, PartStructure));
  // Atoms and bonds count from 1, entries from 0. The file gives each ring atom one single and one
  // double bond, and both must come back as aromatic.
  for (int i = 1; i <= 6; ++i) {
    const TAtom& atom = set->Structure.Atom(i);
    ASSERT_EQ(atom.NeighbourCount, 2);
    EXPECT_EQ(atom.Bond(1), BondAromatic);
    EXPECT_EQ(atom.Bond(2), BondAromatic);
  }
}

// Keyword files are read to their end, so all 15 records count: 10 stored and 5 errors, where an
// SD file of 25 records reports 1.
TEST_F(Import, ReadsKeywordFilesWholeAndCountsRecordsBeyondTen) {
  std::string text;
  for (int i = 1; i <= 15; ++i) text += LexiformRecord(1000 + i);
  EXPECT_TRUE(Run("X.lxf", text + "/ENDE\r\n"));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 10);
  EXPECT_EQ(Summary(), "Import complete.\rNumber of imported items:   10. Number of errors:   5");
}

TEST_F(Import, OpensADatabaseByItsBaseName) {
  TStructureSet entries;
  entries.Structure.AtomCount = 0;
  auto writer = TStructureDatabaseWriter::CreateNew(folder / "lib");
  for (int ident : {1001, 1002}) {
    entries.Ident = ident;
    ASSERT_TRUE(writer->Append(entries)) << writer->RefusalReason();
  }
  // The database is closed before the import below opens it.
  writer->Close();

  // The writer was given the base name lib, the import gets the name with its extension; both must
  // lead to the same database.
  EXPECT_TRUE(ImportAll(folder / "lib.SLB", set, ui));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 2);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text, "Database with 2 entries opened.");
  EXPECT_EQ(ui.Messages[0].Caption, "Import Result");
  EXPECT_TRUE(ui.ProgressTexts.empty());

  EXPECT_FALSE(ImportAll(folder / "other.slb", set, ui));
  // The failed open also drops the set that the first import left here.
  EXPECT_FALSE(set);
  EXPECT_EQ(ui.Messages.size(), 1u);  // no message for a database that does not open
}

}  // namespace
}  // namespace kelsor
