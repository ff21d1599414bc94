/*
 * Decides whether a build may write its output files, and keeps a lock so that two builds of one
 * base do not run together. Prepare takes the lock, then has CheckOutputs look at the one database
 * or at each shard standing in the folder. CheckOutputs compares the outputs with the inputs and
 * uses the two LooksLike functions to tell by content whether a file there may be replaced. The
 * first refusal leaves its message in problem_ and ends the checks, while replacements_ gathers
 * lines across the calls.
 */
#include "dbtool/build_guard.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "database/binary_file.h"
#include "database/database.h"
#include "database/database_record.h"
#include "database/little_endian.h"
#include "dbtool/database_tool.h"

namespace kelsor {
namespace {

namespace fs = std::filesystem;

/// Blocks and index records looked at: enough to tell a database from anything else.
constexpr std::int64_t BlocksLookedAt = 64;
constexpr std::int64_t IndexRecordsLookedAt = 65536;

std::int64_t SizeOf(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

/// The base of the shard of Base that FileName names ("BASE-0003" for "BASE-0003.slb"), or empty.
std::string ShardOfName(const std::string& fileName, const std::string& base) {
  const std::string name = fs::path(fileName).stem().string();
  const std::string stem = fs::path(base).filename().string();
  // The 5 is the dash and at least four digits, the shortest form ShardBaseName gives: with base
  // BASE, BASE-0003 and BASE-12345 pass and BASE-12 does not.
  if (name.size() < stem.size() + 5 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '-') return "";
  const std::string number = name.substr(stem.size() + 1);
  if (number.find_first_not_of("0123456789") != std::string::npos) return "";
  return base + "-" + number;
}

/// The shards of Base whose files stand in its folder now.
std::vector<std::string> ExistingShards(const std::string& base) {
  std::vector<std::string> shards;
  // A base without a folder has an empty parent path, which cannot be iterated, so the current
  // folder is named instead.
  const fs::path folder = fs::path(base).parent_path().empty() ? fs::path(".") : fs::path(base).parent_path();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string shard = ShardOfName(name, base);
    if (shard.empty() || !IsFileOfDatabase((fs::path(base).parent_path() / name).string(), shard)) continue;
    if (std::find(shards.begin(), shards.end(), shard) == shards.end()) shards.push_back(shard);
  }
  // Folder order is unspecified; sorting makes the messages come in the same order each time.
  std::sort(shards.begin(), shards.end());
  return shards;
}

}  // namespace

std::string ShardBaseName(const std::string& base, std::int32_t shard) {
  char number[16];
  std::snprintf(number, sizeof number, "-%04d", static_cast<int>(shard));
  return base + number;
}

bool LooksLikeDatabaseDataFile(const std::string& path) {
  const std::int64_t size = SizeOf(path);
  // An empty file passes, here and in the index check: a database closed without entries has
  // nothing written to either file.
  if (size < 0 || size % BlockSize != 0) return false;
  auto file = TBinaryFile::Open(path, TBinaryFile::TMode::Read);
  if (!file) return false;
  std::vector<std::uint8_t> block(BlockSize);
  const std::int64_t blocks = std::min(size / BlockSize, BlocksLookedAt);
  try {
    for (std::int64_t k = 0; k < blocks; ++k) {
      file->ReadAt(k * BlockSize, block.data(), block.size());
      std::size_t at = 0;
      // Follows the length prefixes: records of 10 and 20 bytes move at from 0 to 12 to 34. A zero
      // length or less than two bytes of room ends the chain, and a record running past the block
      // end means another kind of file.
      while (at + 2 <= block.size()) {
        const std::size_t length = ReadUInt16LE(block.data() + at);
        if (length == 0) break;
        if (at + 2 + length > block.size()) return false;
        at += 2 + length;
      }
      // The chain may end early by chance in a file of another kind, so the rest of the block must
      // be zero, as the writer leaves it.
      if (std::any_of(block.begin() + static_cast<std::ptrdiff_t>(std::min(at, block.size())), block.end(),
                      [](std::uint8_t b) { return b != 0; }))
        return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool LooksLikeDatabaseIndexFile(const std::string& path) {
  const std::int64_t size = SizeOf(path);
  if (size < 0 || size % IndexRecordSize != 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::int64_t records = std::min(size / IndexRecordSize, IndexRecordsLookedAt);
  std::uint8_t bytes[IndexRecordSize];
  bool first = true;
  std::int32_t previous = 0;
  for (std::int64_t i = 0; i < records; ++i) {
    if (!in.read(reinterpret_cast<char*>(bytes), IndexRecordSize)) return false;
    const std::int32_t ident = ReadInt32LE(bytes);
    const std::int32_t position = ReadInt32LE(bytes + 4);
    // previous means nothing before the first record, which may hold any identifier; after it an
    // equal one is refused too.
    if (!first && ident <= previous) return false;
    // Block number and offset both count from 1, so the least valid position is BlockSize + 1, and
    // an exact multiple of BlockSize is refused.
    if (position / BlockSize < 1 || position % BlockSize < 1) return false;
    first = false;
    previous = ident;
  }
  return true;
}

bool TBuildGuard::CheckOutputs(const std::string& base, const TCreateOptions& options) {
  const std::string dataName = base + ".SLB";
  const std::string indexName = base + ".IDN";
  for (const std::string& input : options.FileNames) {
    for (const std::string& output : {dataName, indexName}) {
      if (IsSameFile(output, input) || IsFileOfDatabase(input, base)) {
        problem_ = "kelsor-db: " + output + ": the same file as the input " + input +
                   "; it is refused so that the input is not overwritten.";
        return false;
      }
    }
  }
  std::vector<std::string> databaseFiles;
  // Prepare calls this once per shard, so the summary line must go in front of this shard's own
  // lines: with two lines already held it is inserted at index 2.
  const auto firstLine = static_cast<std::ptrdiff_t>(replacements_.size());
  for (const bool isData : {true, false}) {
    const std::string& output = isData ? dataName : indexName;
    switch (KindOfFile(output)) {
      case TFileKind::Missing:
        continue;
      case TFileKind::Folder:
      case TFileKind::Special:
        problem_ = "kelsor-db: " + output + ": " +
                   (KindOfFile(output) == TFileKind::Folder ? std::string("a folder")
                                                            : SpecialFileDescription(output)) +
                   ", not a regular file; the database is not written.";
        return false;
      case TFileKind::Regular:
        break;
    }
    const bool database = isData ? LooksLikeDatabaseDataFile(output) : LooksLikeDatabaseIndexFile(output);
    if (database) {
      databaseFiles.push_back(output);
    } else if (!options.Force) {
      problem_ = "kelsor-db: " + output + ": exists and is not a Kelsor database file; it is left as it is (use "
                 "--force to replace it).";
      return false;
    } else {
      replacements_.push_back(output + ": replaced although it was not a Kelsor database file (--force).");
    }
  }
  if (databaseFiles.size() == 2)
    replacements_.insert(replacements_.begin() + firstLine, dataName + " and " + indexName + ": the database that stood there "
                                                                                  "was replaced.");
  else if (databaseFiles.size() == 1)
    replacements_.insert(replacements_.begin() + firstLine, databaseFiles.front() + ": the database file that stood there was "
                                                                        "replaced.");
  return true;
}

bool TBuildGuard::Prepare(const TCreateOptions& options) {
  const std::string& base = options.BaseName;
  const std::string lockName = base + ".lock";
  // The lock file is empty; a file of that name with content is someone else's.
  const TFileKind lockKind = KindOfFile(lockName);
  if ((lockKind == TFileKind::Regular && SizeOf(lockName) != 0) || lockKind == TFileKind::Folder ||
      lockKind == TFileKind::Special) {
    problem_ = "kelsor-db: " + lockName + ": exists and is not the lock file of a build; remove it or choose "
               "another BASE.";
    return false;
  }
  // The outputs are looked at only under the lock, so no other build that takes it can replace
  // them in between. The lock lives as long as the guard, which must therefore outlast the build.
  if (!lock_.Acquire(lockName)) {
    problem_ = lock_.Busy() ? "kelsor-db: " + base + ": another kelsor-db is building this database (" + lockName +
                                  " is locked); try again when it has finished."
                            : "kelsor-db: " + lockName + ": cannot lock the database: " + lock_.Error() + ".";
    return false;
  }

  if (options.ShardSize <= 0) return CheckOutputs(base, options);
  // Shards not written yet cannot be inputs; those that stand there are checked as one database is.
  for (const std::string& input : options.FileNames) {
    // ShardOfName ignores the folder of input, so IsFileOfDatabase has to confirm that it is a
    // file of that shard.
    if (const std::string shard = ShardOfName(input, base); !shard.empty() && IsFileOfDatabase(input, shard)) {
      problem_ = "kelsor-db: " + input + ": an input named as a shard of " + base +
                 "; it is refused so that the input is not overwritten.";
      return false;
    }
  }
  // How many shards the build will write is not known yet, so each one standing there is checked.
  for (const std::string& shard : ExistingShards(base))
    if (!CheckOutputs(shard, options)) return false;
  return true;
}

}  // namespace kelsor
