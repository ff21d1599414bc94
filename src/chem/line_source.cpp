#include "chem/line_source.h"

#include <limits>

namespace kelsor {

TLineSource::TLineSource(std::istream& stream, std::string fileName) : Stream(&stream), Name(std::move(fileName)) {}

TLineSource::TLineSource(const std::string& path) : Name(path) {
  // Binary: the CR of a CR LF line end is removed here, whatever the platform.
  auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
  if (*file) {
    Owned = std::move(file);
    Stream = Owned.get();
  }
}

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
  if (Line < std::numeric_limits<std::int32_t>::max()) ++Line;
}

bool TLineSource::GetLine(std::string& line) {
  if (Stream == nullptr || !std::getline(*Stream, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

const std::string* TLineSource::PeekNonBlank() {
  if (HasNext) return &Next;
  std::string line;
  while (GetLine(line)) {
    if (!IsBlankLine(line)) {
      Next = std::move(line);
      HasNext = true;
      return &Next;
    }
    // Runs keep a long stretch of equal blank lines small.
    if (!Blanks.empty() && Blanks.back().Text == line && Blanks.back().Count < std::numeric_limits<std::int64_t>::max())
      ++Blanks.back().Count;
    else
      Blanks.push_back({line, 1});
  }
  return nullptr;
}

bool TLineSource::AtEnd() { return PeekNonBlank() == nullptr; }

std::string TLineSource::ReadLine() {
  if (!Blanks.empty()) {
    std::string line = Blanks.front().Text;
    if (--Blanks.front().Count == 0) Blanks.pop_front();
    CountLine();
    return line;
  }
  if (HasNext) {
    HasNext = false;
    CountLine();
    return std::move(Next);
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
  error.FileName = Name;
  error.LineNumber = Line;
  return error;
}

}  // namespace kelsor
