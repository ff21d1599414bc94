/*
 * Writes small element files into the temporary folder, reads them with ReadElementFile and checks
 * both the returned value and the global table it fills. Zero means the file was taken, a positive
 * value is the number of the refused block, and two named results stand for a file that could not
 * be opened or read. ElementTable and ElementCount are shared by the whole process, so the fixture
 * loads the built-in table around each test. A refused file must change nothing, even when good
 * blocks come before the bad one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "chem/line_source.h"

namespace kelsor {
namespace {

namespace fs = std::filesystem;

// A block of a one-isotope element whose mean mass agrees with its abundance,
// so that only the abundance sum decides.
std::string FluorineBlock(const std::string& abundance) {
  const double a = std::stod(abundance);  // test-side only, the text is written with "."
  // The mean mass is worked out from the abundance, so "100.1" gives 19 * 100.1 / 100 = 19.019 and
  // the mass check has nothing to object to.
  return "F\n\n\n9 1 " + std::to_string(19 * a / 100) + "\n19 " + abundance + " 0\n";
}

// A block is a symbol line, two further lines, a line with atomic number, isotope count and mean
// mass, then one line per isotope starting with mass number and abundance. Here the abundances
// give 98.93 + 1.07 = 100.
const char* const kCarbon = "C  Carbon\n\n\n  6  2  12.011\n 12  98.93  0\n 13   1.07  3355\n";
const char* const kHydrogen = "H\n\n\n1 2 1.00794\n1 99.985 7825\n2 0.015 14102\n";

class ElementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }
  void TearDown() override {
    LoadElementTable();
    fs::remove(path_);
  }

  std::string Write(const std::string& content) {
    // Binary mode keeps CR, LF and NUL bytes as given, and trunc drops the content of the case
    // before. The stream closes when Write returns, so the content is in the file before Read
    // hands the path on.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << content;
    return path_.string();
  }
  int Read(const std::string& content) { return ReadElementFile(Write(content)); }

  static bool KeepsBuiltIn(int k) {
    return std::memcmp(&ElementTable[k - 1], &ElementTableResource[k - 1], sizeof(TElementRecord)) == 0;
  }

  // The process id keeps test processes running at the same time from overwriting each other's
  // file.
  fs::path path_ = fs::path(::testing::TempDir()) /
                   ("element_file_test_" + std::to_string(::getpid()) + ".elm");
};

TEST_F(ElementFileTest, ReadsTheFixtureFile) {
  EXPECT_EQ(ReadElementFile(KELSOR_TEST_DATA_DIR "/element/five.elm"), ElementFileRead);
  ASSERT_EQ(ElementCount, 5);
  EXPECT_EQ(ElementTable[4].Symbol.ToString(), "Cl");
  EXPECT_EQ(ElementTable[4].MassNumber[1], 37);
  EXPECT_DOUBLE_EQ(ElementTable[4].Abundance[1], 24.23);
  EXPECT_EQ(ElementTable[4].MassNumber[2], 0);
  EXPECT_EQ(SymbolToElement("O"), 8);
  EXPECT_EQ(SymbolToElement("S"), 0);  // the built-in elements are gone
  EXPECT_EQ(MainIsotopeMass(8), 16);
}

// The content is a std::string because one case holds NUL bytes. The count is compared only when
// the result is 0; a refused file is held against the built-in table instead.
struct FileCase {
  const char* name;
  std::string content;
  int result;
  int count;
};

// Result and ElementCount for whole files. A refused file leaves the table as it was.
TEST_F(ElementFileTest, AnswersTheBlockThatFailed) {
  const std::string c = kCarbon;
  const std::string h = kHydrogen;
  const FileCase cases[] = {
      {"comments before the only block", "* one\n* two\n*three\n" + c, 0, 1},
      {"two blocks", c + h, 0, 2},
      {"empty and blank lines between blocks", c + "\n  \n\t\n" + h, 0, 2},
      {"comment lines between blocks", c + "* next\n" + h, 0, 2},
      {"CR LF line ends", "* x\r\nC\r\n\r\n\r\n6 2 12.011\r\n12 98.93 0\r\n13 1.07 3355\r\n", 0, 1},
      {"a trailing last line is no header", c + "garbage", 0, 1},
      {"no line end after the last isotope", c + "H\n\n\n1 2 1.00794\n1 99.985 7825\n2 0.015 14102", 0, 2},
      {"abundances add up to 100.1", FluorineBlock("100.1"), 0, 1},
      {"abundances add up to 99.9", FluorineBlock("99.9"), 0, 1},
      {"abundances add up to 100.3", FluorineBlock("100.3"), 1, 1},
      {"abundances add up to 99.7", FluorineBlock("99.7"), 1, 1},
      {"no isotope", "C\n\n\n6 0 12.011\n", 1, 1},
      {"eleven isotopes", "C\n\n\n6 11 12.011\n" + std::string(11, '\n'), 1, 1},
      {"a huge isotope count", "C\n\n\n6 99999 12.011\n12 100 0\n", 1, 1},
      {"a negative isotope count", "C\n\n\n6 -1 12.011\n12 100 0\n", 1, 1},
      {"equal mass numbers", "C\n\n\n6 2 12.011\n12 98.93 0\n12 1.07 3355\n", 1, 1},
      {"a first mass number of 0", "C\n\n\n6 2 12.011\n0 98.93 0\n13 1.07 3355\n", 1, 1},
      {"a mass number above 255", "X\n\n\n6 2 12.011\n12 98.93 0\n256 1.07 0\n", 1, 1},
      {"an atomic number above 255", "X\n\n\n256 1 12\n12 100 0\n", 1, 1},
      {"a negative atomic number", "X\n\n\n-6 1 12\n12 100 0\n", 1, 1},
      {"a mean mass of 0", "C\n\n\n6 1 0\n12 100 0\n", 1, 1},
      {"a negative mean mass", "C\n\n\n6 1 -12\n12 100 0\n", 1, 1},
      {"a mean mass that does not fit", "C\n\n\n6 1 12.1\n12 100 0\n", 1, 1},
      {"a header without a symbol", "  C\n\n\n6 1 12\n12 100 0\n", 1, 1},
      {"ends before line 4", "C\n\n\n", 1, 1},
      {"ends inside the isotopes", "C\n\n\n6 2 12.011\n12 98.93 0\n", 1, 1},
      {"second block refused", c + "H\n\n\n1 2 5\n1 99.985 7825\n2 0.015 14102\n" + c, 2, 2},
      {"empty file", "", 1, 1},
      {"only comments", "* nothing\n* here\n", 1, 1},
      {"binary garbage", std::string("\x00\xff\x7f\n\x01\x80\n\n\x1b[2J\n\xfe\xfe 9 9 9\n", 22), 1, 1},
  };
  for (const FileCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    // Without this reload the elements of an accepted case would still be in the table when the
    // next refused case is compared with the built-in one.
    LoadElementTable();
    EXPECT_EQ(Read(fc.content), fc.result);
    if (fc.result == 0) {
      EXPECT_EQ(ElementCount, fc.count);
    } else {
      EXPECT_EQ(ElementCount, BuiltInElementCount);
      // Compares the whole array, unused records included, so a block written past the count would
      // show up too.
      EXPECT_EQ(std::memcmp(ElementTable, ElementTableResource, sizeof ElementTable), 0);
    }
  }
}

TEST_F(ElementFileTest, AFailedReadLeavesTheTableAsItWas) {
  // A table read from a file before stays in place when the next file fails, whatever the failure.
  ASSERT_EQ(Read(std::string(kHydrogen) + kCarbon + "N\n\n\n7 1 14.0067\n14 100 3074\n"), 0);
  ASSERT_EQ(ElementCount, 3);
  const std::vector<std::string> failures = {
      std::string("* two good, one bad\n") + kHydrogen + kCarbon + "O\n\n\n8 1 16\n16 90 0\n",
      std::string(kCarbon) + "C\n\n\n6 2 12.011\n12 98.93 0\n",   // ends inside a block
      std::string("\xFF\xFE", 2) + "H\0\n\0",                      // UTF-16
      std::string(kCarbon) + std::string(MaxLineLength + 10, 'x') + "\n",  // an endless line
  };
  for (const std::string& content : failures) {
    SCOPED_TRACE(content.substr(0, 40));
    EXPECT_NE(Read(content), 0);
    ASSERT_EQ(ElementCount, 3);
    EXPECT_EQ(SymbolToElement("H"), 1);
    EXPECT_EQ(SymbolToElement("C"), 6);
    EXPECT_EQ(SymbolToElement("N"), 7);
    EXPECT_EQ(SymbolToElement("O"), 0);
    EXPECT_DOUBLE_EQ(ElementTable[1].Abundance[0], 98.93);  // the file's, not the built-in 98.893
  }
  EXPECT_EQ(ReadElementFile(::testing::TempDir()), ElementFileReadError);
  EXPECT_EQ(ElementCount, 3);
  EXPECT_EQ(SymbolToElement("N"), 7);
  // And the built-in table stays after a failure too: the chemistry of later imports is intact.
  LoadElementTable();
  EXPECT_GT(Read("* only a bad block\nC\n\n\n6 1 99\n12 100 0\n"), 0);
  EXPECT_EQ(ElementCount, BuiltInElementCount);
  EXPECT_EQ(SymbolToElement("N"), 7);
  EXPECT_EQ(SymbolToElement("Cl"), 17);
}

// SymbolToElement turns its text into upper case then lower case, so "Cl" does not match the
// stored "cl" and gives 0. The way back starts from the atomic number, compares no spelling and
// returns "cl" as stored.
TEST_F(ElementFileTest, StoresTheSymbolAsWritten) {
  EXPECT_EQ(Read("cl\n\n\n17 2 35.453\n35 75.77 -31147\n37 24.23 -34097\n"), 0);
  EXPECT_EQ(ElementTable[0].Symbol.ToString(), "cl");
  EXPECT_EQ(SymbolToElement("Cl"), 0);
  EXPECT_EQ(ElementToSymbol(17), "cl");
}

// Masses 200 and 202 both have 40 percent, so a search that replaced its best on equality would
// answer 202. The mean mass 201 is 0.4 * 200 + 0.2 * 201 + 0.4 * 202, which lets the file pass.
TEST_F(ElementFileTest, MainIsotopeMassTakesTheFirstOfEqualMaxima) {
  EXPECT_EQ(Read("Ab\n\n\n100 3 201\n200 40 0\n201 20 0\n202 40 0\n"), 0);
  EXPECT_EQ(MainIsotopeMass(100), 200);
}

// Blocks 1 to 90 fill MaxElements records, so block 91 is the one refused and the 109 after it do
// not matter. Repeating carbon is no error in itself, as the test with ninety blocks shows.
TEST_F(ElementFileTest, RefusesTheNinetyFirstBlockWithoutWritingPastTheTable) {
  std::string content;
  for (int i = 0; i < 200; ++i) content += kCarbon;
  EXPECT_EQ(Read(content), 91);
  EXPECT_EQ(ElementCount, BuiltInElementCount);
  EXPECT_EQ(std::memcmp(ElementTable, ElementTableResource, sizeof ElementTable), 0);
}

TEST_F(ElementFileTest, AcceptsExactlyNinetyBlocks) {
  std::string content;
  for (int i = 0; i < 90; ++i) content += kCarbon;
  EXPECT_EQ(Read(content), 0);
  EXPECT_EQ(ElementCount, MaxElements);
}

TEST_F(ElementFileTest, LeavesTheTableAloneWhenTheFileCannotBeOpened) {
  EXPECT_EQ(ReadElementFile((fs::path(::testing::TempDir()) / "no such folder" / "x.elm").string()),
            ElementFileNotOpened);
  EXPECT_EQ(ElementCount, BuiltInElementCount);
  EXPECT_EQ(std::memcmp(ElementTable, ElementTableResource, sizeof ElementTable), 0);
}

// A folder can be opened here but not read, which gives a different result from a path that cannot
// be opened.
TEST_F(ElementFileTest, AnswersAReadErrorForAFolder) {
  EXPECT_EQ(ReadElementFile(::testing::TempDir()), ElementFileReadError);
  EXPECT_EQ(ElementCount, BuiltInElementCount);
}

TEST_F(ElementFileTest, LoadElementTableRestoresTheBuiltInTable) {
  ASSERT_EQ(Read(kCarbon), 0);
  LoadElementTable();
  EXPECT_EQ(ElementCount, BuiltInElementCount);
  EXPECT_EQ(SymbolToElement("H"), 1);
  EXPECT_EQ(std::memcmp(ElementTable, ElementTableResource, sizeof ElementTable), 0);
}

}  // namespace
}  // namespace kelsor
