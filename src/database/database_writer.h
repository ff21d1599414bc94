#pragma once
// Builds a new database (B.SLB and B.IDN) from entries.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "chem/files.h"
#include "database/binary_file.h"
#include "database/database_record.h"
#include "structure/dataset.h"

namespace kelsor {

/// Writes a new database in the layout TStructureDatabase reads. Records are packed into the data file's
/// blocks in the order they are appended, none crossing a block end; the index is sorted by
/// identifier and written by Close, so appending costs the same whatever order the identifiers
/// come in. Both files are written under temporary names in their folder and renamed onto
/// B.SLB and B.IDN by Close only when both are complete: until then a database that stood there
/// stays whole, and a writer destroyed without Close leaves it so. Typical use:
///
///   auto writer = TStructureDatabaseWriter::CreateNew("/data/mine");   // mine.SLB, mine.IDN
///   while (reader fills set.Structure ...) if (!writer->Append(set)) report(writer->RefusalReason());
///   writer->Close();
class TStructureDatabaseWriter {
 public:
  /// Creates the temporary files that become BaseName.SLB and BaseName.IDN (links followed);
  /// raises EKelsorException naming the file when either cannot be created.
  static std::unique_ptr<TStructureDatabaseWriter> CreateNew(const std::string& baseName);
  /// Without Close, removes the temporary files: BaseName.SLB and BaseName.IDN stay as they were.
  ~TStructureDatabaseWriter();
  TStructureDatabaseWriter(const TStructureDatabaseWriter&) = delete;
  TStructureDatabaseWriter& operator=(const TStructureDatabaseWriter&) = delete;

  /// Stores Entry. False, with RefusalReason(), for an identifier already stored, a part the coded
  /// form cannot carry (see EncodeRecord), a full database, or a closed writer. HCount and
  /// AtomLabel of the atoms are not stored. Raises EKelsorException on a write error.
  bool Append(const TStructureDatabaseEntry& entry);
  /// Stores an entry already coded by EncodeRecord: Coded and Payload (or CodingError) are what
  /// it gave. The same outcome, refusals included, as Append of that entry.
  bool AppendCoded(std::int32_t ident, bool coded, const std::vector<std::uint8_t>& payload,
                   const std::string& codingError);
  /// Stores the current entry of Set (identifier, CAS number, molecular weight, extra data,
  /// formula, name, structure and spectrum).
  bool Append(const TDataset& set);
  /// Why the last Append refused its entry.
  const std::string& RefusalReason() const { return refusal_; }
  /// Entries stored so far.
  std::int32_t Count() const { return static_cast<std::int32_t>(index_.size()); }

  /// Writes the last block and the sorted index, flushes both files to the disk and renames them
  /// onto BaseName.SLB and BaseName.IDN (the old index is removed first, so that a kill between
  /// the two renames leaves a database that does not open, never a mix of two); raises
  /// EKelsorException when that fails, with the old database as it was unless the renames
  /// themselves failed. Further Appends are refused.
  void Close();

 private:
  TStructureDatabaseWriter() = default;
  void WriteBlock();
  /// Whether an entry under Ident is stored already.
  bool IsStored(std::int32_t ident);

  TReplacementFile dataTemporary_;   ///< becomes BaseName.SLB
  TReplacementFile indexTemporary_;  ///< becomes BaseName.IDN
  std::unique_ptr<TBinaryFile> dataFile_;   ///< the temporary data file, written at offsets
  std::unique_ptr<TBinaryFile> indexFile_;  ///< the temporary index file
  std::string dataName_;
  std::string indexName_;
  std::vector<std::uint8_t> block_ = std::vector<std::uint8_t>(BlockSize, 0);  ///< the block being filled
  std::int32_t blockNumber_ = 1;      ///< its number
  std::int32_t blockUsed_ = 0;        ///< bytes of it in use
  std::vector<TIndexRecord> index_;   ///< in the order of appending; sorted by Close
  std::int32_t largestIdent_ = 0;            ///< the largest identifier stored, when there is one
  bool identsHeld_ = false;                  ///< Idents holds every identifier stored
  std::unordered_set<std::int32_t> idents_;  ///< the identifiers stored, once one came out of order
  std::vector<std::uint8_t> payload_;
  std::string refusal_;
  bool closed_ = false;
};

}  // namespace kelsor
