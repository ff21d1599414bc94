// The one-pass readers of usual atom and bond lines against the field-by-field readers: where a
// one-pass reader takes a line it gives the very values those give, bit for bit; lines of any
// other form are left to them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/line_text.h"
#include "formats/molfile_lines.h"
#include "formats/molfile_usual_lines.h"

namespace kelsor {
namespace {

std::string_view TrimmedSymbol(std::string_view line) {
  std::string_view field = line.substr(31, 3);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

TEST(MolfileUsualLines, AtomLineTakenOnlyWhereTheFieldReadersAgree) {
  const struct {
    const char* Line;
    bool Taken;
  } cases[] = {
      {"    1.2345   -0.5678    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0", true},
      {"-1234.5678 1234.5678    0.0000 Cl  0  0  0", true},
      {"12345.6789    0.0001    0.0000 Xyz 9  7  3", true},
      {"   +0.5000   -0.0000    0.0000 N   1  3  2", true},
      {"    1.2345    1.0000    0.0000 C   0  0  0", true},
      {"     .5000    1.0000    0.0000 C   0  0  0", false},   // no whole digit
      {"    -.5000    1.0000    0.0000 C   0  0  0", false},   // a sign, no whole digit
      {"    1.25      1.0000    0.0000 C   0  0  0", false},   // two decimals
      {"  1-2.3456    1.0000    0.0000 C   0  0  0", false},   // a sign between digits
      {"    1.23a5    1.0000    0.0000 C   0  0  0", false},   // a letter among the decimals
      {"    1.2345    1.0/00    0.0000 C   0  0  0", false},   // '/' lies just below '0'
      {"    1.2345    1.0:00    0.0000 C   0  0  0", false},   // ':' lies just above '9'
      {"\t   1.2345    1.0000    0.0000 C   0  0  0", false},  // a tab among the blanks
      {"    1.2345    1.0000    0.0000  C  0  0  0", false},   // the symbol one column late
      {"    1.2345    1.0000    0.0000C    0  0  0", false},   // the symbol one column early
      {"    1.2345    1.0000    0.0000 C   0  8  0", false},   // a charge code out of 0..7
      {"    1.2345    1.0000    0.0000 C  -1  0  0", false},   // a negative mass difference
      {"    1.2345    1.0000    0.0000 C   0  0 12", false},   // two digits of parity
      {"    1.2345    1.0000    0.0000 C   0  0  ", false},    // no parity
      {"    1.2345    1.0000    0.0000 C   0  0  0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const std::string line = c.Line;
    TUsualAtomLine atom;
    ASSERT_EQ(ReadUsualAtomLine(line, atom), c.Taken);
    if (!c.Taken) continue;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(atom.X), std::bit_cast<std::uint64_t>(ColumnReal(line, 1, 10)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(atom.Y), std::bit_cast<std::uint64_t>(ColumnReal(line, 11, 20)));
    EXPECT_EQ(atom.Symbol, TrimmedSymbol(line));
    EXPECT_EQ(atom.MassDifference, ColumnInt(line, 35, 36));
    EXPECT_EQ(atom.ChargeCode, ColumnInt(line, 37, 39));
    EXPECT_EQ(atom.Parity, ColumnInt(line, 40, 42));
  }
}

TEST(MolfileUsualLines, BondLineTakenOnlyWhereTheFieldReadersAgree) {
  const struct {
    const char* Line;
    bool Taken;
  } cases[] = {
      {"  1  2  1  0", true},
      {" 10  9  2  0  0  0  0", true},
      {"  3  4  1  6", true},  // single bond marked stereo down
      {"  3  4  2  6", true},  // stereo down is kept on single bonds only
      {"  1  2  4 10", true},
      {" 01  2  3  0", true},
      {"  1  2  5  0", false},   // a query bond type, noted
      {"  1  2  0  0", false},   // no bond type of the format, noted
      {"  1  2  1", false},      // no stereo field
      {"  1  2 1   0", false},   // the type one column early
      {"123  2  1  0", false},   // three digits
      {"  1 -2  1  0", false},   // a sign
      {"  1  2  1  x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    TUsualBondLine bond;
    ASSERT_EQ(ReadUsualBondLine(c.Line, bond), c.Taken);
    if (!c.Taken) continue;
    EXPECT_EQ(bond.First, ColumnInt(c.Line, 1, 3));
    EXPECT_EQ(bond.Second, ColumnInt(c.Line, 4, 6));
    TReaderNotes notes;
    EXPECT_EQ(bond.Code, ReadBondType(c.Line, 1, &notes));
    EXPECT_TRUE(notes.Empty());
  }
}

}  // namespace
}  // namespace kelsor
