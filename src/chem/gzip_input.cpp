#include "chem/gzip_input.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "chem/line_source.h"

namespace kelsor {
namespace {

/// zlib's message without the file name it puts in front.
std::string ZlibMessage(gzFile file, const std::string& name) {
  int code = 0;
  const char* text = gzerror(file, &code);
  std::string message = text != nullptr && *text != '\0' ? text : "input error";
  if (message.rfind(name + ": ", 0) == 0) message.erase(0, name.size() + 2);
  return message;
}

}  // namespace

bool IsGzipFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[2] = {};
  return file.read(magic, 2) && static_cast<unsigned char>(magic[0]) == 0x1F &&
         static_cast<unsigned char>(magic[1]) == 0x8B;
}

TGzipBuffer::~TGzipBuffer() {
  if (file_ != nullptr) gzclose(static_cast<gzFile>(file_));
  if (plainFile_ >= 0) ::close(plainFile_);
}

bool TGzipBuffer::Open(const std::string& path) {
  // zlib opens a folder without complaint; it is no structure file.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  path_ = path;
  // The first two bytes decide, as they decide for zlib: the gzip signature, or a file read as
  // it stands. One that cannot be read from its start (no regular file) is left to zlib.
  unsigned char magic[2] = {};
  const ssize_t got = ::pread(descriptor, magic, 2, 0);
  if (got >= 0 && !(got == 2 && magic[0] == 0x1F && magic[1] == 0x8B)) {
    plainFile_ = descriptor;
    return true;
  }
  gzFile file = nullptr;
  if (got >= 0) {
    // A regular file is opened again by name, so that zlib's messages name the file as they
    // always did.
    ::close(descriptor);
    file = gzopen(path.c_str(), "rb");
  } else {
    // A pipe is read through the descriptor already open: opened a second time, what its
    // writer wrote in between would be lost, or the second open would wait for a writer that
    // has gone. zlib then names the descriptor in its messages, which ZlibMessage takes off.
    zlibName_ = "<fd:" + std::to_string(descriptor) + ">";
    file = gzdopen(descriptor, "rb");
    if (file == nullptr) ::close(descriptor);
  }
  if (file == nullptr) return false;
  gzbuffer(file, 1 << 17);
  file_ = file;
  return true;
}

std::int64_t TGzipBuffer::Consumed() const {
  if (plainFile_ >= 0) return plainRead_;
  if (file_ == nullptr) return 0;
  return gzoffset(static_cast<gzFile>(file_));
}

std::size_t TGzipBuffer::ReadPlainChunk(char* target) {
  if (!plainPendingError_.empty()) {
    readError_ = plainPendingError_;
    return 0;
  }
  std::size_t filled = 0;
  while (filled < ChunkBytes) {
    const ssize_t n = ::read(plainFile_, target + filled, ChunkBytes - filled);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The bytes read before the failure are given first, the failure at the next read.
      (filled == 0 ? readError_ : plainPendingError_) = std::strerror(errno);
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  plainRead_ += static_cast<std::int64_t>(filled);
  return filled;
}

TGzipBuffer::int_type TGzipBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t n = ReadChunk(buffer_);
  if (n == 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + n);
  return traits_type::to_int_type(*gptr());
}

std::size_t TGzipBuffer::ReadChunk(char* target) {
  if (!readError_.empty()) return 0;
  if (plainFile_ >= 0) return ReadPlainChunk(target);
  if (file_ == nullptr) return 0;
  gzFile file = static_cast<gzFile>(file_);
  const int n = gzread(file, target, static_cast<unsigned>(ChunkBytes));
  if (n < 0) {
    readError_ = ZlibMessage(file, zlibName_.empty() ? path_ : zlibName_);
    return 0;
  }
  if (n == 0) {
    // A compressed stream that stops before its end reads as a short file; zlib says so here
    // ("unexpected end of file"), also for a cut in the trailer or in a later member.
    int code = 0;
    gzerror(file, &code);
    if (code != Z_OK && code != Z_STREAM_END) readError_ = ZlibMessage(file, zlibName_.empty() ? path_ : zlibName_);
    return 0;
  }
  return static_cast<std::size_t>(n);
}

TGzipBuffer::TTake TGzipBuffer::TakeLine(std::string& line, char end, std::size_t maxLength) {
  for (;;) {
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) return TTake::End;
    const char* start = gptr();
    const auto available = static_cast<std::size_t>(egptr() - start);
    const auto* found = static_cast<const char*>(std::memchr(start, end, available));
    const std::size_t length = found != nullptr ? static_cast<std::size_t>(found - start) : available;
    if (line.size() + length > maxLength) return TTake::TooLong;
    line.append(start, length);
    if (found != nullptr) {
      gbump(static_cast<int>(length) + 1);
      return TTake::Line;
    }
    gbump(static_cast<int>(available));
  }
}

std::string_view TGzipBuffer::Peek() {
  if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) return {};
  return std::string_view(gptr(), static_cast<std::size_t>(egptr() - gptr()));
}

void TGzipBuffer::SkipIf(char c) {
  const std::string_view next = Peek();
  if (!next.empty() && next.front() == c) gbump(1);
}

void TStructureFileInput::Fail(const std::string& reason) {
  if (error_.empty()) error_ = reason;
  linesEnded_ = true;
}

bool TStructureFileInput::Inspect(std::string_view first) {
  inspected_ = true;
  if (LooksLikeUtf16(first)) {
    Fail("the file is UTF-16 text; save it as ASCII or UTF-8 text");
    return false;
  }
  crLineEnds_ = first.find('\n') == std::string_view::npos && first.find('\r') != std::string_view::npos;
  return true;
}

void TStructureFileInput::FailLineTooLong(std::int64_t lineNumber) {
  Fail("line " + std::to_string(lineNumber) + " is longer than " + std::to_string(MaxLineLength) +
       " bytes; the file is no structure file");
}

bool TStructureFileInput::ReadLine(std::string& line) {
  // Like std::getline: a line cut off by the end still counts, and once the end was met nothing
  // more is read.
  if (linesEnded_) return false;
  line.clear();
  if (!inspected_ && !Inspect(buffer_.Peek())) return false;
  const TGzipBuffer::TTake taken = buffer_.TakeLine(line, crLineEnds_ ? '\r' : '\n', MaxLineLength + 1);
  if (taken == TGzipBuffer::TTake::TooLong) {
    line.clear();
    FailLineTooLong(linesRead_ + 1);
    return false;
  }
  if (taken == TGzipBuffer::TTake::End) {
    linesEnded_ = true;
    if (line.empty()) return false;
  } else if (crLineEnds_) {
    buffer_.SkipIf('\n');
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++linesRead_;
  return true;
}

bool TStructureFileInput::ReadBlockChunk() {
  if (blockEnded_) return false;
  constexpr std::size_t chunk = TGzipBuffer::ChunkBytes;
  if (block_.size() < blockFill_ + chunk) {
    // Bytes released are dropped first; the block grows only for what is still asked for.
    const auto dropped = static_cast<std::size_t>(
        std::clamp<std::int64_t>(kept_ - blockStart_, 0, static_cast<std::int64_t>(blockFill_)));
    if (dropped > 0) {
      std::memmove(block_.data(), block_.data() + dropped, blockFill_ - dropped);
      blockStart_ += static_cast<std::int64_t>(dropped);
      blockFill_ -= dropped;
    }
    if (block_.size() < blockFill_ + chunk) block_.resize(std::max<std::size_t>({block_.size() * 2, blockFill_ + chunk, std::size_t{1} << 20}));
  }
  const std::size_t got = buffer_.ReadChunk(block_.data() + blockFill_);
  if (got == 0) {
    blockEnded_ = true;
    return false;
  }
  blockFill_ += got;
  return true;
}

bool TStructureFileInput::LineAt(std::int64_t offset, std::int64_t lineNumber, std::string_view& line,
                                 std::int64_t& next) {
  // Which bytes ReadLine would have asked for is kept in requested_: a fault of the file counts
  // from the line that reaches it on, not from the read ahead of the block. Lines read before a
  // failure, and looked at again, are still given, as ReadLine's reader keeps those it has.
  if (!error_.empty() && offset >= failedAt_) return false;
  if (!inspected_) {
    ReadBlockChunk();
    requested_ = 0;
    // The first read, as ReadLine looks at it.
    if (!Inspect(std::string_view(block_.data(), blockFill_))) return false;
  }
  const char end = crLineEnds_ ? '\r' : '\n';
  // A line of more than MaxLineLength + 1 bytes before its end (a CR of CR LF may be the last).
  const std::int64_t tooLong = offset + static_cast<std::int64_t>(MaxLineLength) + 2;
  std::int64_t searched = offset;
  std::int64_t lineEnd = -1;
  for (;;) {
    const std::int64_t dataEnd = blockStart_ + static_cast<std::int64_t>(blockFill_);
    const std::int64_t limit = std::min(dataEnd, tooLong);
    if (limit > searched) {
      const char* from = block_.data() + (searched - blockStart_);
      if (const auto* found = static_cast<const char*>(std::memchr(from, end, static_cast<std::size_t>(limit - searched)))) {
        lineEnd = searched + (found - from);
        break;
      }
      searched = limit;
    }
    if (limit == tooLong) {
      failedAt_ = offset;
      FailLineTooLong(lineNumber);
      return false;
    }
    if (!ReadBlockChunk()) break;
  }
  const std::int64_t dataEnd = blockStart_ + static_cast<std::int64_t>(blockFill_);
  if (lineEnd < 0) {
    // The end of the input ends the line; nothing left is no line.
    requested_ = std::max(requested_, dataEnd);
    if (offset >= dataEnd) return false;
    lineEnd = dataEnd;
    next = dataEnd;
  } else {
    requested_ = std::max(requested_, lineEnd);
    next = lineEnd + 1;
    if (crLineEnds_) {
      // An LF right after the CR belongs to the line end.
      if (next == dataEnd) ReadBlockChunk();
      requested_ = std::max(requested_, next);
      if (next < blockStart_ + static_cast<std::int64_t>(blockFill_) && block_[next - blockStart_] == '\n') ++next;
    }
  }
  line = std::string_view(block_.data() + (offset - blockStart_), static_cast<std::size_t>(lineEnd - offset));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

TStructureFileInput::TStructureFileInput(const std::string& path) {
  open_ = buffer_.Open(path);
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error) size_ = static_cast<std::int64_t>(size);
}

double TStructureFileInput::FractionRead() const {
  if (size_ <= 0) return 0;
  const double f = static_cast<double>(buffer_.Consumed()) / static_cast<double>(size_);
  return f > 1 ? 1 : f;
}

}  // namespace kelsor
