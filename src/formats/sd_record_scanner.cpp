#include "formats/sd_record_scanner.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/line_text.h"

namespace kelsor {
namespace {

/// The line feed that ends the line at Held, among the first MaxLineLength + 2 of the bytes held
/// (up to HeldEnd); nullptr when there is none. A short line (a bond line, a header line) ends
/// within its first sixteen bytes, which are looked at in place.
[[gnu::always_inline]] inline const void* FindLineFeed(const char* held, const char* heldEnd) {
  if (held >= heldEnd) return nullptr;
  const auto size = static_cast<std::size_t>(heldEnd - held);
#ifdef __SSE2__
  if (size >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(held));
    const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    if (feeds != 0) return held + __builtin_ctz(feeds);
  }
#endif
  return std::memchr(held, '\n', std::min<std::size_t>(size, MaxLineLength + 2));
}

}  // namespace

bool TSdRecordScanner::LineAt(std::int64_t offset, std::int64_t lineNumber, std::string_view& line,
                              std::int64_t& next) {
  // The usual line, whole in the bytes held and ending in LF, is found here; the input reads on,
  // finds a line that ends otherwise and fails where the file cannot be read.
  const std::string_view held = input_.Held(offset);
  const void* end = nullptr;
  if (!held.empty() && !input_.CrLineEnds())
    end = std::memchr(held.data(), '\n', std::min(held.size(), MaxLineLength + 2));
  if (end != nullptr) {
    const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - held.data());
    line = held.substr(0, length);
    next = offset + static_cast<std::int64_t>(length) + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  } else if (!input_.LineAt(offset, lineNumber, line, next)) {
    return false;
  }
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
    if (!LineAt(offset, lineNumber_ + static_cast<std::int64_t>(count) + 1, line, next)) break;
    any = true;
    offset = next;
    bytes += line.size() + 1;
    ++count;
    if (!IsBlankText(line)) break;
  }
  return any && BeginsSdTrailer(line);
}

bool TSdRecordScanner::Collect(TMolfileRecordText& record) {
  TRecordLines& lines = record.Lines;
  lines.clear();
  record.TooLarge = false;
  // Lines beyond MaxRecordBytes or MaxRecordLines are counted, not kept: the record is then
  // refused unread. The kept lines are copied once the record ends (or stops being kept).
  input_.Release(offset_);
  const std::int64_t start = offset_;
  std::int64_t keptEnd = start;
  bool copied = false;
  auto keep = [&] {
    if (copied) return;
    copied = true;
    lines.AssignText(input_.Span(start, keptEnd));
  };
  // The bytes held from offset_ on, where the usual line (ending in LF) is found without asking
  // the input; anything else goes through LineAt, after which they are looked up again.
  const char* held = nullptr;
  const char* heldEnd = nullptr;
  auto lookUpHeld = [&] {
    const std::string_view bytes = input_.Held(offset_);
    held = bytes.data();
    heldEnd = input_.CrLineEnds() ? held : held + bytes.size();
  };
  lookUpHeld();
  std::int64_t count = 0;
  std::string_view line;
  auto next = [&]() __attribute__((always_inline)) -> bool {
    const std::int64_t lineStart = offset_;
    const void* end = FindLineFeed(held, heldEnd);
    if (end != nullptr) {
      const char* lineEnd = static_cast<const char*>(end);
      line = std::string_view(held, static_cast<std::size_t>(lineEnd - held));
      // The CR of CR LF, and one more CR before it, as the collector takes them off.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      offset_ += lineEnd + 1 - held;
      held = lineEnd + 1;
    } else {
      std::int64_t lineNext = 0;
      if (!LineAt(offset_, lineNumber_ + 1, line, lineNext)) return false;
      offset_ = lineNext;
      lookUpHeld();
    }
    ++lineNumber_;
    ++count;
    if (record.TooLarge) {
      input_.Release(offset_);
    } else if (lines.size() >= MaxRecordLines || lines.Bytes() + lines.size() + line.size() + 1 > MaxRecordBytes) {
      record.TooLarge = true;
      keep();
      input_.Release(offset_);
    } else {
      lines.AddLine(static_cast<std::size_t>(lineStart - start), line.size());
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
      if (line.empty() || (line[0] != '$' && line[0] != 'M')) continue;
      if (IsSdRecordEndLine(line)) break;
      // Data items and "$$$$" may follow "M  END"; otherwise the next Molfile's header does.
      if (IsMolfileEndLine(line)) {
        const bool trailer = TrailerFollows();
        lookUpHeld();
        if (!trailer) break;
      }
    }
  }
  keep();
  record.RecordNumber = ++recordNumber_;
  record.ReadFailed = input_.LinesFailed();
  return true;
}

}  // namespace kelsor
