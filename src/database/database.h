#pragma once
// The file-backed structure set: a data file of coded entry records and a sorted index file.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "structure/dataset.h"

namespace kelsor {

class TBinaryFile;
struct TIndexRecord;

/// A database B is the data file B.SLB and the index file B.IDN (on a case-sensitive file system
/// B.slb and B.idn are used when the upper-case names do not exist).
///
/// Data file: blocks of BlockSize bytes numbered from 1, block k at offset (k - 1) * BlockSize.
/// Each block holds records from its 1-based offset 1: a uint16 LE payload length L, then L
/// payload bytes (layout: TRecordSections). A length of 0, or fewer than 2 bytes left, ends the
/// used part of a block; records never cross a block end.
///
/// Index file: 8-byte records (int32 LE Ident, int32 LE EntryPosition) in ascending identifier
/// order, one per entry; EntryPosition = block * BlockSize + offset of the record's length prefix.
/// Entry i of Read is index record i. The whole index is read into memory at opening.
///
/// Bad files. The database is outside input, and every entry that Read reaches is either read or
/// reported. When the entry cannot be decoded (its index position lies outside the data file or past its last record, its
/// record runs past its block, a section runs past its record, a code group is cut off, an atom
/// has more than MaxNeighbours neighbours or names an atom above the atom count, the bonds do not
/// agree on both sides, more than MaxFormulaEntries formula groups), Read gives an entry with
/// Fault == TEntryFault::Corrupt, Error telling the file, position and fault, its parts empty
/// (no atoms, empty formula, name and spectrum, ExtraData zero) and Ident taken from the index
/// record. A record of more than MaxAtoms atoms gives
/// TEntryFault::TooManyAtoms and an empty structure; more than MaxPeaks peaks give
/// TEntryFault::TooManyPeaks and the first MaxPeaks peaks. A structure that is delivered always
/// passes TStructure::IsValid. Read errors of the files themselves (a data file that shrinks
/// while open, an index file that cannot be read at opening) raise EKelsorException.
class TStructureDatabase : public TDataset {
 public:
  /// Opens B.SLB and B.IDN for reading; none when either cannot be opened. Raises
  /// EStructureImportError naming the index file when it holds more entries than the data file can.
  static std::unique_ptr<TStructureDatabase> OpenExisting(const std::string& baseName);
  ~TStructureDatabase() override;

  /// Entry Index (0-based, identifier order) with the parts asked for; see the class comment for
  /// a damaged entry. Several threads may read at once: each reads the data file at explicit
  /// offsets and keeps the block it read last.
  TEntry Read(std::int32_t index, TEntryParts parts) const override;
  /// The structure codes of entry Index and the identifier its record holds, when the record
  /// lies where the index points and splits into its sections; false for anything else, which
  /// Read(Index, ...) reports. The codes stay valid until this thread reads another block.
  bool StructureCodes(std::int32_t index, std::span<const std::uint8_t>& codes, std::int32_t& ident) const;
  /// Binary search of the index. Found: EntryNumber is the entry's. Not found:
  /// EntryNumber (and IndexPosition()) is the insertion point, the record number before which
  /// Ident would go.
  bool FindIdent(std::int32_t ident, std::int32_t& entryNumber) override;
  /// The same search, also giving the index record found (or the last one probed).
  bool FindIdent(std::int32_t ident, TIndexRecord& record, std::int32_t& recordNumber);
  /// A database opened here is read only; entries are stored with TStructureDatabaseWriter.
  bool Append() override;

  /// Names the index file when it ends inside a record, when it is cut short at a record boundary
  /// (it names fewer entries than the data file holds) and when the index and the data file do
  /// not agree on their first and last records (two files of different databases). An index of
  /// more entries than the data file can hold is refused at opening (EStructureImportError).
  std::string OpeningWarning() const override;
  /// The identifier index record Index (0-based, below Count) gives its entry.
  std::int32_t IndexIdent(std::int32_t index) const;
  /// OpeningWarning() says the index and the data file disagree.
  bool IndexMismatch() const { return indexCutShort_ || !mismatch_.empty(); }

  const std::string& DataFileName() const;
  const std::string& IndexFileName() const { return indexFileName_; }

  /// Whole blocks in the data file, taken at opening.
  std::int32_t BlockCount() const { return blockCount_; }
  /// The index file ends inside a record, which Count leaves out.
  bool IndexCutShort() const { return indexCutShort_; }
  /// Index record the last FindIdent ended at.
  std::int32_t IndexPosition() const { return indexPosition_; }

 private:
  // Wider than 16 bits so that every block an int32 position can address is reachable.
  std::int32_t blockCount_ = 0;
  bool indexCutShort_ = false;
  std::int32_t indexPosition_ = 0;


  TStructureDatabase() = default;
  std::string CompareIndexWithData();
  TIndexRecord IndexRecordAt(std::int32_t number);
  /// Block Block of the data file, as this thread read it last.
  const std::uint8_t* BlockBytes(std::int32_t block) const;
  void DecodeEntry(std::span<const std::uint8_t> payload, TEntryParts parts, std::int32_t block, std::int32_t offset,
                   TEntry& entry) const;
  std::string RecordFaultText(std::int32_t block, std::int32_t offset, const std::string& detail) const;
  std::string IndexFaultText(std::int32_t index, const TIndexRecord& record, const std::string& fault) const;
  std::string PositionFault(std::int32_t block, std::int32_t offset) const;

  std::uint64_t serial_ = 0;  ///< tells this database's blocks from another's in the threads' block caches
  std::unique_ptr<TBinaryFile> dataFile_;
  std::string indexFileName_;
  std::vector<TIndexRecord> index_;  ///< the Count whole records of the index file
  std::string mismatch_;             ///< how the index and the data file disagree; empty when they agree
};

/// The file name of one database file: BaseName + UpperExtension, or BaseName + the lower-case
/// extension when only that file exists.
std::string DataBaseFileName(const std::string& baseName, const std::string& upperExtension);

/// FileName is BaseName.SLB or BaseName.IDN, whatever the case of the extension, in the folder of
/// BaseName (names resolved as ResolvedOutputPath resolves them, so also for files not yet written).
bool IsFileOfDatabase(const std::string& fileName, const std::string& baseName);

}  // namespace kelsor
