#pragma once
// What a structure file reader stored otherwise than its file says: a bond dropped or changed, an
// atom of an unknown element, a count that disagrees with its lines, a line passed over. The reader
// reads on and notes it; the caller names the file and the record and shows the notes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_text.h"

namespace kelsor {

/// One change, at a line of the file (1-based, as the line source counts; 0 when it concerns no
/// single line).
struct TReaderNote {
  std::int32_t Line = 0;
  std::string Text;
};

/// The notes of one record. A hostile record could give a note for each of millions of lines:
/// only the first MaxNotes are kept, the others are counted.
class TReaderNotes {
 public:
  static constexpr std::size_t MaxNotes = 20;

  void Add(std::int32_t line, std::string text) {
    if (notes_.size() < MaxNotes)
      notes_.push_back({line, std::move(text)});
    else
      ++dropped_;
  }
  /// Counts Count notes given elsewhere and not kept.
  void CountDropped(std::int64_t count) { dropped_ += count; }
  void Clear() {
    notes_.clear();
    dropped_ = 0;
  }
  bool Empty() const { return notes_.empty(); }
  const std::vector<TReaderNote>& Notes() const { return notes_; }
  /// Notes beyond MaxNotes, counted only.
  std::int64_t Dropped() const { return dropped_; }

 private:
  std::vector<TReaderNote> notes_;
  std::int64_t dropped_ = 0;
};

/// The largest record a reader takes, its data items included: a record beyond it is refused, so
/// that a hostile file costs bounded memory.
inline constexpr std::size_t MaxRecordBytes = std::size_t{16} << 20;

/// "the record holds more than 16 MB ...": why a record beyond MaxRecordBytes is refused.
std::string RecordTooLargeText();
/// The same for a Molfile record, which is also refused beyond MaxRecordLines lines (a flood of
/// blank lines holds few bytes).
std::string MolfileRecordTooLargeText();

/// Line, cut to a readable length, with control characters shown as "\t", "\0" or "\xNN", for
/// quoting a line of the file in a message.
std::string QuotedLine(std::string_view line);

/// "line 7: TEXT" (or TEXT alone for line 0), with the line moved by LineOffset.
std::string NoteText(const TReaderNote& note, std::int64_t lineOffset = 0);

/// "FILE, record N, line L: TEXT" ("FILE, record N: TEXT" for a note of no line): one line per
/// note of Notes, then one that counts the notes not kept. The messages a reader's caller shows.
std::vector<std::string> RecordNoteLines(const std::string& fileName, std::int32_t record, const TReaderNotes& notes,
                                         std::int64_t lineOffset = 0);

/// The first control character (a tab, a NUL, ...) of Line, or -1: the fixed columns of a line
/// holding one are not what they seem.
int FirstControlCharacter(std::string_view line);

/// Notes the first control character of Line, naming its column and the character; nothing for a
/// line without one.
void NoteFirstControlCharacter(TReaderNotes* notes, std::int32_t lineNumber, std::string_view line);

/// NoteFirstControlCharacter, with the line looked at in place first: nearly every line holds none.
[[gnu::always_inline]] inline void NoteControlCharacter(TReaderNotes* notes, std::int32_t lineNumber,
                                                        std::string_view line) {
  if (notes != nullptr && HoldsControlCharacter(line)) NoteFirstControlCharacter(notes, lineNumber, line);
}

}  // namespace kelsor
