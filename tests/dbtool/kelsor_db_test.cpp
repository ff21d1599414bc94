// The database builder run as a user runs it: `kelsor-db create` from SD files (plain and
// gzip-compressed), and the S-matrix against the database compared with the one against the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbtool/random_sd.h"
#include "support/data_files.h"
#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using testing::RandomSdFile;
using testing::ReadWholeFile;
using testing::SdRecord;
using testing::TKelsorRun;
using testing::TTempFolder;

using testing::RunKelsorDb;

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test runs on. gzwrite answers the number of uncompressed bytes taken, or 0 on an error,
// so equality with the size means that all the content went in.
void WriteGzip(const std::string& path, const std::string& content) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(gzwrite(file, content.data(), static_cast<unsigned>(content.size())), static_cast<int>(content.size()));
  gzclose(file);
}

/// Runs the batch S-matrix of Substructures against Structures with the option word and answers
/// the result file (empty when the run failed).
std::string SMatrix(const TTempFolder& folder, const std::string& substructures, const std::string& structures,
                    int options, const std::map<std::string, std::string>& environment = {},
                    const std::string& extraLine = "") {
  // The job file is a list of "key=value" lines with names relative to the folder. extraLine goes
  // last and must bring its own line end, as "Threads=3\n" does.
  folder.Write("job.cmd", "Substr File=" + substructures + "\nStructure File=" + structures +
                              "\nResult File=result.txt\nS-Matrix Param=" + std::to_string(options) +
                              "\nProgress File=progress.txt\nStop File=stop.txt\nSem End File=ready.txt\n" + extraLine);
  // Each call writes the same result.txt, so the last result goes first; otherwise a run that
  // wrote nothing would be answered with the matrix of the run before it. On the first call there
  // is no file, and the failure of std::remove is ignored.
  std::remove((folder / "result.txt").c_str());
  const TKelsorRun run = testing::RunKelsor(folder, {"job.cmd"}, environment);
  EXPECT_EQ(run.Status, 0) << run.Err;
  return ReadWholeFile(folder / "result.txt");
}

// For each seed the same molecules are built into two databases, which must agree byte for byte,
// and then the matrix from the file serves as the reference for the one from the database. Only
// "plain" is queried, since "packed" has already been shown to be equal.
TEST(KelsorDb, SMatrixAgainstTheDatabaseEqualsTheOneAgainstTheFilePlainAndCompressed) {
  TTempFolder folder;
  folder.Write("fragments.sdf", ReadWholeFile(std::string(KELSOR_TEST_DATA_DIR) + "/../../examples/fragments.sdf"));
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string molecules = RandomSdFile(seed, 10);
    folder.Write("molecules.sdf", molecules);
    WriteGzip(folder / "molecules.sdf.gz", molecules);
    const TKelsorRun plain = RunKelsorDb(folder, {"create", "plain", "molecules.sdf"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    // RandomSdFile makes at most 10 atoms by default, which is also the most a structure may have,
    // so no record may be skipped.
    EXPECT_THAT(plain.Err, HasSubstr("10 records stored, 0 skipped"));
    const TKelsorRun packed = RunKelsorDb(folder, {"create", "packed", "molecules.sdf.gz"});
    ASSERT_EQ(packed.Status, 0) << packed.Err;
    EXPECT_EQ(ReadWholeFile(folder / "plain.SLB"), ReadWholeFile(folder / "packed.SLB"));
    EXPECT_EQ(ReadWholeFile(folder / "plain.IDN"), ReadWholeFile(folder / "packed.IDN"));
    // The random molecules against themselves too: queries with explicit hydrogens and rings.
    for (const std::string& substructures : {std::string("fragments.sdf"), std::string("molecules.sdf")}) {
      // The option words cover no option, single high bits and combinations: 23 is 16 + 4 + 2 + 1,
      // and 535 is 512 + 23. With two query files and four seeds this makes 56 comparisons.
      for (int options : {0, 7, 23, 256, 512, 535, 2048 + 4096}) {
        SCOPED_TRACE(substructures + ", options " + std::to_string(options));
        const std::string fromFile = SMatrix(folder, substructures, "molecules.sdf", options);
        // An empty result means a failed run, and two failed runs would otherwise count as equal.
        ASSERT_FALSE(fromFile.empty());
        EXPECT_EQ(SMatrix(folder, substructures, "plain.SLB", options), fromFile);
      }
    }
  }
}

TEST(KelsorDb, ThreadedRunIsByteIdenticalToTheSingleThreadedOne) {
  TTempFolder folder;
  folder.Write("molecules.sdf", RandomSdFile(7, 3000));
  // The queries have at most 5 atoms, against up to 10 in the structures.
  folder.Write("fragments.sdf", RandomSdFile(8, 10, 5));
  const TKelsorRun build = RunKelsorDb(folder, {"create", "--quiet", "molecules", "molecules.sdf"});
  ASSERT_EQ(build.Status, 0) << build.Err;
  for (int options : {0, 23, 256, 512}) {
    SCOPED_TRACE("options " + std::to_string(options));
    const std::string single = SMatrix(folder, "fragments.sdf", "molecules.SLB", options, {{"KELSOR_THREADS", "1"}});
    // Refuses an empty reference, with which every comparison below could succeed for nothing.
    ASSERT_THAT(single, HasSubstr("1"));
    EXPECT_EQ(SMatrix(folder, "fragments.sdf", "molecules.SLB", options, {{"KELSOR_THREADS", "2"}}), single);
    // The thread count can also come from the job file; here it says 3 while the environment says
    // 1. Whichever of them counts, the result must be the same.
    EXPECT_EQ(SMatrix(folder, "fragments.sdf", "molecules.SLB", options, {{"KELSOR_THREADS", "1"}}, "Threads=3\n"),
              single);
    // Direct output (a matrix larger than allowed) is split over the threads the same way.
    EXPECT_EQ(SMatrix(folder, "fragments.sdf", "molecules.SLB", options,
                      {{"KELSOR_THREADS", "1"}, {"KELSOR_MATRIX_BYTE_LIMIT", "1"}}),
              SMatrix(folder, "fragments.sdf", "molecules.SLB", options,
                      {{"KELSOR_THREADS", "2"}, {"KELSOR_MATRIX_BYTE_LIMIT", "1"}}));
  }
}

// The run on one thread is the reference for messages, exit status and both database files.
// Comparing the messages as well means that several threads must also report in the order of the
// records.
TEST(KelsorDb, BuildsTheSameDatabaseAndMessagesOnOneAndOnSeveralThreads) {
  // Records read and parsed in batches on several threads: over batch ends, with records of more
  // atoms than a structure holds (folded or skipped), damaged records, identifiers from a data
  // item (missing, not a number, stored twice) and a compressed file cut short.
  TTempFolder folder;
  std::string text;
  std::mt19937 random(99);
  // Up to 14 atoms per record, so some exceed the limit of 10; whether such a record is folded or
  // skipped depends on how many of its atoms are terminal hydrogens.
  for (int i = 0; i < 5000; ++i) {
    std::string record = testing::RandomMolecule(random, 14);
    // The extra line goes in after the first one and pushes the counts line down from its place.
    // It hits indexes 5, 102, 199 and so on.
    if (i % 97 == 5) record.replace(record.find('\n') + 1, 0, "garbage\n");
    // Index 3, 16, 29 and so on get no item, and index 7, 108 and so on get "x". The others get i
    // % 2000, so identifiers repeat: 1, 2001 and 4001 all ask for identifier 1.
    if (i % 13 != 3) record.insert(record.find("$$$$"), "> <REGNO>\n" + (i % 101 == 7 ? std::string("x") : std::to_string(i % 2000)) + "\n\n");
    text += record;
  }
  folder.Write("mixed.sdf", text);
  WriteGzip(folder / "whole.sdf.gz", text);
  {
    std::ifstream in(folder / "whole.sdf.gz", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half of the compressed bytes still unpack to many records, then the stream breaks off within
    // the data.
    folder.Write("cut.sdf.gz", bytes.substr(0, bytes.size() / 2));
  }
  // The cases are numbering by record, identifiers from the data item, and several inputs of which
  // the first is cut short, so that the builder has to go on to the next file after a broken one.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"create", "db", "mixed.sdf"}, {"create", "--id-tag", "REGNO", "db", "mixed.sdf"},
        {"create", "--quiet", "db", "cut.sdf.gz", "whole.sdf.gz", "mixed.sdf"}}) {
    SCOPED_TRACE(arguments[1]);
    std::string single[4];
    // "1" must stay first: its run fills `single`, which the runs after it are compared with.
    for (const char* threads : {"1", "2", "3"}) {
      SCOPED_TRACE(threads);
      // Each build starts without a database, so that none says it replaced one.
      std::filesystem::remove(folder / "db.SLB");
      std::filesystem::remove(folder / "db.IDN");
      const TKelsorRun run =
          testing::WaitForKelsor(folder, testing::StartProgram(KELSOR_DB_BINARY, folder, arguments, {{"KELSOR_THREADS", threads}}));
      // The status is compared but not required to be 0, since the build with the cut file ends
      // with a failure status.
      const std::string built[4] = {run.Err, std::to_string(run.Status), ReadWholeFile(folder / "db.SLB"),
                                    ReadWholeFile(folder / "db.IDN")};
      if (threads[0] == '1') {
        std::copy(std::begin(built), std::end(built), std::begin(single));
        ASSERT_THAT(run.Err, HasSubstr("records stored"));
        continue;
      }
      // A failure prints k: 0 for the messages, 1 for the status, 2 for the data file, 3 for the
      // index.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(built[k], single[k]) << k;
    }
  }
}

TEST(KelsorDb, SkippedRecordsAreNamedAndHydrogenRichRecordsStoredFolded) {
  TTempFolder folder;
  const std::vector<testing::TBondLine> chain11{{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1},
                                                 {6, 7, 1}, {7, 8, 1}, {8, 9, 1}, {9, 10, 1}, {10, 11, 1}};
  // Ethanol with its six hydrogens: nine atoms, of which three remain.
  const std::string ethanolH = SdRecord({"C", "C", "O", "H", "H", "H", "H", "H", "H"},
                                        {{1, 2, 1}, {2, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}, {2, 7, 1}, {2, 8, 1}, {3, 9, 1}});
  // Propane with its eight hydrogens: eleven atoms, three after folding.
  const std::string propaneH = SdRecord({"C", "H", "C", "H", "C", "H", "H", "H", "H", "H", "H"},
                                        {{1, 2, 1}, {1, 3, 1}, {3, 4, 1}, {3, 5, 1}, {5, 6, 1}, {1, 7, 1}, {1, 8, 1},
                                         {3, 9, 1}, {5, 10, 1}, {5, 11, 1}});
  // Eleven carbons leave nothing to fold, so this record cannot be brought down to 10 atoms.
  const std::string undecane = SdRecord({"C", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C"}, chain11);
  folder.Write("mixed.sdf", ethanolH + undecane + propaneH);

  const TKelsorRun run = RunKelsorDb(folder, {"create", "mixed", "mixed.sdf"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_THAT(run.Err, HasSubstr("mixed.sdf, record 2: skipped: the record has 11 atoms, 11 of them not terminal hydrogens"));
  EXPECT_THAT(run.Err, HasSubstr("mixed: 2 records stored, 1 skipped (1 stored without their terminal hydrogens)."));
  const TKelsorRun list = RunKelsorDb(folder, {"list", "mixed"});
  // The last column is the number of stored atoms. Ethanol fits with its nine and keeps them;
  // propane had eleven and is left with three, though its formula still counts the hydrogens.
  // Identifiers are record numbers, so the skipped record leaves a gap at 2.
  EXPECT_EQ(list.Out, "1\trecord\tC2H6O\t9\n3\trecord\tC3H8\t3\n");

  // Builds over the existing database. The whole of standard error is compared, so neither the
  // skipped record nor the replacement may be mentioned, only the summary.
  const TKelsorRun quiet = RunKelsorDb(folder, {"create", "--quiet", "mixed", "mixed.sdf"});
  EXPECT_EQ(quiet.Err, "mixed: 2 records stored, 1 skipped (1 stored without their terminal hydrogens).\n");
}

TEST(KelsorDb, IdentifiersFromADataItem) {
  TTempFolder folder;
  const std::string methane = SdRecord({"C"}, {});
  auto tagged = [&](const std::string& value) {
    std::string record = methane;
    record.insert(record.find("$$$$"), "> <REGNO>\r\n" + value + "\r\n\r\n");
    return record;
  };
  // Only records 1 and 4 can be stored. The second 42 is refused and does not replace the first.
  folder.Write("tagged.sdf", tagged("42") + tagged("x7") + methane + tagged("7") + tagged("42"));
  const TKelsorRun run = RunKelsorDb(folder, {"create", "--id-tag", "REGNO", "tagged", "tagged.sdf"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_THAT(run.Err, HasSubstr("record 2: skipped: the data item <REGNO> holds \"x7\", not a whole number"));
  EXPECT_THAT(run.Err, HasSubstr("record 3: skipped: the record has no data item <REGNO>"));
  EXPECT_THAT(run.Err, HasSubstr("record 5: skipped: Entry 42: the identifier is already stored."));
  EXPECT_THAT(run.Err, HasSubstr("2 records stored, 3 skipped"));
  EXPECT_EQ(RunKelsorDb(folder, {"list", "tagged"}).Out, "7\trecord\tCH4\t1\n42\trecord\tCH4\t1\n");
  // "Entries: 2\n" is 11 characters long; what info prints after it is left open.
  EXPECT_EQ(RunKelsorDb(folder, {"info", "tagged"}).Out.substr(0, 11), "Entries: 2\n");
}

TEST(KelsorDb, InputsNotReadToTheirEndGiveAFailureStatus) {
  TTempFolder folder;
  const std::string molecules = RandomSdFile(5, 200);
  WriteGzip(folder / "whole.sdf.gz", molecules);
  const std::string packed = ReadWholeFile(folder / "whole.sdf.gz");
  folder.Write("cut.sdf.gz", packed.substr(0, packed.size() / 2));
  const TKelsorRun cut = RunKelsorDb(folder, {"create", "cut", "cut.sdf.gz"});
  EXPECT_EQ(cut.Status, 1);
  EXPECT_THAT(cut.Err, HasSubstr("cut.sdf.gz: reading stopped after record"));
  // The missing file comes after a good one: the 200 records already read are still stored, yet
  // the status reports the failure.
  const TKelsorRun missing = RunKelsorDb(folder, {"create", "none", "whole.sdf.gz", "missing.sdf"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_THAT(missing.Err, HasSubstr("missing.sdf: the file cannot be opened."));
  EXPECT_THAT(missing.Err, HasSubstr("none: 200 records stored, 0 skipped."));
  EXPECT_EQ(RunKelsorDb(folder, {"create"}).Status, 106);  // CLI11's code for a missing argument
}

TEST(KelsorDb, CheckNamesDamagedEntries) {
  TTempFolder folder;
  folder.Write("molecules.sdf", RandomSdFile(9, 20));
  ASSERT_EQ(RunKelsorDb(folder, {"create", "db", "molecules.sdf"}).Status, 0);
  // The check has to pass before the damage, so that the later failure can only come from the
  // changed bytes.
  EXPECT_EQ(RunKelsorDb(folder, {"check", "db"}).Status, 0);
  std::string data = ReadWholeFile(folder / "db.SLB");
  // The first record's length prefix: it now runs past its block.
  data[0] = '\xff';
  // Read low byte first, FF 7F is 0x7FFF = 32767, more than a whole block of 16384 bytes.
  data[1] = '\x7f';
  folder.Write("db.SLB", data);
  const TKelsorRun check = RunKelsorDb(folder, {"check", "db"});
  EXPECT_EQ(check.Status, 1);
  EXPECT_THAT(check.Err, HasSubstr("Entry 1 (identifier 1): "));
  // The count of 20 with 1 damaged shows that a bad length in the first record does not keep the
  // other 19 from being checked.
  EXPECT_THAT(check.Out, HasSubstr("db: 20 entries, 1 damaged."));
}

}  // namespace
}  // namespace kelsor
