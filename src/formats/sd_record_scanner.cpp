#include "formats/sd_record_scanner.h"

#include "formats/line_text.h"

namespace kelsor {

bool TSdRecordScanner::LineAt(std::int64_t offset, std::string_view& line, std::int64_t& next) {
  if (!input_.LineAt(offset, line, next)) return false;
  // A CR the input left at the end (of a line that ended in two) goes too, as the collector takes it.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool TSdRecordScanner::TrailerFollows() {
  // A long run of blank lines is not looked through: the next record takes them.
  std::int64_t offset = offset_;
  std::size_t bytes = 0;
  std::size_t count = 0;
  std::string_view line;
  bool any = false;
  while (bytes <= MaxRecordBytes && count < MaxRecordLines) {
    std::int64_t next = 0;
    if (!LineAt(offset, line, next)) break;
    any = true;
    offset = next;
    bytes += line.size() + 1;
    ++count;
    if (!IsBlankText(line)) break;
  }
  return any && BeginsSdTrailer(line);
}

bool TSdRecordScanner::Collect(TMolfileRecordBytes& record) {
  record.Text.clear();
  record.Lines.clear();
  record.TooLarge = false;
  // Lines beyond MaxRecordBytes or MaxRecordLines are counted, not kept: the record is then
  // refused unread. The kept lines are copied once the record ends (or stops being kept).
  input_.Release(offset_);
  const std::int64_t start = offset_;
  std::int64_t keptEnd = start;
  std::size_t keptBytes = 0;
  std::int64_t count = 0;
  auto keep = [&] {
    if (!record.Text.empty() || keptEnd == start) return;
    record.Text.assign(input_.Span(start, keptEnd));
  };
  std::string_view line;
  auto next = [&]() -> bool {
    const std::int64_t lineStart = offset_;
    std::int64_t lineNext = 0;
    if (!LineAt(offset_, line, lineNext)) return false;
    offset_ = lineNext;
    ++lineNumber_;
    ++count;
    if (record.TooLarge) {
      input_.Release(offset_);
    } else if (record.Lines.size() >= MaxRecordLines ||
               keptBytes + record.Lines.size() + line.size() + 1 > MaxRecordBytes) {
      record.TooLarge = true;
      keep();
      input_.Release(offset_);
    } else {
      record.Lines.push_back({static_cast<std::uint32_t>(lineStart - start), static_cast<std::uint32_t>(line.size())});
      keptBytes += line.size();
      keptEnd = lineStart + static_cast<std::int64_t>(line.size());
    }
    return true;
  };
  // Blank lines before the end of the file belong to the record (a header line may be empty).
  bool blank = true;
  while (blank && next()) blank = IsBlankText(line);
  if (blank) return false;
  record.FirstLine = lineNumber_ - count + 1;
  if (!IsSdRecordEndLine(line)) {
    while (next()) {
      if (IsSdRecordEndLine(line)) break;
      // Data items and "$$$$" may follow "M  END"; otherwise the next Molfile's header does.
      if (IsMolfileEndLine(line) && !TrailerFollows()) break;
    }
  }
  keep();
  record.RecordNumber = ++recordNumber_;
  record.ReadFailed = input_.LinesFailed();
  return true;
}

void UnpackRecordLines(const TMolfileRecordBytes& bytes, TMolfileRecordText& record) {
  TRecordLines& lines = record.Lines;
  lines.clear();
  for (const TMolfileRecordBytes::TLine& line : bytes.Lines) {
    lines.NextSlot().assign(bytes.Text, line.Start, line.Length);
    lines.Commit();
  }
  record.RecordNumber = bytes.RecordNumber;
  record.FirstLine = bytes.FirstLine;
  record.ReadFailed = bytes.ReadFailed;
  record.TooLarge = bytes.TooLarge;
}

}  // namespace kelsor
