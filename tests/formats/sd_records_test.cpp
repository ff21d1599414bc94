// The SD record collector (where a record ends, which lines are the file's) and the search for a
// control character that the Molfile reader notes for every line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/reader_notes.h"
#include "formats/sd_records.h"

namespace kelsor {
namespace {

/// The records Text splits into: each as its lines joined by "|", with its first line number.
std::vector<std::string> Records(const std::string& text) {
  std::istringstream stream(text);
  TLineSource source(stream, "t.sdf");
  TLineSourceInput input(source);
  TSdRecordCollector collector(input);
  TMolfileRecordText record;
  std::vector<std::string> records;
  while (collector.Collect(record)) {
    std::string joined = std::to_string(record.FirstLine) + ":";
    for (std::size_t i = 0; i < record.Lines.size(); ++i) joined += (i ? "|" : "") + std::string(record.Lines[i]);
    records.push_back(joined);
  }
  return records;
}

TEST(SdRecordCollector, EndsRecordsAsBothReadersDid) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Records;
  };
  const TCase cases[] = {
      // An SD record: data items and "$$$$" after "M  END" belong to it.
      {"a\nb\nc\nM  END\n> <ID>\n7\n\n$$$$\nd\n", {"1:a|b|c|M  END|> <ID>|7||$$$$", "9:d"}},
      // Molfiles one after another: the next header follows "M  END".
      {"a\nb\nM  END\nc\nM  END\n", {"1:a|b|M  END", "4:c|M  END"}},
      // Blank lines before "$$$$" are looked through; blank lines before a record belong to it.
      {"a\nM  END\n\n\n$$$$\n\n\nb\n$$$$\n", {"1:a|M  END|||$$$$", "6:||b|$$$$"}},
      // A record without "M  END" ends with its "$$$$"; blank lines at the end are no record.
      {"a\nb\n$$$$\n  \n\n", {"1:a|b|$$$$"}},
      // CR LF line ends.
      {"a\r\nM  END\r\n$$$$\r\nb\r\n", {"1:a|M  END|$$$$", "4:b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Records(c.Text), c.Records);
  }
}

TEST(BlankLines, OnlyBlanksAndTabsAtEveryLengthAndPosition) {
  // Lengths around the eight and sixteen characters looked at at once, and an atom line's; a
  // character that is no blank at every position, also where the looks overlap.
  for (std::size_t length = 0; length <= 70; length += length < 40 ? 1 : 29) {
    std::string blank(length, ' ');
    for (std::size_t i = 0; i < length; i += 3) blank[i] = '\t';
    EXPECT_TRUE(IsBlankText(blank)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char c : {'x', '\n', '\r', '\0', '\x89', '\xA0'}) {
        std::string line = blank;
        line[at] = c;
        EXPECT_FALSE(IsBlankText(line)) << length << " " << at << " " << int{c};
      }
    }
  }
}

TEST(ControlCharacters, FoundAtEveryPositionAndOnlyThere) {
  // Every position of a line of 24 characters, for characters on both sides of the limits.
  const unsigned char characters[] = {0x00, 0x09, 0x1F, 0x7F, 0x20, 0x21, 0x7E, 0x80, 0xFF};
  for (unsigned char c : characters) {
    const bool control = c < 0x20 || c == 0x7F;
    for (std::size_t at = 0; at < 24; ++at) {
      std::string line(24, 'x');
      line[at] = static_cast<char>(c);
      SCOPED_TRACE(std::to_string(c) + " at " + std::to_string(at));
      EXPECT_EQ(FirstControlCharacter(line), control ? static_cast<int>(at) : -1);
      EXPECT_EQ(HoldsControlCharacter(line), control);
      EXPECT_EQ(HoldsControlCharacter(std::string_view(line).substr(at < 12 ? 0 : 12, 12)), control);
      EXPECT_EQ(HoldsControlCharacter(std::string_view(line).substr(at < 12 ? 0 : 12, 5)), control && at % 12 < 5);
      // The first of two.
      line[23] = '\x01';
      EXPECT_EQ(FirstControlCharacter(line), control ? static_cast<int>(at) : 23);
    }
  }
  EXPECT_EQ(FirstControlCharacter(""), -1);
  // Lines of every length around the sixteen characters looked at at once, and an atom line's.
  for (std::size_t length = 1; length <= 70; length += length < 40 ? 1 : 29) {
    const std::string clean(length, '~');
    EXPECT_EQ(FirstControlCharacter(clean), -1) << length;
    EXPECT_FALSE(HoldsControlCharacter(clean)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string line = clean;
      line[at] = '\x7F';
      EXPECT_EQ(FirstControlCharacter(line), static_cast<int>(at)) << length << " " << at;
      EXPECT_TRUE(HoldsControlCharacter(line)) << length << " " << at;
      line[length - 1] = '\r';
      EXPECT_EQ(FirstControlCharacter(line), static_cast<int>(at)) << length << " " << at;
    }
  }
  EXPECT_EQ(FirstControlCharacter("\x80\x9F\xA0\xC3\xA9 plain 8-bit text"), -1);
  // Bytes above 0x7F are no control characters, however many of them a line holds.
  for (const char* text : {"\x80\x9F\xA0\xC3\xA9 plain 8-bit text", "\x80\x9F\xA0\xFF\xC3\xA9 8-b", "\xA0\xFF\x80\x9F\xA0"})
    EXPECT_FALSE(HoldsControlCharacter(text)) << text;
}

}  // namespace
}  // namespace kelsor
