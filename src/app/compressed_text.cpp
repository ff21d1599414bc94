/*
 * Feeds a stream with text that zlib unpacks one buffer at a time. Open must come before the first
 * read; underflow then refills the buffer whenever it is used up, and both damage and a normal end
 * reach the reader as end of input, told apart by the stored error text.
 */
#include "app/compressed_text.h"

#include <zlib.h>

#include <fstream>

namespace kelsor {

bool IsGzipFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[2] = {};
  // A file of fewer than two bytes fails the read and so answers false.
  return file.read(magic, 2) && static_cast<unsigned char>(magic[0]) == 0x1F &&
         static_cast<unsigned char>(magic[1]) == 0x8B;
}

TCompressedTextBuffer::~TCompressedTextBuffer() {
  if (file_ != nullptr) gzclose(static_cast<gzFile>(file_));
}

bool TCompressedTextBuffer::Open(const std::string& path) {
  file_ = gzopen(path.c_str(), "rb");
  return file_ != nullptr;
}

TCompressedTextBuffer::int_type TCompressedTextBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Once an error is stored, later calls answer the end again without touching zlib.
  if (file_ == nullptr || !readError_.empty()) return traits_type::eof();
  const int got = gzread(static_cast<gzFile>(file_), buffer_.get(), BufferSize);
  if (got < 0) {
    int code = 0;
    const char* message = gzerror(static_cast<gzFile>(file_), &code);
    readError_ = message != nullptr ? message : "the compressed data cannot be read";
    return traits_type::eof();
  }
  if (got == 0) {
    // A compressed stream cut off before its end gives no error from gzread but leaves the
    // decompressor inside a block.
    int code = 0;
    gzerror(static_cast<gzFile>(file_), &code);
    if (code != Z_OK && code != Z_STREAM_END) readError_ = "the compressed data ends before its end mark";
    return traits_type::eof();
  }
  setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
  return traits_type::to_int_type(*gptr());
}

}  // namespace kelsor
