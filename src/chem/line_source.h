#pragma once
// Line-by-line reading of a text file (structure files, the element file, the command file), and the column and blank
// helpers they share for the fields of a line.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/kelsor_exception.h"

namespace kelsor {

/// The longest line a text file may hold, line end excluded. No file read here has lines of more than
/// a few hundred bytes; the cap keeps a hostile file (one endless line, a device of NUL bytes) from
/// costing unbounded memory.
inline constexpr std::size_t MaxLineLength = 1 << 20;

/// The lines of a text file, with its name and the number of the line read last, so that a reader
/// can say where an error is. Lines may end with LF or CR LF; the line end is not part of a line.
/// A file whose first 64 KiB hold a CR but no LF has CR line ends (as old Mac files have); in any
/// other file a CR is a line end only before an LF. Blank lines (nothing but blanks and tabs) at
/// the end of the file are not input: once only they remain, the source is at its end.
///
/// A file that cannot be read as lines ends in an EStructureImportError naming the file and line,
/// raised by the call that met it (ReadLine, AtEnd, PeekNonBlank): UTF-16 text (a byte order mark,
/// or NUL bytes between the characters), a line longer than MaxLineLength, a read error. It is
/// never taken for the end of the file. After it the source is at its end and Failed() is true.
class TLineSource {
 public:
  /// Reads from Stream, which must outlive the source; FileName only names it in messages.
  TLineSource(std::istream& stream, std::string fileName);
  /// Opens the file Path for reading; see IsOpen.
  explicit TLineSource(const std::string& path);
  /// Reads Lines (without their line ends) as the lines of a file named FileName: the same as a
  /// stream of each line followed by LF.
  TLineSource(std::vector<std::string> lines, std::string fileName);
  TLineSource(const TLineSource&) = delete;
  TLineSource& operator=(const TLineSource&) = delete;

  /// False when the file could not be opened.
  bool IsOpen() const { return stream_ != nullptr || fromLines_; }
  /// Reading failed after the file was opened (a folder, an input error, UTF-16 text, an over-long
  /// line); FailureText says why.
  bool Failed() const { return !failure_.empty(); }
  /// Why reading failed, without the file name; empty while nothing went wrong.
  const std::string& FailureText() const { return failure_; }
  /// No line other than blank lines remains.
  bool AtEnd();
  /// The next line, without its line end; an empty line once the file is used up.
  std::string ReadLine();
  /// The next line that is not blank, without reading anything; nullptr at the end.
  const std::string* PeekNonBlank();

  const std::string& FileName() const { return name_; }
  /// 1-based number of the line read last; 0 before the first.
  std::int32_t LineNumber() const { return line_; }

  /// An import error with the message Format (one "%d" placeholder) and the current file and line.
  EStructureImportError Error(const std::string& format, int value) const;

 private:
  struct TBlankRun {
    std::string Text;
    std::int64_t Count;
  };

  bool GetLine(std::string& line);
  bool StreamLine(std::string& line);
  bool Fill();
  void Inspect();
  [[noreturn]] void Fail(const std::string& text, std::int32_t lineNumber);
  /// Fails for the line being taken: longer than MaxLineLength.
  [[noreturn]] void FailLineTooLong();
  void CountLine();

  std::unique_ptr<std::ifstream> owned_;
  std::istream* stream_ = nullptr;
  // Bytes read from the stream and not yet taken.
  std::vector<char> buffer_;
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
  bool inspected_ = false;    ///< the first bytes were looked at for UTF-16 and CR line ends
  bool crLineEnds_ = false;   ///< CR alone ends a line
  bool lfAfterCr_ = false;    ///< an LF right after a CR line end belongs to that line end
  bool streamEnded_ = false;  ///< the end of the stream (or a failure) was met
  std::string failure_;
  std::int64_t linesTaken_ = 0;  ///< lines taken from the stream, read-ahead included
  // The lines given to the constructor, and the next of them to read.
  bool fromLines_ = false;
  std::vector<std::string> lines_;
  std::size_t nextLine_ = 0;
  std::string name_;
  std::int32_t line_ = 0;
  // Read ahead by AtEnd/PeekNonBlank: runs of blank lines, then at most one line that is not blank.
  std::deque<TBlankRun> blanks_;
  std::string next_;
  bool hasNext_ = false;
};

/// Bytes from the start of a file that are UTF-16 text: a byte order mark, or a NUL byte beside
/// each of the first characters (ASCII text in UTF-16 holds a NUL in every other byte).
bool LooksLikeUtf16(std::string_view bytes);

/// The line has nothing but blanks and tabs.
bool IsBlankLine(const std::string& line);

/// Columns First..Last (1-based, inclusive) of Line; shorter or empty when the line is shorter.
std::string Columns(std::string_view line, std::size_t first, std::size_t last);

/// Text without the blanks at its start and end; tabs are kept.
std::string TrimBlanks(const std::string& text);

}  // namespace kelsor
