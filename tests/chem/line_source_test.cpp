/*
 * Checks a line reader that hands out text one line at a time, from a stream, a file path or a
 * ready list of lines, and stops before trailing blank lines. Reading advances the line number,
 * while peeking at the next non-blank line leaves both number and position alone. Errors raised
 * through the source pick up its file name and current line. The last test drives a streamed and a
 * list-fed source in step, so that both ways in keep the same answers.
 */
#include "chem/line_source.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kelsor {
namespace {

// The loop trusts AtEnd alone, so the result also shows where the source takes the text to end.
std::vector<std::string> ReadAll(TLineSource& source) {
  std::vector<std::string> lines;
  while (!source.AtEnd()) lines.push_back(source.ReadLine());
  return lines;
}

TEST(LineSource, AcceptsLfAndCrLfAndEndsBeforeTrailingBlankLines) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"lf", "a\n\nb  \nc", {"a", "", "b  ", "c"}},
      {"crlf", "a\r\n\r\nb  \r\nc\r\n", {"a", "", "b  ", "c"}},
      {"trailing blanks", "a\n b\n\n  \n\t\r\n\n", {"a", " b"}},
      {"only blanks", "\n\n   \r\n", {}},
      {"empty", "", {}},
      {"cr inside a line stays", "a\rb\n", {"a\rb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::istringstream in(c.Text);
    TLineSource source(in, "x.mol");
    EXPECT_EQ(ReadAll(source), c.Lines);
    // The number counts lines handed out, not lines in the text: "trailing blanks" ends at 2
    // although more line ends follow.
    EXPECT_EQ(source.LineNumber(), static_cast<int>(c.Lines.size()));
    EXPECT_EQ(source.ReadLine(), "");  // reading past the end gives empty lines
  }
}

TEST(LineSource, PeekingKeepsLinesAndNumbers) {
  std::istringstream in("one\n\n\n\nfive\n");
  TLineSource source(in, "x.sdf");
  EXPECT_EQ(source.ReadLine(), "one");
  ASSERT_NE(source.PeekNonBlank(), nullptr);
  EXPECT_EQ(*source.PeekNonBlank(), "five");
  EXPECT_EQ(source.LineNumber(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(source.ReadLine(), "");
  EXPECT_EQ(source.ReadLine(), "five");
  EXPECT_EQ(source.LineNumber(), 5);
  EXPECT_TRUE(source.AtEnd());
  EXPECT_EQ(source.PeekNonBlank(), nullptr);
}

TEST(LineSource, ErrorCarriesFileAndLineBesideTheMessage) {
  std::istringstream in("a\nb\n");
  TLineSource source(in, "data.sdf");
  source.ReadLine();
  source.ReadLine();
  const EStructureImportError error = source.Error("Illegal number of atoms (allowed 1 - %d).", 10);
  EXPECT_STREQ(error.what(), "Illegal number of atoms (allowed 1 - 10).");
  EXPECT_EQ(error.FileName, "data.sdf");
  EXPECT_EQ(error.LineNumber, 2);
}

TEST(LineSource, MissingFileIsNotOpenAndAtEnd) {
  TLineSource source(std::string(KELSOR_TEST_DATA_DIR) + "/no such file.sdf");
  EXPECT_FALSE(source.IsOpen());
  EXPECT_TRUE(source.AtEnd());
  EXPECT_EQ(source.ReadLine(), "");
}

TEST(LineSource, ManyBlankLinesBeforeTextAreKeptInOrder) {
  // The 200000 blank lines precede text, so AtEnd has to look past all of them before it can
  // answer false.
  std::string text(200000, '\n');
  text += "end\n";
  std::istringstream in(text);
  TLineSource source(in, "big");
  EXPECT_FALSE(source.AtEnd());
  int blanks = 0;
  while (source.ReadLine().empty()) ++blanks;
  EXPECT_EQ(blanks, 200000);
  EXPECT_EQ(source.LineNumber(), 200001);
}

TEST(LineSource, GivenLinesReadAsTheStreamOfThemWithLineEnds) {
  // Blank runs, a CR left at a line end, trailing blank lines: the same calls give the same
  // answers, line numbers included.
  const std::vector<std::vector<std::string>> cases = {
      {"head", "", "  ", "\t", "body\r", "", "M  END", "   ", ""},
      {"", "", "x"},
      {"only"},
      {},
  };
  for (const auto& lines : cases) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    SCOPED_TRACE(text);
    std::istringstream in(text);
    TLineSource streamed(in, "f.sdf");
    TLineSource given(lines, "f.sdf");
    EXPECT_TRUE(given.IsOpen());
    // Twelve steps outlast the longest case, which has nine lines, so reads past the end are
    // compared as well.
    for (int step = 0; step < 12; ++step) {
      const std::string* a = streamed.PeekNonBlank();
      const std::string* b = given.PeekNonBlank();
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (a != nullptr) {
        EXPECT_EQ(*a, *b);
      }
      ASSERT_EQ(streamed.AtEnd(), given.AtEnd());
      EXPECT_EQ(streamed.ReadLine(), given.ReadLine());
      EXPECT_EQ(streamed.LineNumber(), given.LineNumber());
    }
  }
}

}  // namespace
}  // namespace kelsor
