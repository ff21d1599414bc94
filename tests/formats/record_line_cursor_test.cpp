// The Molfile reader over a record's lines in memory (TRecordLineCursor) against the same reader over
// a line source of those lines: the same structure, flags, identifier, notes and errors, line for
// line, for records that end early, late or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "chem/kelsor_exception.h"
#include "formats/molfile_reader.h"
#include "formats/sd_records.h"

namespace kelsor {
namespace {

/// Everything one reading gives, as text, so that two readings compare in one assertion.
std::string ReadingText(TStructure& structure, std::int32_t code, std::int32_t ident, const TMolfileRecordHeader& header,
                        const TReaderNotes& notes, std::int32_t lineNumber) {
  std::string text = "code " + std::to_string(code) + " ident " + std::to_string(ident) + " name " + header.Name +
                     " atoms " + std::to_string(header.AtomCount) + " line " + std::to_string(lineNumber) + "\n";
  if (code != ResultRefused) {
    text += "table " + std::to_string(structure.AtomCount) + ":";
    for (int i = 0; i < structure.AtomCount; ++i) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(&structure.Atoms[i]);
      for (std::size_t b = 0; b < sizeof(TAtom); ++b) text += " " + std::to_string(bytes[b]);
      text += ";";
    }
    text += "\n";
  }
  for (const TReaderNote& note : notes.Notes()) text += std::to_string(note.Line) + ": " + note.Text + "\n";
  return text;
}

template <class TSource>
std::string Read(TSource& source) {
  TStructure structure{};
  std::int32_t ident = 0;
  TMolfileRecordHeader header;
  TReaderNotes notes;
  try {
    const std::int32_t code = ReadMolfileRecord(structure, source, ident, &header, &notes);
    return ReadingText(structure, code, ident, header, notes, source.LineNumber());
  } catch (const EStructureImportError& error) {
    return std::string("error ") + error.what() + " in " + error.FileName + " line " +
           std::to_string(error.LineNumber) + "\n" + ReadingText(structure, 0, ident, header, notes, 0);
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(RecordLineCursor, ReadsEveryRecordAsALineSourceOfItsLines) {
  const std::string head = "name\n  prog\n\n";
  const std::string atom = "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0\n";
  const std::string records[] = {
      // A whole SD record with a charge and data items.
      head + "  2  1  0  0  0  0  0  0  0  0999 V2000\n" + atom + atom + "  1  2  2  0\nM  CHG  1   2  -1\nM  END\n"
          "> <ID>\n7\n\n$$$$",
      // Counts one too high: the blocks end at "M  END"; blank lines in between and at the end.
      head + "  3  2  0\n" + atom + "\n" + atom + "  1  2  1\nM  END\n\n\n",
      // Cut short inside the atom block, and inside the bond block.
      head + "  3  1  0\n" + atom + atom,
      head + "  2  2  0\n" + atom + atom + "  1  2  1\n",
      // No "M  END": a "$$$$" ends the record, data items before it are passed over.
      head + "  1  0  0\n" + atom + "M  ISO  1   1  13\n> <X>\nv\n$$$$",
      // Lines passed over after the bond block, a control character, a bond to a missing atom.
      head + "  2  1  0\n" + atom + "    1.0\t0.0 O\n  1  5  1\n  1  2  1\nM  END",
      // Counts lines the reader refuses, and a header cut short.
      head + "  0  0  0  0  0  0            999 V3000\nM  END",
      head + " 11  0\n",
      "name\n  prog",
      // Blank lines only.
      "\n  \n\t\n",
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    const std::vector<std::string> lines = Lines(record);
    const std::string fileName = "t.sdf";
    TLineSource source(lines, fileName);
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    TRecordLineCursor cursor(views.data(), views.size(), fileName);
    EXPECT_EQ(Read(cursor), Read(source));
  }
}

TEST(RecordLineCursor, PeeksPastBlankLinesAndEndsAtTheLastLineThatIsNot) {
  const std::vector<std::string_view> lines = {"a", "", " \t", "b", "  ", ""};
  const std::string fileName = "t.sdf";
  TRecordLineCursor cursor(lines.data(), lines.size(), fileName);
  ASSERT_NE(cursor.PeekNonBlank(), nullptr);
  EXPECT_EQ(*cursor.PeekNonBlank(), "a");
  EXPECT_EQ(cursor.ReadLine(), "a");
  EXPECT_EQ(*cursor.PeekNonBlank(), "b");
  EXPECT_EQ(cursor.LineNumber(), 1);
  cursor.ReadLine();
  cursor.ReadLine();
  EXPECT_EQ(cursor.ReadLine(), "b");
  EXPECT_TRUE(cursor.AtEnd());
  // The blank lines at the end are still there to read, then empty lines without a number.
  EXPECT_EQ(cursor.ReadLine(), "  ");
  EXPECT_EQ(cursor.ReadLine(), "");
  EXPECT_EQ(cursor.ReadLine(), "");
  EXPECT_EQ(cursor.LineNumber(), 6);
}

TEST(RecordLineCursor, RecordsWithCarriageReturnsReadAsWithout) {
  // Lines collected from a file may keep a CR of a CR CR LF line end; the reader never sees it.
  const std::string body[] = {"name", "  prog", "", "  1  0  0", "    0.0000    0.0000    0.0000 N   0  0",
                              "M  END", "$$$$"};
  auto parse = [&](const char* end) {
    TMolfileRecordText record;
    for (const std::string& line : body) record.Lines.push_back(line + (line == "name" ? "" : end));
    record.RecordNumber = 1;
    record.FirstLine = 1;
    TStructureSet entry;
    const TMolfileRecordOutcome outcome = ParseMolfileRecord(record, "t.sdf", "", entry);
    EXPECT_EQ(outcome.Status, TRecordStatus::Read);
    EXPECT_TRUE(outcome.Notes.empty());
    return std::string(reinterpret_cast<const char*>(entry.Structure.Atoms), sizeof(TAtom));
  };
  EXPECT_EQ(parse("\r"), parse(""));
}

}  // namespace
}  // namespace kelsor
