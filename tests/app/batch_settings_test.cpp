/*
 * Checks how the text of a command file becomes a TBatchSettings. Most tests write job.cmd into a
 * temporary folder, hand its path to ParseCommandFile and compare the fields that come back. Two
 * more tests call CommandValue and FileNameValue directly on strings. These differ on trailing
 * blanks: CommandValue keeps them, FileNameValue drops them. No state passes between tests, since
 * each that needs a folder makes its own.
 */
#include "app/batch_settings.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::TTempFolder;

// Only the first equals sign splits the line, so a file name may hold another. A line without one
// gives the same empty value as a line with nothing but spaces after it, so the value alone does
// not tell the two apart.
TEST(CommandValue, IsTheTextAfterTheFirstEqualsWithoutLeadingBlanks) {
  EXPECT_EQ(CommandValue("Result File=out.txt"), "out.txt");
  EXPECT_EQ(CommandValue("Result File =   out.txt  "), "out.txt  ");
  EXPECT_EQ(CommandValue("Result File=a=b"), "a=b");
  EXPECT_EQ(CommandValue("Result File=   "), "");
  EXPECT_EQ(CommandValue("Result File"), "");
  EXPECT_EQ(CommandValue("X=\tname"), "\tname");  // only spaces count as blanks
}

TEST(ParseCommandFile, ReadsEveryKeyWhateverItsCaseAndKeepsTheValuesAsWritten) {
  TTempFolder folder;
  const std::string file = folder.Write("job.cmd",
                                        "substr file=frag.sdf\r\n"
                                        "STRUCTURE FILE = Mol.SDF\r\n"
                                        "Result File=out/Result.txt\r\n"
                                        "s-matrix param = 23\r\n"
                                        "Progress File=progress.txt\r\n"
                                        "Stop File=STOP.TXT\r\n"
                                        "Sem End File=ready.txt\r\n"
                                        "ElementTable=elements.txt\r\n");
  const TBatchSettings settings = ParseCommandFile(file);
  EXPECT_EQ(settings.SubstrFileName, "frag.sdf");
  EXPECT_EQ(settings.StructureFileName, "Mol.SDF");
  EXPECT_EQ(settings.ResultFileName, "out/Result.txt");
  EXPECT_EQ(settings.SMatrixParam, 23);
  EXPECT_EQ(settings.ProgressFileName, "progress.txt");
  EXPECT_EQ(settings.StopFileName, "STOP.TXT");
  EXPECT_EQ(settings.SemEndFileName, "ready.txt");
  EXPECT_EQ(settings.ElementFileName, "elements.txt");
}

// A key is matched as the start of the line: "SUBSTR FILE NAME = X" still sets the Substr File, as
// the text between key and equals sign is passed over, while one leading space is enough to hide
// the Result File.
TEST(ParseCommandFile, KeysMustStartTheLineAndLaterLinesWin) {
  TTempFolder folder;
  const std::string file = folder.Write("job.cmd",
                                        "SUBSTR FILE NAME = X\n"
                                        " Result File=ignored.txt\n"
                                        "Stop File=first\n"
                                        "Stop File=second\n"
                                        "# a comment line\n"
                                        "Sem End File");  // no "=", no line end
  const TBatchSettings settings = ParseCommandFile(file);
  EXPECT_EQ(settings.SubstrFileName, "X");
  EXPECT_EQ(settings.ResultFileName, "");
  EXPECT_EQ(settings.StopFileName, "second");
  EXPECT_EQ(settings.SemEndFileName, "");
}

// The number and the flag have to be read together. An empty value and an absent key both give 0,
// but only the empty value is flagged; 32767 is a plain value when written so, yet it is also
// where 40000 ends up, flagged. Flagged text still yields a number: "x71" skips the letter and
// gives 71, "0x17" stops at the x and gives 0, and "23.0" gives 32767, not 23.
TEST(ParseCommandFile, ReadsTheOptionWordWithTheIntegerScanner) {
  struct TCase {
    const char* Line;
    TResultOptions Expected;
    bool Unreadable;
  };
  const TCase cases[] = {
      {"S-Matrix Param=23", 23, false},       {"S-Matrix Param=", 0, true},
      {"S-Matrix Param=23.0", 32767, true},   {"S-Matrix Param=x71", 71, true},
      {"S-Matrix Param=40000", 32767, true},  {"S-Matrix Param=32767", 32767, false},
      {"S-Matrix Param=-5", -5, true},        {"Result File=a.txt", 0, false},
      {"S-Matrix Param=0x17", 0, true},       {"S-Matrix Param=abc", 0, true},
      {"S-Matrix Param=23  ", 23, false},     {"S-Matrix Param=00023", 23, false},
      {"S-Matrix Param=032768", 32767, true}, {"S-Matrix Param=99999999999", 32767, true},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const TBatchSettings settings = ParseCommandFile(folder.Write("job.cmd", std::string(c.Line) + "\r\n"));
    EXPECT_EQ(settings.SMatrixParam, c.Expected);
    EXPECT_EQ(settings.SMatrixParamUnreadable, c.Unreadable);
  }
}

// The three bytes in front of the first key are the UTF-8 byte order mark; left in place, they
// would keep the line from starting with its key.
TEST(ParseCommandFile, ReadsFilesWrittenOnOtherSystemsAndListsTheLinesItPassesOver) {
  TTempFolder folder;
  const std::string file = folder.Write("job.cmd",
                                        "\xEF\xBB\xBFSubstr File=\"frag ments.sdf\"\r\n"
                                        "Structure Fil=mol.sdf\r\n"
                                        "\r\n"
                                        "Result File=out.txt \t\r\n"
                                        "Stop File=\"\"\r\n"
                                        "Structure File=\r\n"
                                        "# done\r\n");
  const TBatchSettings settings = ParseCommandFile(file);
  EXPECT_EQ(settings.SubstrFileName, "frag ments.sdf");
  EXPECT_EQ(settings.ResultFileName, "out.txt");
  EXPECT_EQ(settings.StopFileName, "");
  EXPECT_EQ(settings.StructureFileName, "");
  // Lines count from 1 and the blank third line counts too. The number is kept even though the
  // value on that line is empty.
  EXPECT_EQ(settings.StructureFileLine, 6);
  // The blank line is not listed, but "# done" is: a comment line is just a line without a known
  // key.
  ASSERT_EQ(settings.UnknownLines.size(), 2u);
  EXPECT_EQ(settings.UnknownLines[0].Number, 2);
  EXPECT_EQ(settings.UnknownLines[0].Text, "Structure Fil=mol.sdf");
  EXPECT_EQ(settings.UnknownLines[1].Number, 7);
  EXPECT_EQ(settings.UnknownLines[1].Text, "# done");
}

// The blanks go before the quotes: in "a b.sdf" followed by a space, the closing quote is last
// only once the space is gone. A single quote character cannot be both ends of a pair, so it
// stays.
TEST(FileNameValue, DropsBlanksAfterTheNameAndOnePairOfQuotes) {
  EXPECT_EQ(FileNameValue("a.sdf"), "a.sdf");
  EXPECT_EQ(FileNameValue("a.sdf \t "), "a.sdf");
  EXPECT_EQ(FileNameValue("\"a b.sdf\" "), "a b.sdf");
  EXPECT_EQ(FileNameValue("\"a.sdf"), "\"a.sdf");  // a quote that is not closed stays
  EXPECT_EQ(FileNameValue("\""), "\"");
  EXPECT_EQ(FileNameValue("   "), "");
}

// A reader that cut long lines into pieces could lose part of the name or take a tail for a new
// line. The Stop File after the long unknown line shows that reading is still in step.
TEST(ParseCommandFile, KeepsLongValuesWholeAndPassesOverLongUnknownLines) {
  TTempFolder folder;
  const std::string name(5000, 'n');
  const std::string file = folder.Write("job.cmd", std::string(5000, 'x') + "\r\nResult File=" + name + "\r\n# " +
                                                       std::string(5000, '=') + "\r\nStop File=stop.txt\r\n");
  const TBatchSettings settings = ParseCommandFile(file);
  EXPECT_EQ(settings.ResultFileName, name);
  EXPECT_EQ(settings.StopFileName, "stop.txt");
  EXPECT_EQ(settings.SubstrFileName, "");
}

// A missing file raises no exception here; these fields look just as they would for an empty file.
TEST(ParseCommandFile, LeavesEverythingEmptyForAFileThatCannotBeOpened) {
  TTempFolder folder;
  const TBatchSettings settings = ParseCommandFile(folder / "missing.cmd");
  EXPECT_EQ(settings.SubstrFileName, "");
  EXPECT_EQ(settings.ResultFileName, "");
  EXPECT_EQ(settings.SMatrixParam, 0);
}

}  // namespace
}  // namespace kelsor
