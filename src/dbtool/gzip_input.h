#pragma once
// Reading a structure file that may be gzip-compressed: the bytes come through zlib, which passes
// a file that is not compressed through unchanged.

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace kelsor {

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
  /// Appends the characters up to the next LF (taken, not appended) or the end of the input to
  /// Line, refilling the buffer only when it is empty and a character is needed, as a stream's
  /// line reading does. False when the end of the input ended the line.
  bool TakeLine(std::string& line);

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
  /// The next line, as std::getline on Stream() reads it (LF taken, CR kept), without the stream's
  /// cost per line; false once nothing is left. Use either this or Stream(), not both.
  bool ReadLine(std::string& line);
  const std::string& ReadError() const { return buffer_.ReadError(); }
  /// Fraction of the file read, 0 to 1; 0 when the size is unknown.
  double FractionRead() const;

 private:
  TGzipBuffer buffer_;
  std::istream stream_{&buffer_};
  std::int64_t size_ = 0;
  bool open_ = false;
  bool linesEnded_ = false;  ///< ReadLine met the end of the input
};

}  // namespace kelsor
