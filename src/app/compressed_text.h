#pragma once
// Reading a gzip-compressed structure file as text: a stream over zlib, so that a reader of lines
// takes `molecules.sdf.gz` as it takes `molecules.sdf`.

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace kelsor {

/// True when the file Path begins with the gzip signature (bytes 1F 8B).
bool IsGzipFile(const std::string& path);

/// A stream buffer over one file read through zlib (a file that is not compressed passes through
/// unchanged). A damaged or cut-off compressed stream ends the input and is named by ReadError.
class TCompressedTextBuffer final : public std::streambuf {
 public:
  TCompressedTextBuffer() = default;
  ~TCompressedTextBuffer() override;
  TCompressedTextBuffer(const TCompressedTextBuffer&) = delete;
  TCompressedTextBuffer& operator=(const TCompressedTextBuffer&) = delete;

  /// False when the file cannot be opened.
  bool Open(const std::string& path);
  const std::string& ReadError() const { return readError_; }

 protected:
  int_type underflow() override;

 private:
  void* file_ = nullptr;  // gzFile
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(BufferSize);
  std::string readError_;
  static constexpr int BufferSize = 1 << 16;
};

/// An input stream over a TCompressedTextBuffer.
class TCompressedTextInput {
 public:
  explicit TCompressedTextInput(const std::string& path) { open_ = buffer_.Open(path); }
  bool IsOpen() const { return open_; }
  std::istream& Stream() { return stream_; }
  const std::string& ReadError() const { return buffer_.ReadError(); }
  /// Reads the rest of the input (to tell a damaged compressed file from a damaged record) and
  /// answers ReadError.
  const std::string& ReadToEnd() {
    while (buffer_.sbumpc() != std::char_traits<char>::eof()) {
    }
    return buffer_.ReadError();
  }

 private:
  TCompressedTextBuffer buffer_;
  std::istream stream_{&buffer_};
  bool open_ = false;
};

}  // namespace kelsor
