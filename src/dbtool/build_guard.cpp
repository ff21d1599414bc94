#include "dbtool/build_guard.h"

#include <algorithm>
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

}  // namespace

bool LooksLikeDatabaseDataFile(const std::string& path) {
  const std::int64_t size = SizeOf(path);
  if (size < 0 || size % BlockSize != 0) return false;
  auto file = TBinaryFile::Open(path, TBinaryFile::TMode::Read);
  if (!file) return false;
  std::vector<std::uint8_t> block(BlockSize);
  const std::int64_t blocks = std::min(size / BlockSize, BlocksLookedAt);
  try {
    for (std::int64_t k = 0; k < blocks; ++k) {
      file->ReadAt(k * BlockSize, block.data(), block.size());
      std::size_t at = 0;
      while (at + 2 <= block.size()) {
        const std::size_t length = ReadUInt16LE(block.data() + at);
        if (length == 0) break;
        if (at + 2 + length > block.size()) return false;
        at += 2 + length;
      }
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
    if (!first && ident <= previous) return false;
    if (position / BlockSize < 1 || position % BlockSize < 1) return false;
    first = false;
    previous = ident;
  }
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
  if (!lock_.Acquire(lockName)) {
    problem_ = lock_.Busy() ? "kelsor-db: " + base + ": another kelsor-db is building this database (" + lockName +
                                  " is locked); try again when it has finished."
                            : "kelsor-db: " + lockName + ": cannot lock the database: " + lock_.Error() + ".";
    return false;
  }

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
    replacements_.insert(replacements_.begin(), dataName + " and " + indexName + ": the database that stood there "
                                                                                  "was replaced.");
  else if (databaseFiles.size() == 1)
    replacements_.insert(replacements_.begin(), databaseFiles.front() + ": the database file that stood there was "
                                                                        "replaced.");
  return true;
}

}  // namespace kelsor
