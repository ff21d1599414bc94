// `kelsor-db` on input that is not what it seems: CR line ends, UTF-16, endless lines, gzip bombs,
// an input without records, an index that does not belong to its data file, a huge thread count.
// Each ends in a message naming the file and a status, at a bounded cost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/little_endian.h"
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
using testing::TKelsorRun;
using testing::TTempFolder;

/// Address space granted to a run that must stay small: the gzip bombs below expand to far more.
constexpr const char* SmallAddressSpace = "--as=400000000";

using testing::RunKelsorDb;

/// Runs kelsor-db with at most SmallAddressSpace of memory.
TKelsorRun RunDbInLittleMemory(const TTempFolder& folder, const std::vector<std::string>& arguments) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves terabytes of address space for its shadow memory: under it the
  // limit cannot be set, and the run checks only the messages and the status.
  return RunKelsorDb(folder, arguments);
#endif
  std::vector<std::string> limited{SmallAddressSpace, KELSOR_DB_BINARY};
  limited.insert(limited.end(), arguments.begin(), arguments.end());
  return testing::WaitForKelsor(folder, testing::StartProgram("/usr/bin/prlimit", folder, limited));
}

/// Writes Head, then Count bytes Fill, then Tail, gzip-compressed, without holding them in memory.
void WriteGzipBomb(const std::string& path, const std::string& head, char fill, std::int64_t count,
                   const std::string& tail) {
  gzFile file = gzopen(path.c_str(), "wb1");
  ASSERT_NE(file, nullptr);
  gzwrite(file, head.data(), static_cast<unsigned>(head.size()));
  const std::string chunk(1 << 20, fill);
  for (std::int64_t left = count; left > 0; left -= static_cast<std::int64_t>(chunk.size()))
    gzwrite(file, chunk.data(), static_cast<unsigned>(std::min<std::int64_t>(left, chunk.size())));
  gzwrite(file, tail.data(), static_cast<unsigned>(tail.size()));
  gzclose(file);
}

using testing::Replaced;

std::string Utf16Le(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (char c : text) wide += std::string{c, '\0'};
  return wide;
}

TEST(KelsorDbBadInput, TextFilesOfOtherLineEndsAndEncodings) {
  TTempFolder folder;
  const std::string molecules = Replaced(RandomSdFile(11, 5), "\r\n", "\n");
  struct Case {
    const char* File;
    std::string Content;
    int Status;
    const char* Message;
  };
  const Case cases[] = {
      {"cr.sdf", Replaced(molecules, "\n", "\r"), 0, "5 records stored, 0 skipped"},
      {"cr.sdf.gz", Replaced(molecules, "\n", "\r"), 0, "5 records stored, 0 skipped"},
      {"utf16.sdf", Utf16Le(molecules), 1, "utf16.sdf: reading stopped after record 0: the file is UTF-16 text"},
      {"utf16.lxf", Utf16Le("/NAME x\n/EOR\n"), 1, "utf16.lxf: reading stopped after record 0: The file is UTF-16"},
      {"long.sdf", molecules + std::string(2 << 20, 'x') + "\n" + molecules, 1,
       "long.sdf: reading stopped after record 5: line "},
      {"empty.sdf", "", 1, "empty.sdf: the file holds no record."},
      {"blank.sdf", "\n\n  \n", 1, "blank.sdf: the file holds no record."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string name = c.File;
    if (name.ends_with(".gz")) {
      WriteGzipBomb(folder / name, c.Content, ' ', 0, "");
    } else {
      folder.Write(name, c.Content);
    }
    const TKelsorRun run = RunKelsorDb(folder, {"create", "db", name});
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message));
  }
}

TEST(KelsorDbBadInput, GzipBombsEndInAMessageInLittleMemory) {
  TTempFolder folder;
  const std::string record = RandomSdFile(12, 1);
  // 200 MB of NUL bytes: one endless line. 30 million line ends between two records: a flood of
  // blank lines before the second.
  WriteGzipBomb(folder / "nul.sdf.gz", record, '\0', 200 << 20, "");
  WriteGzipBomb(folder / "blank.sdf.gz", record, '\n', 30'000'000, record);
  // Blank lines at the end are no record and no error.
  WriteGzipBomb(folder / "trailing.sdf.gz", record, '\n', 3'000'000, "");
  struct Case {
    const char* File;
    int Status;
    const char* Message;
  };
  const Case cases[] = {
      {"nul.sdf.gz", 1, "nul.sdf.gz: reading stopped after record 1: line "},
      // The flood is read as part of the second record, which is then too large to keep.
      {"blank.sdf.gz", 0, "blank.sdf.gz, record 2: skipped: the record with its data items holds more than 16 MB or 100000 lines"},
      {"trailing.sdf.gz", 0, "1 records stored, 0 skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const TKelsorRun run = RunDbInLittleMemory(folder, {"create", "db", c.File});
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(c.Message));
    EXPECT_THAT(run.Err, Not(HasSubstr("bad_alloc")));
  }
}

/// Builds BASE from Count random molecules; answers the number of its index records.
void BuildDatabase(const TTempFolder& folder, const std::string& base, unsigned seed, int count) {
  folder.Write(base + ".sdf", RandomSdFile(seed, count));
  const TKelsorRun run = RunKelsorDb(folder, {"create", "-q", base, base + ".sdf"});
  ASSERT_EQ(run.Status, 0) << run.Err;
}

void CopyFile(const TTempFolder& folder, const std::string& from, const std::string& to) {
  std::filesystem::copy_file(folder / from, folder / to, std::filesystem::copy_options::overwrite_existing);
}

TEST(KelsorDbBadInput, CheckRefusesAnIndexThatDoesNotBelongToItsDataFile) {
  TTempFolder folder;
  BuildDatabase(folder, "big", 21, 1500);
  BuildDatabase(folder, "small", 22, 700);
  const std::string index = ReadWholeFile(folder / "big.IDN");
  ASSERT_EQ(index.size(), 1500u * 8);
  const std::uintmax_t blocks = std::filesystem::file_size(folder / "big.SLB") / 16384;
  ASSERT_GT(blocks, 3u);

  // An index cut at a record boundary, far (fewer entries than blocks) and near the end.
  CopyFile(folder, "big.SLB", "cut.SLB");
  folder.Write("cut.IDN", index.substr(0, 1490 * 8));
  CopyFile(folder, "big.SLB", "stub.SLB");
  folder.Write("stub.IDN", index.substr(0, 2 * 8));
  // The index of another database.
  CopyFile(folder, "big.SLB", "mixed.SLB");
  CopyFile(folder, "small.IDN", "mixed.IDN");
  // Two entries whose positions were swapped: the identifiers stay in order, each names the
  // other's record.
  std::string swapped = index;
  for (int k = 4; k < 8; ++k) std::swap(swapped[10 * 8 + k], swapped[11 * 8 + k]);
  CopyFile(folder, "big.SLB", "swapped.SLB");
  folder.Write("swapped.IDN", swapped);

  struct Case {
    const char* Base;
    const char* Message;
  };
  const Case cases[] = {
      {"cut", "the data file holds records after the last one the index names"},
      {"stub", "the index names 2 entries, fewer than the"},
      {"mixed", "they are not the two files of one database"},
      {"swapped", "Entry 11 (identifier 11 in the index): its record holds identifier 12."},
  };
  EXPECT_EQ(RunKelsorDb(folder, {"check", "big"}).Status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Base);
    const TKelsorRun check = RunKelsorDb(folder, {"check", c.Base});
    EXPECT_EQ(check.Status, 1) << check.Out;
    EXPECT_THAT(check.Err, HasSubstr(c.Message));
  }
}

TEST(KelsorDbBadInput, AHugeSparseIndexIsRefusedAtOnce) {
  TTempFolder folder;
  BuildDatabase(folder, "db", 23, 20);
  for (std::uintmax_t gigabytes : {4u, 16u}) {
    SCOPED_TRACE(std::to_string(gigabytes) + " GB");
    CopyFile(folder, "db.SLB", "huge.SLB");
    { std::ofstream create(folder / "huge.IDN"); }
    std::filesystem::resize_file(folder / "huge.IDN", gigabytes << 30);  // sparse: costs no disk
    for (const char* command : {"info", "check", "list"}) {
      SCOPED_TRACE(command);
      const TKelsorRun run = RunDbInLittleMemory(folder, {command, "huge"});
      EXPECT_EQ(run.Status, 1);
      EXPECT_THAT(run.Err, HasSubstr("huge.IDN: The index file is not the index of this data file: it holds " +
                                     std::to_string((gigabytes << 30) / 8) + " entries"));
    }
  }
}

TEST(KelsorDbBadInput, AHugeThreadCountIsCapped) {
  TTempFolder folder;
  folder.Write("molecules.sdf", RandomSdFile(24, 3000));
  const TKelsorRun run = RunKelsorDb(folder, {"create", "db", "molecules.sdf"}, {{"KELSOR_THREADS", "100000"}});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("3000 records stored"));
}

}  // namespace
}  // namespace kelsor
