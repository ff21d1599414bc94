#pragma once
// Reader of one record of an MDL Molfile or SD file (V2000 connection table).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chem/line_source.h"
#include "formats/reader_notes.h"
#include "formats/reader_result.h"
#include "structure/structure.h"

namespace kelsor {

/// Result flags of ReadMolfileRecord, besides ResultEndOfFile, ResultNoRecord and ResultRefused.
inline constexpr std::int32_t MolfileHasName = 0x01;       ///< the first header line is not empty
inline constexpr std::int32_t MolfileBondsComplete = 0x04; ///< the bond block was read completely
inline constexpr std::int32_t MolfileScaled = 0x20;        ///< the coordinates were scaled onto the grid
/// The file ends inside the atom or bond block: the structure holds only the atoms and bonds read.
/// Comes with ResultEndOfFile.
inline constexpr std::int32_t MolfileCutShort = 0x200;

/// What the reader learnt of a record before its connection table: filled also when the record's
/// counts line makes the reader throw, so that the caller can name the record.
struct TMolfileRecordHeader {
  std::string Name;     ///< the first header line (the molecule name)
  int AtomCount = 0;    ///< the atom count of the counts line (NoIntValue when it holds no number)
};

/// The lines of one record already in memory, read as a line source reads the lines of a file
/// (blank lines at the end are no input, LineNumber counts from 1), where they stand. The lines
/// must not end with a CR; they, the text they view and FileName must outlive the cursor.
class TRecordLineCursor {
 public:
  TRecordLineCursor(const std::string_view* lines, std::size_t count, const std::string& fileName)
      : lines_(lines), count_(count), fileName_(fileName) {}
  TRecordLineCursor(const std::string_view* lines, std::size_t count, std::string&& fileName) = delete;

  /// No line other than blank lines remains.
  bool AtEnd() { return PeekNonBlank() == nullptr; }
  /// The next line; an empty line once all are read.
  std::string_view ReadLine();
  /// The next line that is not blank, without reading anything; nullptr at the end.
  const std::string_view* PeekNonBlank() {
    // The answer holds until the reading passes it.
    if (!checked_ || nonBlank_ < next_) FindNonBlank();
    return nonBlank_ < count_ ? &lines_[nonBlank_] : nullptr;
  }
  const std::string& FileName() const { return fileName_; }
  /// 1-based number of the line read last; 0 before the first.
  std::int32_t LineNumber() const { return static_cast<std::int32_t>(next_); }
  /// An import error with the message Format (one "%d" placeholder) and the current line.
  EStructureImportError Error(const std::string& format, int value) const;

 private:
  void FindNonBlank();

  const std::string_view* lines_;
  std::size_t count_;
  const std::string& fileName_;
  std::size_t next_ = 0;        ///< lines read
  std::size_t nonBlank_ = 0;    ///< the first line at or after next_ that is not blank, when checked_
  bool checked_ = false;        ///< nonBlank_ was looked up (count_ when there is none)
};

/// Reads the record that starts at the current line of File into Structure and returns its result
/// flags. Ident gets the number at the end of the program line (0 when there is none).
/// The record ends with its "M  END" line; when data items and a "$$$$" line follow it (an SD
/// record), the reader consumes them too. A record without "M  END" ends with its "$$$$" line.
/// Called at the end of the input it reads nothing and returns ResultNoRecord | ResultEndOfFile.
/// Throws EStructureImportError, with File's name and line, for a counts line it cannot use (a V3000
/// record, an atom count outside 1..MaxAtoms, or more than MaxBonds bond lines). Header, when given,
/// receives the name line and the atom count.
/// Notes, when given, receives every change between the file and the structure (a bond left out
/// or read as another code, an unknown element, a count that disagrees with its lines, a line
/// passed over, a charge or isotope the structure cannot hold). A record of more than
/// MaxRecordBytes, its data items included, is read to its end and refused.
std::int32_t ReadMolfileRecord(TStructure& structure, TLineSource& file, std::int32_t& ident,
                               TMolfileRecordHeader* header = nullptr, TReaderNotes* notes = nullptr);

/// The same for the lines of one record in memory.
std::int32_t ReadMolfileRecord(TStructure& structure, TRecordLineCursor& file, std::int32_t& ident,
                               TMolfileRecordHeader* header = nullptr, TReaderNotes* notes = nullptr);

/// Passes over the record that starts at the current line of File without reading its connection
/// table: up to its "M  END" line with the data items and "$$$$" of an SD record, or up to its
/// "$$$$" line. Used to count the records a file holds beyond those that are read.
void SkipMolfileRecord(TLineSource& file);

}  // namespace kelsor
