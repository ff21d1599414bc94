#pragma once
// Reading the records of one structure file (Molfile / SD, also gzip-compressed, or Lexiform) for
// a database: each record is read as the import reads it and passes the aromatic ring perception.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/gzip_input.h"
#include "chem/line_source.h"
#include "formats/sd_record_scanner.h"
#include "formats/sd_records.h"
#include "structure/structure_set.h"

namespace kelsor {

/// Reads Record into Entry as TStructureRecordReader::Next does: ParseMolfileRecord, then the
/// aromatic ring perception, the consistency check and the formula of a stored record (a record
/// read has a consistent connection table). Touches nothing else: records may be read on several threads at once, each with its own Entry.
TMolfileRecordOutcome PrepareMolfileRecord(const TMolfileRecordText& record, const std::string& fileName,
                                           const std::string& idTag, TStructureSet& entry);

/// The records of one Molfile, SD or Lexiform file, one after the other. The reader is chosen by
/// the extension: ".lxf" (also ".lxf.gz") reads Lexiform records, anything else Molfile records.
///
/// A Molfile record of more than MaxAtoms atoms whose terminal hydrogen atoms (an "H" with exactly
/// one bond, to an atom that is not a hydrogen) leave at most MaxAtoms atoms is read without them,
/// as if its file had never listed them: the S-matrix run folds explicit hydrogens into hydrogen
/// counts anyway. A record that fits keeps its atoms as read.
///
/// A record the end of the file cuts short (inside a Molfile's connection table, inside the data
/// lines of a Lexiform keyword) is skipped: a part of a record is not stored. A record of more
/// than MaxRecordBytes with its data items is skipped unread, its lines beyond the limit are not
/// kept.
class TStructureRecordReader {
 public:
  /// Opens FileName; see IsOpen. With IdTag set, a Molfile record's identifier is taken from its
  /// SD data item of that name.
  TStructureRecordReader(const std::string& fileName, std::string idTag);

  bool IsOpen() const { return input_.IsOpen(); }
  /// Reads the next record into Entry(); Ident is 0 unless the record names one (an SD data item
  /// when an identifier tag was given).
  TRecordStatus Next();
  /// The current entry: structure, name (the Molfile's first line, or the Lexiform "/NAME"), and
  /// for Lexiform records whatever else the record held.
  TStructureSet& Entry() { return entry_; }
  /// The 1-based number of the record in its file.
  std::int32_t RecordNumber() const { return recordNumber_; }
  /// Why the last record was skipped.
  const std::string& Reason() const { return reason_; }
  /// The record was read with its terminal hydrogens left out.
  bool HydrogensFolded() const { return folded_; }
  /// The identifier tag's value was found and is a whole number (only with an identifier tag).
  bool HasTaggedIdent() const { return hasTaggedIdent_; }
  std::int32_t TaggedIdent() const { return taggedIdent_; }
  /// What the last record's reader stored otherwise than the file says, one message each:
  /// "FILE, record N, line L: what was done."
  const std::vector<std::string>& Notes() const { return notes_; }
  /// Why reading stopped before the end of the file; empty when the file was read to its end.
  std::string ReadError() const;
  double FractionRead() const { return input_.FractionRead(); }
  /// The file holds Molfile (SD) records, which CollectMolfile can take.
  bool ReadsMolfiles() const { return !lexiform_; }
  /// Takes the lines of the next Molfile record for PrepareMolfileRecord (the record counts as
  /// read); false when nothing is left.
  bool CollectMolfile(TMolfileRecordText& record);

 private:
  TRecordStatus NextMolfile();
  TRecordStatus NextLexiform();
  TRecordStatus Skip(const std::string& reason);

  std::string fileName_;
  std::string idTag_;
  bool lexiform_ = false;
  TStructureFileInput input_;
  TSdRecordScanner scanner_{input_};
  std::unique_ptr<TLineSource> lexiformSource_;
  TStructureSet entry_;
  TMolfileRecordText record_;  ///< the record Next reads, kept for its buffers
  std::int32_t recordNumber_ = 0;
  std::string reason_;
  bool folded_ = false;
  bool hasTaggedIdent_ = false;
  std::int32_t taggedIdent_ = 0;
  std::vector<std::string> notes_;
};

}  // namespace kelsor
