// kelsor-db as a user meets it: what `list` shows of a signed identifier and of a compressed
// Lexiform file, which line a refused record's message names, what `check` says of a repeated
// identifier.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbtool/random_sd.h"
#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadWholeFile;
using testing::SdRecord;
using testing::TKelsorRun;
using testing::TTempFolder;

using testing::RunKelsorDb;

// Works on a copy and puts the data item just before the first "$$$$". The record must hold that
// line: without it find gives npos and insert throws std::out_of_range.
std::string Tagged(const std::string& record, const std::string& tag, const std::string& value) {
  std::string text = record;
  text.insert(text.find("$$$$"), "> <" + tag + ">\r\n" + value + "\r\n\r\n");
  return text;
}

TEST(KelsorDbBehaviour, IdentifierTagsWithASignAreWholeNumbers) {
  TTempFolder folder;
  const std::string methane = SdRecord({"C"}, {});
  folder.Write("tagged.sdf", Tagged(methane, "REGNO", "+42") + Tagged(methane, "REGNO", " -7 "));
  const TKelsorRun run = RunKelsorDb(folder, {"create", "--id-tag", "REGNO", "tagged", "tagged.sdf"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Err, HasSubstr("2 records stored, 0 skipped"));
  // The listing runs in ascending order of identifier, not in file order: -7 was read second and
  // comes first. The plus sign and the blanks round -7 are gone, so the values are held as
  // numbers, not as text.
  EXPECT_EQ(RunKelsorDb(folder, {"list", "tagged"}).Out, "-7\trecord\tCH4\t1\n42\trecord\tCH4\t1\n");
}

TEST(KelsorDbBehaviour, ARefusedRecordIsNamedWithTheLineOfItsFault) {
  // Record 1 takes lines 1 to 7 ("$$$$" on line 7); the counts line of record 2 is line 11.
  const std::string methane =
      "methane\n  test\n\n"
      "  1  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "M  END\n$$$$\n";
  const std::string noAtoms =
      "nothing\n  test\n\n"
      "  0  0  0  0  0  0  0  0  0  0999 V2000\n"
      "M  END\n$$$$\n";
  TTempFolder folder;
  // The good record after the refused one shows that reading goes on past a refusal, hence two
  // stored and one skipped.
  folder.Write("two.sdf", methane + noAtoms + methane);
  const TKelsorRun run = RunKelsorDb(folder, {"create", "two", "two.sdf"});
  EXPECT_THAT(run.Err, HasSubstr("two.sdf, record 2: skipped: Illegal number of atoms (allowed 1 - 10). (line 11)"));
  EXPECT_THAT(run.Err, Not(HasSubstr("(line 10)")));
  EXPECT_THAT(run.Err, Not(HasSubstr("(line 12)")));
  EXPECT_THAT(run.Err, HasSubstr("two: 2 records stored, 1 skipped"));
}

// Builds the value from the highest byte down: the bytes 01 40 00 00 give 0x4001 = 16385. The cast
// to an unsigned byte keeps a char of 0x80 or more from being sign-extended over the bits already
// gathered. All four bytes from `at` must lie within the string, since operator[] does not check.
std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
  return value;
}

// Overwrites four bytes in place, lowest first. The size stays the same, so the positions held in
// the index remain valid.
void WriteLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<char>(value >> (8 * k));
}

TEST(KelsorDbBehaviour, CheckNamesAnEntryThatRepeatsTheIdentifierBeforeIt) {
  TTempFolder folder;
  folder.Write("three.sdf", SdRecord({"C"}, {}) + SdRecord({"O"}, {}) + SdRecord({"N"}, {}));
  ASSERT_EQ(RunKelsorDb(folder, {"create", "db", "three.sdf"}).Status, 0);
  ASSERT_EQ(RunKelsorDb(folder, {"check", "db"}).Status, 0);

  // Entry 2 takes identifier 1, in the index and in its record alike.
  std::string index = ReadWholeFile(folder / "db.IDN");
  std::string data = ReadWholeFile(folder / "db.SLB");
  // Three entries of eight bytes: a four-byte identifier, then a four-byte position. Entry 2 thus
  // has its identifier at byte 8 and its position at byte 12.
  ASSERT_EQ(index.size(), 24u);
  ASSERT_EQ(ReadLittleEndian(index, 0), 1u);
  WriteLittleEndian(index, 8, 1);
  // A position counts blocks of 16384 bytes from 1 and offsets in the block from 1; the record's
  // two-byte length comes first, then its identifier.
  const std::size_t record = ReadLittleEndian(index, 12) - 16384 - 1;
  // Position 16385 would give byte 0 of the data file. Finding identifier 2 here proves the
  // computed place before it is overwritten; a wrong place would damage other bytes and let the
  // check fail for another reason.
  ASSERT_EQ(ReadLittleEndian(data, record + 2), 2u);
  WriteLittleEndian(data, record + 2, 1);
  folder.Write("db.IDN", index);
  folder.Write("db.SLB", data);

  const TKelsorRun check = RunKelsorDb(folder, {"check", "db"});
  EXPECT_EQ(check.Status, 1);
  EXPECT_THAT(check.Err, HasSubstr("Entry 2 (identifier 1): "));
  // Only the later of the two equal entries is blamed; the first holder of identifier 1 and the
  // entry after the repeat must pass.
  EXPECT_THAT(check.Err, Not(HasSubstr("Entry 1 ")));
  EXPECT_THAT(check.Err, Not(HasSubstr("Entry 3 ")));
  EXPECT_THAT(check.Out, Not(HasSubstr("0 damaged")));
}

TEST(KelsorDbBehaviour, ACompressedLexiformFileGivesTheSameDatabaseAsThePlainOne) {
  TTempFolder folder;
  const std::string library = ReadWholeFile(std::string(KELSOR_TEST_DATA_DIR) + "/library.lxf");
  folder.Write("library.lxf", library);
  gzFile packed = gzopen((folder / "library.lxf.gz").c_str(), "wb");
  ASSERT_NE(packed, nullptr);
  ASSERT_EQ(gzwrite(packed, library.data(), static_cast<unsigned>(library.size())), static_cast<int>(library.size()));
  // gzclose writes out what zlib still buffers and the gzip trailer, so it has to come before
  // kelsor-db reads the file.
  gzclose(packed);

  const TKelsorRun plain = RunKelsorDb(folder, {"create", "plain", "library.lxf"});
  const TKelsorRun compressed = RunKelsorDb(folder, {"create", "compressed", "library.lxf.gz"});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_EQ(compressed.Status, 0) << compressed.Err;
  // The leading blank matters: without it a count such as 10 would match as well.
  EXPECT_THAT(plain.Err, Not(HasSubstr(" 0 records stored")));
  const std::string plainList = RunKelsorDb(folder, {"list", "plain"}).Out;
  // Two empty listings would compare equal, so an empty one ends the test here.
  ASSERT_FALSE(plainList.empty());
  EXPECT_EQ(RunKelsorDb(folder, {"list", "compressed"}).Out, plainList);
}

}  // namespace
}  // namespace kelsor
