/*
 * Routes records to one writer, or to a run of writers that take shardSize_ records each. An
 * append passes through Ready, which refuses a repeated identifier or opens the next shard, then
 * the writer, then Stored, which closes a shard once it is full. Close has to come last, to
 * complete whatever is still open.
 */
#include "dbtool/database_output.h"

#include "dbtool/build_guard.h"

namespace kelsor {

TDatabaseOutput::TDatabaseOutput(std::string baseName, std::int32_t shardSize, bool identsMayRepeat)
    : baseName_(std::move(baseName)), shardSize_(shardSize > 0 ? shardSize : 0), identsMayRepeat_(identsMayRepeat) {
  if (shardSize_ == 0) writer_ = TStructureDatabaseWriter::CreateNew(baseName_);
}

bool TDatabaseOutput::Ready(std::int32_t ident) {
  refusal_.clear();
  if (shardSize_ == 0) return true;
  if (earlierIdents_.count(ident) != 0) {
    refusal_ = "Entry " + std::to_string(ident) + ": the identifier is already stored.";
    return false;
  }
  // A writer whose append was refused stays open for the next record, so a refusal uses up no
  // shard number.
  if (!writer_) writer_ = TStructureDatabaseWriter::CreateNew(ShardBaseName(baseName_, ++shardNumber_));
  return true;
}

void TDatabaseOutput::Stored(std::int32_t ident) {
  if (shardSize_ == 0) return;
  // The identifier goes in at once, so a repeat within the open shard is caught by Ready as well.
  if (identsMayRepeat_) earlierIdents_.insert(ident);
  if (writer_->Count() >= shardSize_) CloseShard();
}

void TDatabaseOutput::CloseShard() {
  writer_->Close();
  writer_.reset();
  shards_.push_back(ShardBaseName(baseName_, shardNumber_));
}

bool TDatabaseOutput::Append(const TStructureDatabaseEntry& entry) {
  if (!Ready(entry.Ident)) return false;
  if (!writer_->Append(entry)) return false;
  Stored(entry.Ident);
  return true;
}

bool TDatabaseOutput::AppendCoded(std::int32_t ident, bool coded, const std::vector<std::uint8_t>& payload,
                                  const std::string& codingError) {
  if (!Ready(ident)) return false;
  if (!writer_->AppendCoded(ident, coded, payload, codingError)) return false;
  Stored(ident);
  return true;
}

const std::string& TDatabaseOutput::RefusalReason() const {
  return refusal_.empty() && writer_ ? writer_->RefusalReason() : refusal_;
}

void TDatabaseOutput::Close() {
  if (shardSize_ == 0) {
    writer_->Close();
    return;
  }
  // With shard size 2, three records give shards of 2 and 1, and four give two full ones without
  // an empty third.
  if (!writer_ && shards_.empty()) writer_ = TStructureDatabaseWriter::CreateNew(ShardBaseName(baseName_, ++shardNumber_));
  if (writer_) CloseShard();
}

}  // namespace kelsor
