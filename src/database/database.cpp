#include "database/database.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <limits>
#include <new>

#include "chem/files.h"
#include "chem/kelsor_exception.h"
#include "database/binary_file.h"
#include "database/database_codes.h"
#include "database/database_record.h"
#include "database/little_endian.h"

namespace kelsor {

namespace {

/// The first Count records of an index file, read in chunks so that only the records take memory.
std::vector<TIndexRecord> ReadIndexFile(const TBinaryFile& file, std::int32_t count) {
  constexpr std::int32_t ChunkRecords = 8192;
  std::vector<TIndexRecord> records(static_cast<std::size_t>(count));
  std::vector<std::uint8_t> bytes(ChunkRecords * IndexRecordSize);
  for (std::int32_t first = 0; first < count; first += ChunkRecords) {
    const std::int32_t n = std::min(ChunkRecords, count - first);
    file.ReadAt(static_cast<std::int64_t>(first) * IndexRecordSize, bytes.data(),
                static_cast<std::size_t>(n) * IndexRecordSize);
    for (std::int32_t k = 0; k < n; ++k) {
      const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(k) * IndexRecordSize;
      records[static_cast<std::size_t>(first + k)] = TIndexRecord{ReadInt32LE(p), ReadInt32LE(p + 4)};
    }
  }
  return records;
}

/// The fewest bytes one record takes in a block: its length prefix and the smallest payload that
/// holds the fixed numbers and the lengths of its sections.
constexpr std::int32_t MinRecordBytes = 2 + static_cast<std::int32_t>(RecordHeaderSize) + 4;
constexpr std::int64_t MaxRecordsPerBlock = (BlockSize - 1) / MinRecordBytes;

/// Serial numbers of the opened databases, for the threads' block caches.
std::atomic<std::uint64_t> NextDatabaseSerial{1};

EStructureImportError IndexRefusal(const std::string& indexFileName, const std::string& reason) {
  EStructureImportError error("The index file is not the index of this data file: " + reason + ".");
  error.FileName = indexFileName;
  return error;
}

}  // namespace

std::string DataBaseFileName(const std::string& baseName, const std::string& upperExtension) {
  const std::string upper = baseName + upperExtension;
  if (FileExists(upper)) return upper;
  std::string lowerExtension = upperExtension;
  std::transform(lowerExtension.begin(), lowerExtension.end(), lowerExtension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string lower = baseName + lowerExtension;
  return FileExists(lower) ? lower : upper;
}

bool IsFileOfDatabase(const std::string& fileName, const std::string& baseName) {
  const std::filesystem::path file = ResolvedOutputPath(fileName);
  const std::filesystem::path base = ResolvedOutputPath(baseName + ".SLB");
  if (file.parent_path() != base.parent_path()) return false;
  const std::string name = file.filename().string();
  const std::string stem = base.stem().string();
  if (name.size() != stem.size() + 4 || name.compare(0, stem.size(), stem) != 0) return false;
  std::string extension = name.substr(stem.size());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return extension == ".SLB" || extension == ".IDN";
}

std::unique_ptr<TStructureDatabase> TStructureDatabase::OpenExisting(const std::string& baseName) {
  auto dataFile = TBinaryFile::Open(DataBaseFileName(baseName, ".SLB"), TBinaryFile::TMode::Read);
  if (!dataFile) return nullptr;
  auto indexFile = TBinaryFile::Open(DataBaseFileName(baseName, ".IDN"), TBinaryFile::TMode::Read);
  if (!indexFile) return nullptr;

  std::unique_ptr<TStructureDatabase> base(new TStructureDatabase());
  // A partial last block or index record is not counted: entries pointing into it are reported.
  const std::int64_t indexRecords = indexFile->Size() / IndexRecordSize;
  base->indexCutShort_ = indexFile->Size() % IndexRecordSize != 0;
  base->blockCount_ = static_cast<std::int32_t>(std::min<std::int64_t>(dataFile->Size() / BlockSize, MaxBlockNumber));
  // An index of more entries than the data file can hold belongs to no database with it; it is
  // refused before it costs memory (a sparse index of gigabytes reads as zeros).
  if (indexRecords > static_cast<std::int64_t>(base->blockCount_) * MaxRecordsPerBlock)
    throw IndexRefusal(indexFile->Path(), "it holds " + std::to_string(indexRecords) +
                                              " entries, more than the data file " + dataFile->Path() + " of " +
                                              std::to_string(base->blockCount_) + " blocks can hold");
  base->count_ = static_cast<std::int32_t>(indexRecords);
  base->dataFile_ = std::move(dataFile);
  base->indexFileName_ = indexFile->Path();
  try {
    // Reads and FindIdent run once per entry: a file read each time would dominate it.
    base->index_ = ReadIndexFile(*indexFile, base->count_);
  } catch (const std::bad_alloc&) {
    throw IndexRefusal(indexFile->Path(), "there is not memory enough for its " + std::to_string(base->count_) +
                                              " entries");
  }
  base->serial_ = NextDatabaseSerial.fetch_add(1);
  base->Spectrum = std::make_unique<TMassPeaks>();
  base->mismatch_ = base->CompareIndexWithData();
  return base;
}

std::string TStructureDatabase::CompareIndexWithData() {
  if (count_ == 0 && blockCount_ == 0) return {};
  // The writer starts a block only for a record that does not fit the one before: every block
  // holds at least one record, the first at offset 1 of block 1, the last in the last block.
  if (count_ < blockCount_)
    return "the index names " + std::to_string(count_) + " entries, fewer than the " + std::to_string(blockCount_) +
           " blocks of the data file hold: the index is cut short, and the entries it lost are not searched";
  const auto [lowest, highest] = std::minmax_element(
      index_.begin(), index_.end(),
      [](const TIndexRecord& a, const TIndexRecord& b) { return a.EntryPosition < b.EntryPosition; });
  // The last record of the data file.
  std::vector<std::uint8_t> blockBuffer_(BlockSize);
  dataFile_->ReadAt(static_cast<std::int64_t>(blockCount_ - 1) * BlockSize, blockBuffer_.data(), BlockSize);
  std::int32_t offset = 1;
  std::int32_t lastOffset = 0;
  bool damaged = false;  // a record runs past the block: Read names it, and the last record is unknown
  while (offset <= BlockSize - 2) {
    const std::int32_t length = ReadUInt16LE(blockBuffer_.data() + offset - 1);
    if (length == 0) break;
    if (offset + 1 + length > BlockSize) {
      damaged = true;
      break;
    }
    lastOffset = offset;
    offset += length + 2;
  }
  const std::int32_t lastPosition = blockCount_ * BlockSize + lastOffset;
  auto identAt = [&](std::int32_t position) -> std::int64_t {
    const std::int32_t block = position / BlockSize;
    const std::int32_t at = position % BlockSize;
    constexpr std::int64_t None = std::int64_t{1} << 40;
    if (block < 1 || block > blockCount_ || at < 1 || at + 1 + static_cast<std::int32_t>(RecordNumbersSize) > BlockSize)
      return None;
    dataFile_->ReadAt(static_cast<std::int64_t>(block - 1) * BlockSize, blockBuffer_.data(), BlockSize);
    return ReadInt32LE(blockBuffer_.data() + at + 1);
  };
  // The first and the last entry of the data file's order must name the records they point to.
  if (lowest->EntryPosition != BlockSize + 1 || identAt(lowest->EntryPosition) != lowest->Ident ||
      identAt(highest->EntryPosition) != highest->Ident || (!damaged && highest->EntryPosition > lastPosition))
    return "the index and the data file do not agree on their first and last records: they are not the two files "
           "of one database";
  if (!damaged && highest->EntryPosition < lastPosition)
    return "the data file holds records after the last one the index names (position " +
           std::to_string(highest->EntryPosition) + ", the last record is at " + std::to_string(lastPosition) +
           "): the index is cut short, and the entries it lost are not searched";
  return {};
}

TStructureDatabase::~TStructureDatabase() = default;

bool TStructureDatabase::Append() { return false; }

TIndexRecord TStructureDatabase::IndexRecordAt(std::int32_t number) {
  indexPosition_ = number + 1;
  return index_[static_cast<std::size_t>(number)];
}

namespace {

/// The block a thread read last, and from which database. Reads of consecutive entries mostly
/// stay in one block: one file read per block, and no lock between the threads. The check needs
/// no more than the plain numbers (no first-use guard): the bytes' buffer is touched only to read.
struct TBlockCache {
  std::uint64_t Database = 0;  ///< serial number of the database; 0 = none
  std::int32_t Block = 0;
  const std::uint8_t* Bytes = nullptr;
};

thread_local TBlockCache BlockCache;
thread_local std::vector<std::uint8_t> BlockBuffer;

/// Reads Block of the database with serial number Serial into this thread's cache.
[[gnu::noinline]] const std::uint8_t* ReadBlock(const TBinaryFile& dataFile, std::uint64_t serial, std::int32_t block) {
  TBlockCache& cache = BlockCache;
  cache.Database = 0;  // the bytes are undefined if the read fails
  BlockBuffer.resize(BlockSize);
  dataFile.ReadAt(static_cast<std::int64_t>(block - 1) * BlockSize, BlockBuffer.data(), BlockSize);
  cache.Bytes = BlockBuffer.data();
  cache.Database = serial;
  cache.Block = block;
  return cache.Bytes;
}

}  // namespace

// Used in this file alone; checked once per entry of an S-matrix run.
inline const std::uint8_t* TStructureDatabase::BlockBytes(std::int32_t block) const {
  const TBlockCache& cache = BlockCache;
  if (cache.Database == serial_ && cache.Block == block) return cache.Bytes;
  return ReadBlock(*dataFile_, serial_, block);
}

std::string TStructureDatabase::RecordFaultText(std::int32_t block, std::int32_t offset,
                                                const std::string& detail) const {
  return dataFile_->Path() + ", record at block " + std::to_string(block) + ", offset " + std::to_string(offset) +
         ": " + detail + ".";
}

std::string TStructureDatabase::IndexFaultText(std::int32_t index, const TIndexRecord& record,
                                               const std::string& fault) const {
  return indexFileName_ + ", record " + std::to_string(index) + " (identifier " + std::to_string(record.Ident) +
         "): points to position " + std::to_string(record.EntryPosition) + fault + ".";
}

std::string TStructureDatabase::PositionFault(std::int32_t block, std::int32_t offset) const {
  if (block < 1 || block > blockCount_)
    return " in block " + std::to_string(block) + ", outside the data file of " + std::to_string(blockCount_) +
           " blocks";
  if (offset < 1) return ", offset 0 of block " + std::to_string(block) + ", where no record starts";
  return {};
}

namespace {

/// Entry as a read that loads nothing leaves it: the parts asked for empty.
void ClearParts(TEntry& entry, TEntryParts parts) {
  entry = TEntry{};
  if ((parts & PartSpectrum) != 0) entry.Spectrum = std::make_unique<TMassPeaks>();
}

}  // namespace

TEntry TStructureDatabase::Read(std::int32_t index, TEntryParts parts) const {
  if (index < 0 || index >= count_) RaiseNoEntry(index);
  const TIndexRecord record = index_[static_cast<std::size_t>(index)];
  std::int32_t block = record.EntryPosition / BlockSize;
  std::int32_t offset = record.EntryPosition % BlockSize;
  TEntry entry;
  if ((parts & PartSpectrum) != 0) entry.Spectrum = std::make_unique<TMassPeaks>();

  // The texts are built only for a fault: reads run once per entry of an S-matrix run.
  std::string indexFault = PositionFault(block, offset);
  bool found = false;
  // A position at the end of a block's used part leads to the first record of the next block.
  while (indexFault.empty() && block >= 1 && block <= blockCount_) {
    const std::uint8_t* data = BlockBytes(block);
    const std::int32_t length = (offset >= 1 && offset <= BlockSize - 1) ? ReadUInt16LE(data + offset - 1) : 0;
    if (length > 0) {
      found = true;
      const std::int32_t payloadStart = offset + 1;  // 0-based index of the first payload byte
      if (payloadStart + length > BlockSize) {
        ClearParts(entry, parts);
        entry.Fault = TEntryFault::Corrupt;
        entry.Error = RecordFaultText(block, offset,
                                      "its length " + std::to_string(length) + " runs past the end of the block");
      } else {
        DecodeEntry(std::span<const std::uint8_t>(data + payloadStart, static_cast<std::size_t>(length)), parts,
                    block, offset, entry);
      }
      break;
    }
    ++block;
    offset = 1;
  }
  if (indexFault.empty() && !found) indexFault = ", after the last record of the data file";
  if (!indexFault.empty()) {
    ClearParts(entry, parts);
    entry.Fault = TEntryFault::Corrupt;
    entry.Error = IndexFaultText(index, record, indexFault);
  }
  // A corrupt record's own identifier is not to be trusted; the index names the entry.
  if (entry.Fault == TEntryFault::Corrupt) entry.Ident = record.Ident;
  return entry;
}

bool TStructureDatabase::StructureCodes(std::int32_t index, std::span<const std::uint8_t>& codes,
                                        std::int32_t& ident) const {
  if (index < 0 || index >= count_) return false;
  const TIndexRecord record = index_[static_cast<std::size_t>(index)];
  const std::int32_t block = record.EntryPosition / BlockSize;
  const std::int32_t offset = record.EntryPosition % BlockSize;
  if (block < 1 || block > blockCount_ || offset < 1) return false;
  const std::uint8_t* data = BlockBytes(block);
  const std::int32_t length = ReadUInt16LE(data + offset - 1);
  // An empty length leads on to the next block, which Read follows.
  if (length == 0 || offset + 1 + length > BlockSize) return false;
  const std::span<const std::uint8_t> payload(data + offset + 1, static_cast<std::size_t>(length));
  if (!FindStructureSection(payload, codes)) return false;
  ident = ReadInt32LE(payload.data());
  return true;
}

void TStructureDatabase::DecodeEntry(std::span<const std::uint8_t> payload, TEntryParts parts, std::int32_t block,
                                     std::int32_t offset, TEntry& entry) const {
  // The first fault of the highest rank names the entry.
  auto note = [&](TEntryFault fault, const std::string& detail) {
    if (fault <= entry.Fault) return;
    entry.Fault = fault;
    entry.Error = RecordFaultText(block, offset, detail);
  };
  TRecordSections sections;
  std::string error;
  const bool split = SplitRecord(payload, sections, error);
  TEntryFault fault = TEntryFault::None;
  if (split) {
    if ((parts & PartExtra) != 0) std::copy(sections.ExtraData.begin(), sections.ExtraData.end(), entry.ExtraData.begin());
    if ((parts & PartFormula) != 0) fault = DecodeFormulaCodes(sections.Formula, entry.Formula, error);
    if (fault != TEntryFault::Corrupt && (parts & PartName) != 0) DecodeNameCodes(sections.Name, entry.Name);
    if (fault != TEntryFault::Corrupt && (parts & PartStructure) != 0) {
      fault = DecodeStructureCodes(sections.Structure, entry.Structure, error);
      if (fault == TEntryFault::TooManyAtoms) {
        note(fault, error);
        fault = TEntryFault::None;
      }
    }
    if (fault != TEntryFault::Corrupt && (parts & PartSpectrum) != 0) {
      if (sections.HasSpectrum) fault = DecodeSpectrumCodes(sections.Spectrum, *entry.Spectrum, error);
      if (fault == TEntryFault::TooManyPeaks) note(fault, error);
    }
  }
  if (!split || fault == TEntryFault::Corrupt) {
    ClearParts(entry, parts);
    note(TEntryFault::Corrupt, error);
  }
  // The fixed numbers come with every entry, also with one whose codes cannot be read.
  if (payload.size() >= RecordNumbersSize) {
    entry.Ident = ReadInt32LE(payload.data());
    entry.CasNumber = ReadInt32LE(payload.data() + 4);
    entry.MolWeight = static_cast<std::int16_t>(ReadUInt16LE(payload.data() + 8));
  }
}

const std::string& TStructureDatabase::DataFileName() const { return dataFile_->Path(); }

std::string TStructureDatabase::OpeningWarning() const {
  std::string warning;
  if (indexCutShort_) warning = indexFileName_ + ": the index file ends inside a record; the entry it began is left out.";
  if (!mismatch_.empty()) warning += (warning.empty() ? "" : " ") + indexFileName_ + ": " + mismatch_ + ".";
  return warning;
}

std::int32_t TStructureDatabase::IndexIdent(std::int32_t index) const {
  return index_[static_cast<std::size_t>(index)].Ident;
}

bool TStructureDatabase::FindIdent(std::int32_t ident, std::int32_t& entryNumber) {
  TIndexRecord record;
  return FindIdent(ident, record, entryNumber);
}

bool TStructureDatabase::FindIdent(std::int32_t ident, TIndexRecord& record, std::int32_t& recordNumber) {
  const std::int32_t n = count_;
  indexPosition_ = 0;
  recordNumber = 0;
  if (n == 0) return false;
  record = IndexRecordAt(n - 1);
  if (record.Ident == ident) {
    recordNumber = n - 1;
    return true;
  }
  if (record.Ident < ident) {
    recordNumber = indexPosition_ = n;
    return false;
  }
  record = IndexRecordAt(0);
  if (record.Ident == ident) {
    recordNumber = 0;
    return true;
  }
  if (record.Ident > ident) {
    recordNumber = indexPosition_ = 0;
    return false;
  }
  std::int32_t lo = 0;
  std::int32_t hi = n;
  std::int32_t i = n / 2;
  do {
    record = IndexRecordAt(i);
    if (record.Ident > ident)
      hi = i;
    else if (record.Ident < ident)
      lo = i;
    else
      break;
    i = lo + (hi - lo) / 2;
  } while (hi - lo >= 2);
  if (record.Ident == ident) {
    recordNumber = i;
    return true;
  }
  recordNumber = indexPosition_ = hi;
  return false;
}

}  // namespace kelsor
