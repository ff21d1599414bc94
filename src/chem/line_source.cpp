#include "chem/line_source.h"

#include <limits>

namespace kelsor {

TLineSource::TLineSource(std::istream& stream, std::string fileName) : stream_(&stream), name_(std::move(fileName)) {}

TLineSource::TLineSource(const std::string& path) : name_(path) {
  // Binary: the CR of a CR LF line end is removed here, whatever the platform.
  auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
  if (*file) {
    owned_ = std::move(file);
    stream_ = owned_.get();
  }
}

TLineSource::TLineSource(std::vector<std::string> lines, std::string fileName)
    : fromLines_(true), lines_(std::move(lines)), name_(std::move(fileName)) {}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void TLineSource::CountLine() {
  if (line_ < std::numeric_limits<std::int32_t>::max()) ++line_;
}

bool TLineSource::GetLine(std::string& line) {
  if (fromLines_) {
    if (nextLine_ >= lines_.size()) return false;
    line = std::move(lines_[nextLine_++]);
  } else if (stream_ == nullptr || !std::getline(*stream_, line)) {
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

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
  return {};
}

EStructureImportError TLineSource::Error(const std::string& format, int value) const {
  EStructureImportError error(format, value);
  error.FileName = name_;
  error.LineNumber = line_;
  return error;
}

}  // namespace kelsor
