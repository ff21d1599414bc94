/*
 * Packs coded records into fixed-size blocks held in memory, writes a block to the temporary data
 * file when the next record does not fit, and gathers one index record per entry for the end. Both
 * other Append forms end in AppendCoded, which refuses or stores the entry and is the one place
 * where the block and the index change together. CreateNew must come first, since it opens both
 * files, and Close last, since it writes the remaining block and the index and puts both files in
 * place.
 */
#include "database/database_writer.h"

#include <algorithm>

#include "chem/kelsor_exception.h"
#include "database/database_record.h"
#include "database/little_endian.h"

namespace kelsor {

std::unique_ptr<TStructureDatabaseWriter> TStructureDatabaseWriter::CreateNew(const std::string& baseName) {
  std::unique_ptr<TStructureDatabaseWriter> writer(new TStructureDatabaseWriter());
  writer->dataName_ = baseName + ".SLB";
  writer->indexName_ = baseName + ".IDN";
  auto open = [](TReplacementFile& temporary, const std::string& name) {
    if (!temporary.Begin(name))
      throw EKelsorException("Cannot create the database file " + name + ".");
    auto file = TBinaryFile::Open(temporary.TemporaryPath(), TBinaryFile::TMode::Create);
    if (!file) throw EKelsorException("Cannot create the database file " + name + ".");
    return file;
  };
  writer->dataFile_ = open(writer->dataTemporary_, writer->dataName_);
  writer->indexFile_ = open(writer->indexTemporary_, writer->indexName_);
  return writer;
}

// The temporary files go with the members: a database that stood there stays as it was.
TStructureDatabaseWriter::~TStructureDatabaseWriter() = default;

bool TStructureDatabaseWriter::Append(const TDataset& set) {
  auto entry = std::make_unique<TStructureDatabaseEntry>();
  entry->Ident = set.Ident;
  entry->CasNumber = set.CasNumber;
  entry->MolWeight = set.MolWeight;
  entry->ExtraData = set.ExtraData;
  entry->Formula = set.Formula;
  entry->Name = set.Name;
  entry->Structure = set.Structure;
  if (set.Spectrum) entry->Spectrum = *set.Spectrum;
  return Append(*entry);
}

bool TStructureDatabaseWriter::Append(const TStructureDatabaseEntry& entry) {
  std::string error;
  const bool coded = EncodeRecord(entry, payload_, error);
  return AppendCoded(entry.Ident, coded, payload_, error);
}

bool TStructureDatabaseWriter::AppendCoded(std::int32_t ident, bool coded, const std::vector<std::uint8_t>& payload,
                                           const std::string& codingError) {
  refusal_.clear();
  if (closed_) {
    refusal_ = "Entry " + std::to_string(ident) + ": the database is already closed.";
    return false;
  }
  // Checked before coded, so a repeated identifier is named as the reason even when the entry
  // could not be coded either.
  if (IsStored(ident)) {
    refusal_ = "Entry " + std::to_string(ident) + ": the identifier is already stored.";
    return false;
  }
  if (!coded) {
    refusal_ = "Entry " + std::to_string(ident) + ": " + codingError + ".";
    return false;
  }
  const auto recordSize = static_cast<std::int32_t>(payload.size() + 2);
  // A record may end exactly at the block end. With 10 payload bytes recordSize is 12, so it goes
  // in while blockUsed_ is at most BlockSize - 12. A full database is refused before anything
  // changes, so a shorter record may still fit afterwards.
  if (blockUsed_ + recordSize > BlockSize) {
    if (blockNumber_ == MaxBlockNumber) {
      refusal_ = "Entry " + std::to_string(ident) + ": the database is full.";
      return false;
    }
    WriteBlock();
    ++blockNumber_;
    blockUsed_ = 0;
    // Old bytes left after the last record would be taken for further records, since a zero length
    // marks the used end.
    std::fill(block_.begin(), block_.end(), 0);
  }
  const std::int32_t offset = blockUsed_ + 1;  // 1-based position of the length prefix
  WriteUInt16LE(block_.data() + blockUsed_, static_cast<std::uint16_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), block_.begin() + blockUsed_ + 2);
  blockUsed_ += recordSize;
  // Blocks count from 1, so the first record gets BlockSize + 1; dividing by BlockSize gives back
  // the block, and the remainder is the offset, which is never 0.
  index_.push_back(TIndexRecord{ident, blockNumber_ * BlockSize + offset});
  // The first identifier is taken as it is, because it may be below the initial 0.
  if (index_.size() == 1 || ident > largestIdent_) largestIdent_ = ident;
  if (identsHeld_) idents_.insert(ident);
  return true;
}

bool TStructureDatabaseWriter::IsStored(std::int32_t ident) {
  // Identifiers that keep rising (record numbers) are new without a look-up; the set of those
  // stored is made only when one comes that is not above all before it.
  if (index_.empty() || ident > largestIdent_) return false;
  if (!identsHeld_) {
    idents_.reserve(index_.size() * 2);
    for (const TIndexRecord& record : index_) idents_.insert(record.Ident);
    identsHeld_ = true;
  }
  return idents_.count(ident) != 0;
}

void TStructureDatabaseWriter::WriteBlock() {
  dataFile_->WriteAt(static_cast<std::int64_t>(blockNumber_ - 1) * BlockSize, block_.data(), BlockSize);
}

void TStructureDatabaseWriter::Close() {
  if (closed_) return;
  closed_ = true;
  // Nothing is left to write only when no record was stored, because AppendCoded puts a record
  // into each block it starts.
  if (blockUsed_ > 0) WriteBlock();
  const auto byIdent = [](const TIndexRecord& a, const TIndexRecord& b) { return a.Ident < b.Ident; };
  if (!std::is_sorted(index_.begin(), index_.end(), byIdent)) std::sort(index_.begin(), index_.end(), byIdent);
  std::vector<std::uint8_t> bytes(index_.size() * IndexRecordSize);
  for (std::size_t i = 0; i < index_.size(); ++i) {
    WriteInt32LE(bytes.data() + i * IndexRecordSize, index_[i].Ident);
    WriteInt32LE(bytes.data() + i * IndexRecordSize + 4, index_[i].EntryPosition);
  }
  if (!bytes.empty()) indexFile_->WriteAt(0, bytes.data(), bytes.size());
  dataFile_->Close();
  indexFile_->Close();
  if (!CommitTogether({&dataTemporary_, &indexTemporary_}, true)) {
    const std::string& error = dataTemporary_.Error().empty() ? indexTemporary_.Error() : dataTemporary_.Error();
    throw EKelsorException("Cannot write the database " + dataName_ + " and " + indexName_ + ": " + error + ".");
  }
}

}  // namespace kelsor
