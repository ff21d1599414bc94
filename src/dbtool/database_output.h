#pragma once
// Where `kelsor-db create` stores its records: one database, or shards of a fixed number of
// records each.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/database_record.h"
#include "database/database_writer.h"

namespace kelsor {

/// One database BASE (ShardSize 0), or BASE-0001, BASE-0002, ... of ShardSize stored records
/// each, in the order of appending. Each shard is written as one database is (temporary names,
/// renamed into place when complete) and closed as soon as it is full; with identifiers that may
/// repeat (taken from the records), one is refused when any shard holds it already, as one
/// database refuses it (positions never repeat, so they are not looked up).
class TDatabaseOutput {
 public:
  /// One database is created at once (raising EKelsorException as TStructureDatabaseWriter does);
  /// a shard when its first record comes.
  TDatabaseOutput(std::string baseName, std::int32_t shardSize, bool identsMayRepeat);

  bool Append(const TStructureDatabaseEntry& entry);
  bool AppendCoded(std::int32_t ident, bool coded, const std::vector<std::uint8_t>& payload,
                   const std::string& codingError);
  const std::string& RefusalReason() const;
  /// Completes the database, or the last shard (the first, empty, when nothing was stored).
  void Close();
  /// The shard bases renamed into place so far, in order.
  const std::vector<std::string>& Shards() const { return shards_; }

 private:
  /// The writer that takes the next record; false, with the refusal, for an identifier stored
  /// in an earlier shard.
  bool Ready(std::int32_t ident);
  void Stored(std::int32_t ident);
  void CloseShard();

  std::string baseName_;
  std::int32_t shardSize_ = 0;
  bool identsMayRepeat_ = false;
  std::unique_ptr<TStructureDatabaseWriter> writer_;
  std::int32_t shardNumber_ = 0;
  std::unordered_set<std::int32_t> earlierIdents_;  ///< identifiers of the closed shards
  std::vector<std::string> shards_;
  std::string refusal_;
};

}  // namespace kelsor
