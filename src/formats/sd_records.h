#pragma once
// The records of an SD file, or of Molfiles written one after another: one set of rules for where
// a record ends, and one way to read a record into a structure. The import takes record after
// record; kelsor-db collects records on one thread and reads them into structures on others.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chem/gzip_input.h"
#include "chem/line_source.h"
#include "formats/molfile_reader.h"
#include "formats/reader_notes.h"
#include "structure/structure_set.h"

namespace kelsor {

/// The record ends with this line ("$$$$"): the end of an SD record.
bool IsSdRecordEndLine(std::string_view line);
/// "M  END": the end of a Molfile's connection table.
bool IsMolfileEndLine(std::string_view line);
/// After "M  END", a line that says the record goes on (its data items and "$$$$" follow) rather
/// than the next Molfile's header: "$$$$", "> ..." or ">".
bool BeginsSdTrailer(std::string_view line);

/// The lines of one record in one text kept from record to record: once it has grown, collecting
/// a record allocates nothing (records collected on one thread and read on another would
/// otherwise hand memory between the threads line by line), and the Molfile reader reads the
/// lines where they stand.
class TRecordLines {
 public:
  void clear() {
    // A record far larger than usual leaves no lasting cost behind.
    if (text_.capacity() > (std::size_t{1} << 20)) std::string().swap(text_);
    if (spans_.capacity() > (std::size_t{1} << 12)) std::vector<TSpan>().swap(spans_);
    text_.clear();
    spans_.clear();
    bytes_ = 0;
  }
  void push_back(std::string_view line) {
    spans_.push_back({text_.size(), line.size()});
    text_.append(line);
    bytes_ += line.size();
  }
  /// Takes Text as the record's text, whose lines AddLine names.
  void AssignText(std::string_view text) { text_.assign(text); }
  /// A line of Length characters from Start of the text.
  [[gnu::always_inline]] void AddLine(std::size_t start, std::size_t length) {
    spans_.push_back({start, length});
    bytes_ += length;
  }
  /// The characters of all lines.
  std::size_t Bytes() const { return bytes_; }
  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view operator[](std::size_t i) const { return std::string_view(text_.data() + spans_[i].Start, spans_[i].Length); }
  std::string_view back() const { return (*this)[spans_.size() - 1]; }

 private:
  struct TSpan {
    std::size_t Start;
    std::size_t Length;
  };
  std::string text_;
  std::vector<TSpan> spans_;
  std::size_t bytes_ = 0;
};

/// The most lines one record with its data items may hold (its bytes: MaxRecordBytes): far beyond
/// any real record, and a bound on what a hostile file (a flood of blank lines) can cost.
inline constexpr std::size_t MaxRecordLines = 100000;

/// The lines of one record as they were collected from its file.
struct TMolfileRecordText {
  TRecordLines Lines;
  std::int32_t RecordNumber = 0;  ///< 1-based, in its file
  std::int64_t FirstLine = 0;     ///< line number of the record's first line
  bool ReadFailed = false;        ///< the file could not be read beyond this record
  /// The record with its data items holds more than MaxRecordBytes: Lines holds only its first lines.
  bool TooLarge = false;
};

/// Where a record collector takes its lines from.
class TRecordLineInput {
 public:
  virtual ~TRecordLineInput() = default;
  /// The next line without its line end; false once nothing is left.
  virtual bool ReadLine(std::string& line) = 0;
  /// Reading stopped before the end of the file.
  virtual bool Failed() const = 0;
};

/// The lines of a line source (the import's input; its failures are raised as it raises them).
/// Blank lines at the end of the file are no input.
class TLineSourceInput final : public TRecordLineInput {
 public:
  explicit TLineSourceInput(TLineSource& source) : source_(source) {}
  bool ReadLine(std::string& line) override;
  bool Failed() const override { return source_.Failed(); }

 private:
  TLineSource& source_;
};

/// The lines of a structure file input (kelsor-db's input, gzip or plain).
class TStructureFileLines final : public TRecordLineInput {
 public:
  explicit TStructureFileLines(TStructureFileInput& input) : input_(input) {}
  bool ReadLine(std::string& line) override;
  bool Failed() const override { return !input_.ReadError().empty(); }

 private:
  TStructureFileInput& input_;
};

/// Takes the records of a Molfile or SD file one after the other, as lines. A record begins with
/// its first line (blank lines before it belong to it) and ends with the first "$$$$" line, or
/// with its "M  END" line when no "$$$$", "> " or ">" line follows it (Molfiles one after
/// another); otherwise its data items and its "$$$$" belong to it too. Lines beyond MaxRecordBytes
/// or MaxRecordLines are counted, not kept.
class TSdRecordCollector {
 public:
  explicit TSdRecordCollector(TRecordLineInput& input) : input_(input) {}
  /// Takes the lines of the next record into Record; false when nothing but blank lines is left.
  bool Collect(TMolfileRecordText& record);
  /// Records collected so far.
  std::int32_t RecordCount() const { return recordNumber_; }

 private:
  bool NextLine(std::string& line);
  bool CollectLines(TRecordLines& lines, bool& tooLarge);

  TRecordLineInput& input_;
  std::vector<std::string> pending_;  ///< lines read ahead, the next first (stored last)
  std::vector<std::string> ahead_;    ///< the lines after "M  END" being looked at
  std::string line_;                  ///< the line read last
  std::int64_t lineNumber_ = 0;       ///< lines taken from the input
  std::int64_t recordFirstLine_ = 0;
  std::int32_t recordNumber_ = 0;
};

/// Reads the collected Record into Structure as ReadMolfileRecord reads it from its file, with
/// the same result flags (ResultRefused for a record beyond MaxRecordBytes). Notes and the line of
/// an EStructureImportError (which names FileName) are lines of the file.
std::int32_t ReadMolfileRecordText(const TMolfileRecordText& record, const std::string& fileName, TStructure& structure,
                                   std::int32_t& ident, TMolfileRecordHeader* header = nullptr,
                                   TReaderNotes* notes = nullptr);

/// What became of one record read for storing.
enum class TRecordStatus {
  Read,     ///< the entry holds it
  Skipped,  ///< the model cannot hold it; Reason says why
  End,      ///< nothing is left
};

/// What became of one record read for storing.
struct TMolfileRecordOutcome {
  TRecordStatus Status = TRecordStatus::Read;
  std::string Reason;  ///< why it was skipped
  bool Folded = false;
  bool HasTaggedIdent = false;
  std::int32_t TaggedIdent = 0;
  /// What was stored otherwise than the file says: "FILE, record N, line L: what was done."
  std::vector<std::string> Notes;
};

/// Reads Record into Entry's structure and name for storing: a record the model cannot hold is
/// skipped with its reason (a record cut short by the end of the file too, and one without the
/// data item IdTag when IdTag is set). A record of more than MaxAtoms atoms whose terminal
/// hydrogens leave at most MaxAtoms is read without them (Folded). Touches nothing but Entry:
/// records may be read on several threads at once, each with its own Entry.
TMolfileRecordOutcome ParseMolfileRecord(const TMolfileRecordText& record, const std::string& fileName,
                                         const std::string& idTag, TStructureSet& entry);

/// Leaves the terminal hydrogen atoms out of the V2000 record Lines (header, counts line, atom
/// and bond blocks, the rest), renumbering the remaining atoms in the bond lines and in the
/// "M  CHG", "M  RAD" and "M  ISO" lines. A hydrogen with a charge, a radical or an isotope is no
/// plain hydrogen and stays. False, with Lines unchanged, when the record has no usable counts
/// line or nothing to leave out. OriginalLines, when given, receives for each line of the result
/// the index of the line of Lines it came from.
bool FoldTerminalHydrogenLines(std::vector<std::string>& lines, std::vector<std::size_t>* originalLines = nullptr);

}  // namespace kelsor
