// Text files that are not plain lines: CR line ends, UTF-16, an endless line, a file that cannot be
// read. Each is read as lines or ends in an error naming the file and line, never in a silent end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "chem/line_source.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

std::vector<std::string> ReadAll(TLineSource& source) {
  std::vector<std::string> lines;
  while (!source.AtEnd()) lines.push_back(source.ReadLine());
  return lines;
}

TEST(LineSourceLineEnds, ReadsCrOnlyFilesAsLines) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
  };
  const std::string longLine(100000, 'x');
  const Case cases[] = {
      {"cr only", "a\r\rb  \rc\r", {"a", "", "b  ", "c"}},
      {"cr only without a last line end", "a\rb", {"a", "b"}},
      {"cr only, a line across the read buffer", "a\r" + longLine + "\rz\r", {"a", longLine, "z"}},
      {"lf with a cr inside a line", "a\rb\nc\n", {"a\rb", "c"}},
      {"cr lf", "a\r\nb\r\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::istringstream in(c.Text);
    TLineSource source(in, "x.mol");
    EXPECT_EQ(ReadAll(source), c.Lines);
    EXPECT_FALSE(source.Failed());
  }
}

/// The error a source raises on Text, or none.
struct TRaised {
  bool Raised = false;
  std::string Message;
  std::string FileName;
  int LineNumber = 0;
};

TRaised ReadUntilError(TLineSource& source) {
  TRaised raised;
  try {
    while (!source.AtEnd()) source.ReadLine();
  } catch (const EStructureImportError& error) {
    raised = {true, error.what(), error.FileName, error.LineNumber};
  }
  return raised;
}

TEST(LineSourceRefusals, RefuseUtf16AndOverlongLinesNamingFileAndLine) {
  struct Case {
    const char* Name;
    std::string Text;
    const char* Message;
    int Line;
  };
  const auto utf16le = [](const std::string& ascii) {
    std::string text;
    for (char c : ascii) text += std::string{c, '\0'};
    return text;
  };
  const auto utf16be = [](const std::string& ascii) {
    std::string text;
    for (char c : ascii) text += std::string{'\0', c};
    return text;
  };
  const Case cases[] = {
      {"utf-16 le with its mark", "\xFF\xFE" + utf16le("C-A\r\n  demo\r\n"), "UTF-16", 1},
      {"utf-16 be with its mark", "\xFE\xFF" + utf16be("C-A\r\n"), "UTF-16", 1},
      {"utf-16 le without a mark", utf16le("ethanol\n"), "UTF-16", 1},
      {"utf-16 be without a mark", utf16be("ethanol\n"), "UTF-16", 1},
      {"a line over the cap", "a\nb\n" + std::string(MaxLineLength + 1, 'x') + "\nc\n", "longer than", 3},
      {"NUL bytes without end", std::string(3 * MaxLineLength, '\0'), "longer than", 1},
      {"CR lines over the cap", "a\r" + std::string(MaxLineLength + 1, 'y') + "\r", "longer than", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::istringstream in(c.Text);
    TLineSource source(in, "input.sdf");
    const TRaised raised = ReadUntilError(source);
    ASSERT_TRUE(raised.Raised);
    EXPECT_NE(raised.Message.find(c.Message), std::string::npos) << raised.Message;
    EXPECT_EQ(raised.FileName, "input.sdf");
    EXPECT_EQ(raised.LineNumber, c.Line);
    EXPECT_TRUE(source.Failed());
    EXPECT_TRUE(source.AtEnd());  // once failed, the source is at its end
  }
  // A line of exactly the cap, with a CR LF end, is still a line.
  std::istringstream in(std::string(MaxLineLength, 'z') + "\r\nend\n");
  TLineSource source(in, "input.sdf");
  EXPECT_EQ(ReadAll(source).size(), 2u);
}

/// A stream buffer that gives some bytes and then fails as a disk does.
class TFailingBuffer : public std::streambuf {
 public:
  explicit TFailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("input error"); }

 private:
  std::string text_;
};

TEST(LineSourceRefusals, ReadFailureIsAnErrorNotTheEndOfTheFile) {
  TFailingBuffer buffer("line 1\nline 2\n");
  std::istream in(&buffer);
  TLineSource source(in, "broken.sdf");
  const TRaised raised = ReadUntilError(source);
  ASSERT_TRUE(raised.Raised);
  EXPECT_NE(raised.Message.find("cannot be read"), std::string::npos) << raised.Message;
  EXPECT_EQ(raised.FileName, "broken.sdf");
  EXPECT_TRUE(source.Failed());

  // A folder opens on this system but gives no line.
  testing::TTempFolder folder;
  TLineSource folderSource(folder.Path().string());
  if (folderSource.IsOpen()) {
    const TRaised fromFolder = ReadUntilError(folderSource);
    EXPECT_TRUE(fromFolder.Raised);
    EXPECT_TRUE(folderSource.Failed());
  }
}

}  // namespace
}  // namespace kelsor
