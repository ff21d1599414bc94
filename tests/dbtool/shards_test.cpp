// `kelsor-db create --shard-size N`: shards of N stored records in input order whose S-matrices,
// joined in shard order, are the single database's; each shard whole or not there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "database/database.h"
#include "dbtool/database_tool.h"
#include "dbtool/random_sd.h"
#include "support/data_files.h"
#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RandomSdFile;
using testing::ReadWholeFile;
using testing::RunKelsorDb;
using testing::TKelsorRun;
using testing::TTempFolder;

/// The batch S-matrix of fragments.sdf against Structures (one row per molecule).
std::string SMatrix(const TTempFolder& folder, const std::string& structures) {
  folder.Write("job.cmd", "Substr File=fragments.sdf\nStructure File=" + structures +
                              "\nResult File=result.txt\nS-Matrix Param=0\nProgress File=progress.txt\n"
                              "Stop File=stop.txt\nSem End File=ready.txt\n");
  std::filesystem::remove(folder / "result.txt");
  const TKelsorRun run = testing::RunKelsor(folder, {"job.cmd"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  return ReadWholeFile(folder / "result.txt");
}

bool Exists(const TTempFolder& folder, const std::string& name) { return std::filesystem::exists(folder / name); }

TEST(KelsorDbShards, JoinedInShardOrderTheyAreTheSingleDatabase) {
  TTempFolder folder;
  folder.Write("fragments.sdf", ReadWholeFile(std::string(KELSOR_TEST_DATA_DIR) + "/../../examples/fragments.sdf"));
  // Skipped records (more than 10 heavy atoms) between stored ones, in two files: positions count
  // over all records of all files, stored records fill the shards.
  folder.Write("a.sdf", RandomSdFile(7, 9) + testing::SdRecord(std::vector<const char*>(11, "C"), {}) +
                            RandomSdFile(8, 4));
  folder.Write("b.sdf", RandomSdFile(9, 10));
  const TKelsorRun single = RunKelsorDb(folder, {"create", "single", "a.sdf", "b.sdf"});
  ASSERT_EQ(single.Status, 0) << single.Err;
  ASSERT_THAT(single.Err, HasSubstr("single: 23 records stored, 1 skipped."));
  const std::string singleList = RunKelsorDb(folder, {"list", "single"}).Out;
  const std::string singleMatrix = SMatrix(folder, "single.SLB");

  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const TKelsorRun sharded =
        RunKelsorDb(folder, {"create", "--shard-size", "10", "part", "a.sdf", "b.sdf"}, {{"KELSOR_THREADS", threads}});
    ASSERT_EQ(sharded.Status, 0) << sharded.Err;
    EXPECT_THAT(sharded.Err, HasSubstr("a.sdf, record 10: skipped"));
    EXPECT_THAT(sharded.Err, HasSubstr("part: 23 records stored, 1 skipped.\npart: 3 shards written: part-0001 to "
                                       "part-0003.\n"));
    EXPECT_FALSE(Exists(folder, "part-0004.SLB"));
    EXPECT_FALSE(Exists(folder, "part.SLB"));
    std::string joinedList;
    std::string joinedMatrix;
    for (const char* shard : {"part-0001", "part-0002", "part-0003"}) {
      const TKelsorRun list = RunKelsorDb(folder, {"list", shard});
      joinedList += list.Out;
      joinedMatrix += SMatrix(folder, std::string(shard) + ".SLB");
      auto database = TStructureDatabase::OpenExisting(folder / shard);
      ASSERT_TRUE(database);
      EXPECT_EQ(database->Count(), std::string(shard) == "part-0003" ? 3 : 10);
    }
    EXPECT_EQ(joinedList, singleList);
    EXPECT_EQ(joinedMatrix, singleMatrix);
  }
}

TEST(KelsorDbShards, AnIdentifierOfAnEarlierShardIsRefusedAsOneDatabaseRefusesIt) {
  TTempFolder folder;
  const std::string methane = testing::SdRecord({"C"}, {});
  auto tagged = [&](const std::string& value) {
    std::string record = methane;
    record.insert(record.find("$$$$"), "> <REGNO>\r\n" + value + "\r\n\r\n");
    return record;
  };
  folder.Write("tagged.sdf", tagged("5") + tagged("6") + tagged("7") + tagged("5") + tagged("8"));
  const TKelsorRun single = RunKelsorDb(folder, {"create", "--id-tag", "REGNO", "single", "tagged.sdf"});
  const TKelsorRun sharded =
      RunKelsorDb(folder, {"create", "--id-tag", "REGNO", "--shard-size", "2", "part", "tagged.sdf"});
  for (const TKelsorRun* run : {&single, &sharded}) {
    EXPECT_EQ(run->Status, 0) << run->Err;
    EXPECT_THAT(run->Err, HasSubstr("tagged.sdf, record 4: skipped: Entry 5: the identifier is already stored.\n"));
    EXPECT_THAT(run->Err, HasSubstr(": 4 records stored, 1 skipped."));
  }
  EXPECT_EQ(RunKelsorDb(folder, {"list", "part-0002"}).Out, "7\trecord\tCH4\t1\n8\trecord\tCH4\t1\n");
}

TEST(KelsorDbShards, ABuildThatStopsLeavesOnlyWholeShards) {
  TTempFolder folder;
  folder.Write("m.sdf", RandomSdFile(3, 250));
  TCreateOptions options;
  options.BaseName = folder / "part";
  options.FileNames = {folder / "m.sdf"};
  options.ShardSize = 100;
  // Asked every 64 records: the answer at 192 stops the build. Records read ahead of the answer
  // may have filled further shards; the third, not full, is not there.
  options.Progress = [](double, std::int32_t records) { return records < 192; };
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(CreateDatabase(options, out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("kelsor-db: the build was cancelled\n"));
  EXPECT_THAT(err.str(), HasSubstr("-0002 were written whole before the build stopped."));
  for (const char* shard : {"part-0001", "part-0002"}) {
    auto database = TStructureDatabase::OpenExisting(folder / shard);
    ASSERT_TRUE(database) << shard;
    EXPECT_EQ(database->Count(), 100);
  }
  EXPECT_FALSE(Exists(folder, "part-0003.SLB"));
  EXPECT_FALSE(Exists(folder, "part-0003.IDN"));
  // Nothing else is left behind: no temporary file, no lock.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
            5);
}

TEST(KelsorDbShards, RefusesInputsNamedAsShardsAndKeepsFilesThatAreNoDatabase) {
  TTempFolder folder;
  folder.Write("m.sdf", RandomSdFile(4, 5));
  ASSERT_EQ(RunKelsorDb(folder, {"create", "--shard-size", "2", "part", "m.sdf"}).Status, 0);
  const std::string secondShard = ReadWholeFile(folder / "part-0002.SLB");

  // A shard of the build given as its input.
  const TKelsorRun input = RunKelsorDb(folder, {"create", "--shard-size", "2", "part", "m.sdf", "part-0002.SLB"});
  EXPECT_EQ(input.Status, 1);
  EXPECT_THAT(input.Err, HasSubstr("part-0002.SLB"));
  EXPECT_THAT(input.Err, HasSubstr("refused so that the input is not overwritten"));
  EXPECT_EQ(ReadWholeFile(folder / "part-0002.SLB"), secondShard);

  // A file of a shard's name that is no database stays unless --force.
  folder.Write("part-0002.IDN", "notes\n");
  const TKelsorRun kept = RunKelsorDb(folder, {"create", "--shard-size", "2", "part", "m.sdf"});
  EXPECT_EQ(kept.Status, 1);
  EXPECT_THAT(kept.Err, HasSubstr("part-0002.IDN: exists and is not a Kelsor database file"));
  EXPECT_EQ(ReadWholeFile(folder / "part-0002.IDN"), "notes\n");
  const TKelsorRun forced = RunKelsorDb(folder, {"create", "--force", "--shard-size", "2", "part", "m.sdf"});
  EXPECT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_THAT(forced.Err, HasSubstr("part-0002.IDN: replaced although it was not a Kelsor database file"));
  EXPECT_THAT(forced.Err, HasSubstr("part: 3 shards written: part-0001 to part-0003."));
  EXPECT_TRUE(TStructureDatabase::OpenExisting(folder / "part-0002"));

  // The lock is BASE's: a sharded build and a single build of BASE exclude each other.
  folder.Write("part.lock", "someone else's\n");
  EXPECT_THAT(RunKelsorDb(folder, {"create", "--shard-size", "2", "part", "m.sdf"}).Err,
              HasSubstr("part.lock: exists and is not the lock file of a build"));
}

}  // namespace
}  // namespace kelsor
