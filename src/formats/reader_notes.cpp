/*
 * Turns what a structure file reader noted into the lines its caller shows, and finds control
 * characters in a line. NoteFirstControlCharacter adds a note to the reader's TReaderNotes, and
 * RecordNoteLines later puts file, record and NoteText's line prefix before each note kept.
 * QuotedLine and the notes share ControlText, so a control character is spelled alike in both.
 */
#include "formats/reader_notes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kelsor {
namespace {

// Counts characters of the line, not of the result: an escaped one adds up to four.
constexpr std::size_t QuotedLength = 60;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string ControlText(unsigned char c) {
  if (c == '\t') return "\\t";
  if (c == 0) return "\\0";
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", c);
  return text;
}

}  // namespace

std::string RecordTooLargeText() {
  return "the record with its data items holds more than " + std::to_string(MaxRecordBytes >> 20) +
         " MB; it is refused unread";
}

// The megabytes follow MaxRecordBytes; the line limit is written out and must be kept equal to
// MaxRecordLines by hand.
std::string MolfileRecordTooLargeText() {
  return "the record with its data items holds more than " + std::to_string(MaxRecordBytes >> 20) +
         " MB or 100000 lines; it is refused unread";
}

std::string QuotedLine(std::string_view line) {
  std::string text = "\"";
  for (std::size_t i = 0; i < line.size() && i < QuotedLength; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    text += IsControl(c) ? ControlText(c) : std::string(1, line[i]);
  }
  if (line.size() > QuotedLength) text += "...";
  return text + "\"";
}

std::string NoteText(const TReaderNote& note, std::int64_t lineOffset) {
  if (note.Line <= 0) return note.Text;
  return "line " + std::to_string(note.Line + lineOffset) + ": " + note.Text;
}

std::vector<std::string> RecordNoteLines(const std::string& fileName, std::int32_t record, const TReaderNotes& notes,
                                         std::int64_t lineOffset) {
  std::vector<std::string> lines;
  // Both are checked because CountDropped can raise the count while no note is kept.
  if (notes.Notes().empty() && notes.Dropped() == 0) return lines;
  const std::string where = fileName + ", record " + std::to_string(record);
  for (const TReaderNote& note : notes.Notes())
    lines.push_back(where + (note.Line > 0 ? ", " : ": ") + NoteText(note, lineOffset) + ".");
  if (notes.Dropped() > 0)
    lines.push_back(where + ": " + std::to_string(notes.Dropped()) + " more notes about this record are not listed.");
  return lines;
}

int FirstControlCharacter(std::string_view line) {
  const std::size_t size = line.size();
  std::size_t i = 0;
#ifdef __SSE2__
  // Sixteen characters at a time while none of them is one.
  if (size >= 16) {
    for (; i + 16 <= size; i += 16)
      if (const unsigned found = ControlCharactersOf16(line.data() + i); found != 0)
        return static_cast<int>(i) + __builtin_ctz(found);
    if (i == size) return -1;
    // The last sixteen characters, of which those before I are known to be none.
    const unsigned found = ControlCharactersOf16(line.data() + size - 16);
    // With 20 characters the loop stops at 16 and this block starts at 4; columns 4 to 15 are
    // clean, so the lowest bit set still marks the first one.
    return found != 0 ? static_cast<int>(size - 16) + __builtin_ctz(found) : -1;
  }
#endif
  // Eight characters at a time while none of them is one; the loop after it finds which.
  for (; i + 8 <= size; i += 8)
    if (AnyControlCharacterOf8(line.data() + i)) break;
  // Starts at the group that broke the loop above, or at the fewer than eight characters left.
  for (; i < size; ++i)
    if (IsControl(static_cast<unsigned char>(line[i]))) return static_cast<int>(i);
  return -1;
}

void NoteFirstControlCharacter(TReaderNotes* notes, std::int32_t lineNumber, std::string_view line) {
  if (notes == nullptr) return;
  const int at = FirstControlCharacter(line);
  if (at < 0) return;
  notes->Add(lineNumber, "the line holds the control character " +
                             ControlText(static_cast<unsigned char>(line[static_cast<std::size_t>(at)])) +
                             " in column " + std::to_string(at + 1) +
                             "; its columns are read as they stand, a tab counting as one character");
}

}  // namespace kelsor
