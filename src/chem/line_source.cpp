/*
 * Hands out text lines one at a time, from a stream or a ready list, with a look-ahead past blank
 * lines. Bytes go from Fill into buffer_, StreamLine cuts them into lines, and GetLine picks the
 * source. PeekNonBlank parks what it passes in blanks_ and next_, and ReadLine empties those
 * before it pulls a new line, so the order is kept. linesTaken_ counts lines cut from the stream,
 * line_ those handed out by ReadLine; after a look-ahead the two differ.
 */
#include "chem/line_source.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ios>
#include <limits>

namespace kelsor {

// The stream is borrowed, so it must outlive this object.
TLineSource::TLineSource(std::istream& stream, std::string fileName) : stream_(&stream), name_(std::move(fileName)) {}

TLineSource::TLineSource(const std::string& path) : name_(path) {
  // Binary: the CR of a CR LF line end is removed here, whatever the platform.
  auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
  // When the open fails, stream_ is not set here, and GetLine answers a null stream as the end of
  // input.
  if (*file) {
    owned_ = std::move(file);
    stream_ = owned_.get();
  }
}

TLineSource::TLineSource(std::vector<std::string> lines, std::string fileName)
    : fromLines_(true), lines_(std::move(lines)), name_(std::move(fileName)) {}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Columns are 1-based and inclusive: 2 to 4 of "ABCDEF" is substr(1, 3), "BCD". First must be at
// least 1; a line that ends before Last gives what it has.
std::string Columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return std::string(line.substr(first - 1, last - first + 1));
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void TLineSource::CountLine() {
  // Stops at the largest value, since signed overflow is undefined.
  if (line_ < std::numeric_limits<std::int32_t>::max()) ++line_;
}

namespace {

constexpr std::size_t ReadChunk = 1 << 16;

}  // namespace

bool LooksLikeUtf16(std::string_view bytes) {
  const std::size_t size = bytes.size();
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (size >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) return true;
  const std::size_t pairs = std::min<std::size_t>(size / 2, 8);
  // One pair is too little evidence without a byte order mark. From two on, every pair must have
  // its NUL on the same side: 43 00 48 00 keeps highNul true.
  if (pairs < 2) return false;
  bool lowNul = true;
  bool highNul = true;
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned char first = byte(2 * i);
    const unsigned char second = byte(2 * i + 1);
    lowNul = lowNul && first == 0 && second != 0;
    highNul = highNul && second == 0 && first != 0;
  }
  return lowNul || highNul;
}

void TLineSource::FailLineTooLong() {
  const auto lineNumber = static_cast<std::int32_t>(
      std::min<std::int64_t>(linesTaken_ + 1, std::numeric_limits<std::int32_t>::max()));
  Fail("The line is longer than " + std::to_string(MaxLineLength) +
           " bytes; the file is no text file of a kind read here.",
       lineNumber);
}

void TLineSource::Fail(const std::string& text, std::int32_t lineNumber) {
  // Ending the stream and emptying the buffer before the throw makes a later read report the end
  // instead of resuming inside the bad line.
  failure_ = text;
  streamEnded_ = true;
  bufferStart_ = bufferEnd_ = 0;
  EStructureImportError error(text);
  error.FileName = name_;
  error.LineNumber = lineNumber;
  throw error;
}

bool TLineSource::Fill() {
  if (streamEnded_) return false;
  if (buffer_.size() < ReadChunk) buffer_.resize(ReadChunk);
  std::streamsize got = 0;
  std::string problem;
  try {
    // Reading the buffer directly lets its exceptions reach the handlers below; istream::read
    // would catch them and only set badbit.
    got = stream_->rdbuf() != nullptr ? stream_->rdbuf()->sgetn(buffer_.data(), ReadChunk) : 0;
  } catch (const std::ios_base::failure& error) {
    problem = error.code() ? error.code().message() : "input error";
  } catch (const std::exception& error) {
    problem = error.what();
  }
  const auto lineNumber = static_cast<std::int32_t>(
      std::min<std::int64_t>(linesTaken_ + 1, std::numeric_limits<std::int32_t>::max()));
  if (!problem.empty()) {
    stream_->setstate(std::ios::badbit);
    Fail("The file cannot be read (" + problem + ").", lineNumber);
  }
  if (got <= 0) {
    streamEnded_ = true;
    return false;
  }
  bufferStart_ = 0;
  bufferEnd_ = static_cast<std::size_t>(got);
  return true;
}

void TLineSource::Inspect() {
  inspected_ = true;
  if (!Fill()) return;
  const char* bytes = buffer_.data();
  if (LooksLikeUtf16(std::string_view(bytes, bufferEnd_)))
    Fail("The file is UTF-16 text; save it as ASCII or UTF-8 text.", 1);
  // Decided once, on the first chunk: "A\rB\r" is split at CR, while a single LF in it selects LF,
  // and StreamLine then strips the CR before it.
  crLineEnds_ = std::memchr(bytes, '\n', bufferEnd_) == nullptr && std::memchr(bytes, '\r', bufferEnd_) != nullptr;
}

bool TLineSource::StreamLine(std::string& line) {
  if (!inspected_) Inspect();
  line.clear();
  bool tookAny = false;
  const char end = crLineEnds_ ? '\r' : '\n';
  for (;;) {
    if (bufferStart_ == bufferEnd_ && !Fill()) break;
    // The LF of a CR LF pair may arrive only with the next chunk, so the flag outlives the call.
    // Skipping it before tookAny is set keeps a final LF from counting as one more line.
    if (lfAfterCr_) {
      lfAfterCr_ = false;
      if (buffer_[bufferStart_] == '\n') {
        ++bufferStart_;
        continue;
      }
    }
    const char* start = buffer_.data() + bufferStart_;
    const std::size_t available = bufferEnd_ - bufferStart_;
    const auto* found = static_cast<const char*>(std::memchr(start, end, available));
    const std::size_t length = found != nullptr ? static_cast<std::size_t>(found - start) : available;
    tookAny = true;
    // Checked before appending, so a file without line ends cannot grow the string without limit.
    // The extra byte leaves room for a CR that is removed below.
    if (line.size() + length > MaxLineLength + 1) {
      line.clear();
      FailLineTooLong();
    }
    line.append(start, length);
    if (found != nullptr) {
      bufferStart_ += length + 1;
      lfAfterCr_ = crLineEnds_;
      break;
    }
    bufferStart_ = bufferEnd_;
  }
  // Text cut off by the end of input still counts as a line; only a call that met no bytes reports
  // the end.
  if (!tookAny) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A CR LF line end leaves one more byte than the cap allows.
  if (line.size() > MaxLineLength) {
    line.clear();
    FailLineTooLong();
  }
  ++linesTaken_;
  return true;
}

bool TLineSource::GetLine(std::string& line) {
  if (fromLines_) {
    if (nextLine_ >= lines_.size()) return false;
    // The text is moved out, so each list entry can be given once.
    line = std::move(lines_[nextLine_++]);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  if (stream_ == nullptr) return false;
  return StreamLine(line);
}

// The pointer refers to next_, whose text ReadLine moves away. Repeated calls return the same line
// without reading on. At the end, the blank lines passed remain in blanks_ for ReadLine, so AtEnd
// can be true while they are still to be read.
const std::string* TLineSource::PeekNonBlank() {
  if (hasNext_) return &next_;
  std::string line;
  while (GetLine(line)) {
    if (!IsBlankLine(line)) {
      next_ = std::move(line);
      hasNext_ = true;
      return &next_;
    }
    // Runs keep a long stretch of equal blank lines small.
    if (!blanks_.empty() && blanks_.back().Text == line && blanks_.back().Count < std::numeric_limits<std::int64_t>::max())
      ++blanks_.back().Count;
    else
      blanks_.push_back({line, 1});
  }
  return nullptr;
}

bool TLineSource::AtEnd() { return PeekNonBlank() == nullptr; }

std::string TLineSource::ReadLine() {
  // Parked blank lines stood before next_ in the input, so they go first.
  if (!blanks_.empty()) {
    std::string line = blanks_.front().Text;
    if (--blanks_.front().Count == 0) blanks_.pop_front();
    CountLine();
    return line;
  }
  if (hasNext_) {
    hasNext_ = false;
    CountLine();
    return std::move(next_);
  }
  std::string line;
  if (GetLine(line)) {
    CountLine();
    return line;
  }
  // The end gives an empty string, as an empty line does, but line_ stays put.
  return {};
}

// Returns the error for the caller to throw. Its line number is that of the last line ReadLine
// gave, not of one only peeked at.
EStructureImportError TLineSource::Error(const std::string& format, int value) const {
  EStructureImportError error(format, value);
  error.FileName = name_;
  error.LineNumber = line_;
  return error;
}

}  // namespace kelsor
