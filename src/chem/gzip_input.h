#pragma once
// Reading a structure file that may be gzip-compressed: a compressed file's bytes come through
// zlib; any other file is read as it stands, in the same chunks.

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace kelsor {

/// True when the file Path begins with the gzip signature (bytes 1F 8B).
bool IsGzipFile(const std::string& path);

/// A stream buffer over one file: through zlib when it begins with the gzip signature, as it
/// stands otherwise (as zlib itself would pass it through, without its copy of every byte).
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
  /// The bytes one read of the file gives (fewer only at its end).
  static constexpr std::size_t ChunkBytes = 1 << 16;
  /// Reads the next ChunkBytes bytes of the file into Target, as the stream's own reading does;
  /// 0 at the end of the input and when reading stopped (see ReadError).
  std::size_t ReadChunk(char* target);

 protected:
  int_type underflow() override;

 private:
  std::size_t ReadPlainChunk(char* target);
  void* file_ = nullptr;  // gzFile, for a compressed file
  int plainFile_ = -1;    // descriptor of a file read as it stands
  std::int64_t plainRead_ = 0;
  std::string plainPendingError_;  // met after some bytes of a chunk were read: told at the next read
  char buffer_[ChunkBytes];
  std::string readError_;
  std::string path_;
  std::string zlibName_;  ///< the name zlib gives the file in its messages when it is not path_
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

  /// The line that begins at byte Offset of the file's text (0 for the first line, then the Next
  /// of the line before), LineNumber (1-based) in the file, read where it stands in a block of
  /// the file held in memory: Line views it, without its line end, until the next call. The same
  /// lines as ReadLine gives, with the same reasons to stop; false at the end. A line may be asked
  /// for again (a look ahead); bytes before the offset given to Release may be dropped. Use either
  /// this or ReadLine and Stream().
  bool LineAt(std::int64_t offset, std::int64_t lineNumber, std::string_view& line, std::int64_t& next);
  /// The bytes held from Offset on, read no further; empty when none are (also before the first
  /// LineAt, and once reading the lines failed). A line found whole in them is the line LineAt
  /// gives.
  std::string_view Held(std::int64_t offset) const {
    const std::int64_t end = blockStart_ + static_cast<std::int64_t>(blockFill_);
    if (offset < blockStart_ || offset >= end || !error_.empty()) return {};
    return std::string_view(block_.data() + (offset - blockStart_), static_cast<std::size_t>(end - offset));
  }
  /// A CR alone ends a line (known after the first LineAt).
  bool CrLineEnds() const { return crLineEnds_; }
  /// The bytes before Offset are asked for no more.
  void Release(std::int64_t offset) {
    if (offset > kept_) kept_ = offset;
  }
  /// Bytes From..To of the file's text, held since the last Release at or before From; valid
  /// until the next LineAt.
  std::string_view Span(std::int64_t from, std::int64_t to) const {
    return std::string_view(block_.data() + (from - blockStart_), static_cast<std::size_t>(to - from));
  }
  /// Reading the lines stopped before the end of the file as far as LineAt has gone: ReadLine
  /// would have met the fault by now. A fault in the bytes read ahead beyond that counts only
  /// once a line reaches it.
  bool LinesFailed() const {
    return !error_.empty() || (!buffer_.ReadError().empty() && requested_ >= blockStart_ + static_cast<std::int64_t>(blockFill_));
  }
  /// Ends the reading with Reason as its read error (a record too big to be one, say).
  void Fail(const std::string& reason);
  /// Fraction of the file read, 0 to 1; 0 when the size is unknown.
  double FractionRead() const;

 private:
  /// Looks at the first bytes read for UTF-16 text (refused) and for CR line ends; false when
  /// the file was refused.
  bool Inspect(std::string_view first);
  /// Ends the reading at line LineNumber, longer than MaxLineLength.
  void FailLineTooLong(std::int64_t lineNumber);

  TGzipBuffer buffer_;
  std::istream stream_{&buffer_};
  std::int64_t size_ = 0;
  bool open_ = false;
  bool linesEnded_ = false;  ///< ReadLine met the end of the input
  bool inspected_ = false;   ///< the first bytes were looked at for UTF-16 and CR line ends
  bool crLineEnds_ = false;
  std::int64_t linesRead_ = 0;
  std::string error_;
  // LineAt's block: the file's text from offset blockStart_ on, blockFill_ bytes of it.
  bool ReadBlockChunk();
  std::vector<char> block_;
  std::int64_t blockStart_ = 0;
  std::size_t blockFill_ = 0;
  std::int64_t kept_ = 0;            ///< bytes before it may be dropped
  bool blockEnded_ = false;          ///< no byte follows the block
  std::int64_t requested_ = -1;      ///< the furthest byte ReadLine would have asked for
  std::int64_t failedAt_ = 0;        ///< after a failure, the lines before it are still given
};

}  // namespace kelsor
