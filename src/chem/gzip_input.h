#pragma once
// Reading a structure file that may be gzip-compressed: the bytes come through zlib, which passes
// a file that is not compressed through unchanged.

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace kelsor {

/// True when the file Path begins with the gzip signature (bytes 1F 8B).
bool IsGzipFile(const std::string& path);

/// A stream buffer over one file read through zlib.
class TGzipBuffer final : public std::streambuf {
 public:
  TGzipBuffer() = default;
  ~TGzipBuffer() override;
  TGzipBuffer(const TGzipBuffer&) = delete;
  TGzipBuffer& operator=(const TGzipBuffer&) = delete;

  /// False when the file cannot be opened.
  bool Open(const std::string& path);
  /// Why reading stopped before the end of the file (a damaged or cut-off compressed stream, an
  /// input error); empty while nothing went wrong.
  const std::string& ReadError() const { return readError_; }
  /// Bytes of the file (compressed bytes for a compressed file) consumed so far.
  std::int64_t Consumed() const;
  enum class TTake { Line, End, TooLong };
  /// Appends the characters up to the next End character (taken, not appended) or the end of the
  /// input to Line, refilling the buffer only when it is empty and a character is needed, as a
  /// stream's line reading does. End when the end of the input ended the line; TooLong, with the
  /// rest of the line left unread, as soon as Line would grow past MaxLength.
  TTake TakeLine(std::string& line, char end, std::size_t maxLength);
  /// The bytes buffered and not yet taken, read from the file first when none are; empty at the
  /// end of the input.
  std::string_view Peek();
  /// Takes the next byte when it is C.
  void SkipIf(char c);

 protected:
  int_type underflow() override;

 private:
  void* file_ = nullptr;  // gzFile
  char buffer_[1 << 16];
  std::string readError_;
  std::string path_;
};

/// An input stream over a TGzipBuffer, with the size of the file for a progress display.
class TStructureFileInput {
 public:
  /// Opens Path; see IsOpen.
  explicit TStructureFileInput(const std::string& path);
  bool IsOpen() const { return open_; }
  std::istream& Stream() { return stream_; }
  /// The next line without its line end (LF, CR LF, or CR in a file whose first 64 KiB hold a CR
  /// but no LF), without the stream's cost per line; false once nothing is left, and also when
  /// the file cannot be read as lines: UTF-16 text, a line longer than MaxLineLength (see
  /// ReadError). Use either this or Stream(), not both.
  bool ReadLine(std::string& line);
  /// Why reading stopped before the end of the file; empty when nothing went wrong.
  const std::string& ReadError() const { return error_.empty() ? buffer_.ReadError() : error_; }
  /// Ends the reading with Reason as its read error (a record too big to be one, say).
  void Fail(const std::string& reason);
  /// Fraction of the file read, 0 to 1; 0 when the size is unknown.
  double FractionRead() const;

 private:
  TGzipBuffer buffer_;
  std::istream stream_{&buffer_};
  std::int64_t size_ = 0;
  bool open_ = false;
  bool linesEnded_ = false;  ///< ReadLine met the end of the input
  bool inspected_ = false;   ///< the first bytes were looked at for UTF-16 and CR line ends
  bool crLineEnds_ = false;
  std::int64_t linesRead_ = 0;
  std::string error_;
};

}  // namespace kelsor
