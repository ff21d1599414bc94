#pragma once
// Reading the records of one structure file (Molfile / SD, also gzip-compressed, or Lexiform) for
// a database: each record is read as the import reads it and passes the aromatic ring perception.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/line_source.h"
#include "chem/gzip_input.h"
#include "formats/reader_notes.h"
#include "structure/structure_set.h"

namespace kelsor {

/// What became of one record.
enum class TRecordStatus {
  Read,     ///< the current entry of the reader's set holds it
  Skipped,  ///< the model cannot hold it; Reason says why
  End,      ///< nothing is left
};

/// The lines of one record kept in one buffer: once it has grown, collecting a record allocates
/// nothing (records collected on one thread and parsed on another would otherwise hand memory
/// between the threads line by line).
class TRecordLines {
 public:
  void clear() {
    // A record far larger than usual leaves no lasting cost behind.
    if (text_.capacity() > (1u << 20)) std::string().swap(text_);
    if (ends_.capacity() > (1u << 16)) std::vector<std::size_t>().swap(ends_);
    text_.clear();
    ends_.clear();
  }
  /// Bytes of all lines together.
  std::size_t TextSize() const { return text_.size(); }
  void push_back(const std::string& line) {
    text_ += line;
    ends_.push_back(text_.size());
  }
  /// The characters of all lines.
  std::size_t Bytes() const { return text_.size(); }
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  std::string_view back() const { return (*this)[size() - 1]; }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

/// The most lines one Molfile record with its data items may hold (its bytes: MaxRecordBytes): far beyond any real
/// record, and a bound on what a hostile file (a flood of blank lines) can cost.
inline constexpr std::size_t MaxRecordLines = 100000;

/// The lines of one Molfile record as they were collected from its file, for ParseMolfileRecord.
struct TMolfileRecordText {
  TRecordLines Lines;
  std::int32_t RecordNumber = 0;  ///< 1-based, in its file
  std::int64_t FirstLine = 0;     ///< line number of the record's first line
  bool ReadFailed = false;        ///< the file could not be read beyond this record
  /// The record with its data items holds more than MaxRecordBytes: Lines holds only its first lines.
  bool TooLarge = false;
};

/// What became of one Molfile record.
struct TMolfileRecordOutcome {
  TRecordStatus Status = TRecordStatus::Read;
  std::string Reason;  ///< why it was skipped
  bool Folded = false;
  bool HasTaggedIdent = false;
  std::int32_t TaggedIdent = 0;
  /// What was stored otherwise than the file says: "FILE, record N, line L: what was done."
  std::vector<std::string> Notes;
};

/// Reads Record into Entry as TStructureRecordReader::Next does,
/// touching nothing else: records may be read on several threads at once, each with its own Entry.
TMolfileRecordOutcome ParseMolfileRecord(const TMolfileRecordText& record, const std::string& fileName,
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
  /// Takes the lines of the next Molfile record for ParseMolfileRecord (the record counts as
  /// read); false when nothing is left.
  bool CollectMolfile(TMolfileRecordText& record);

 private:
  bool NextLine(std::string& line);
  TRecordStatus NextMolfile();
  TRecordStatus NextLexiform();
  bool CollectMolfileLines(TRecordLines& lines, bool& tooLarge);
  TRecordStatus Skip(const std::string& reason);

  std::string fileName_;
  std::string idTag_;
  bool lexiform_ = false;
  TStructureFileInput input_;
  std::unique_ptr<TLineSource> lexiformSource_;
  std::vector<std::string> pending_;  ///< lines read ahead, the next first (stored last)
  std::int64_t lineNumber_ = 0;       ///< lines taken from the stream
  std::int64_t recordFirstLine_ = 0;  ///< line number of the current record's first line
  TStructureSet entry_;
  TMolfileRecordText record_;  ///< the record Next reads, kept for its buffers
  std::int32_t recordNumber_ = 0;
  std::string reason_;
  bool folded_ = false;
  bool hasTaggedIdent_ = false;
  std::int32_t taggedIdent_ = 0;
  std::vector<std::string> notes_;
};

/// Leaves the terminal hydrogen atoms out of the V2000 record Lines (header, counts line, atom
/// and bond blocks, the rest), renumbering the remaining atoms in the bond lines and in the
/// "M  CHG", "M  RAD" and "M  ISO" lines. A hydrogen with a charge, a radical or an isotope is no
/// plain hydrogen and stays. False, with Lines unchanged, when the record has no usable counts
/// line or nothing to leave out. OriginalLines, when given, receives for each line of the result
/// the index of the line of Lines it came from.
bool FoldTerminalHydrogenLines(std::vector<std::string>& lines, std::vector<std::size_t>* originalLines = nullptr);

/// The molecular formula of a structure: its atoms (query atoms left out) and the hydrogens
/// that valence rules give them, carbon first, then hydrogen, then by atomic number.
TFormula StructureFormula(const TStructure& structure);

/// "C6H6O": the formula with amounts of 1 left out.
std::string CompactFormulaText(const TFormula& formula);

}  // namespace kelsor
