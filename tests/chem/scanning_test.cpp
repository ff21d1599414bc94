/*
 * Checks the number scanner that reads one number out of a line from a moving position and reports
 * its kind, along with the helpers built around it. Tables fix the odd cases, and two random tests
 * compare the scanner with std::from_chars and the column variants with a scan of the cut-out
 * columns. The position is passed on from call to call, so a line of several numbers is read by
 * repeating the call. Smaller tests cover padding, signs, the clock and independence from the C
 * locale.
 */
#include "chem/scanning.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chem/line_source.h"
#include "support/ci.h"

namespace kelsor {
namespace {

// One scan: the text and start position go in; the value, kind and final position must come out.
struct ScanCase {
  const char* text;
  int startP;
  double value;
  // Kind 1 is a whole number up to 32767 in magnitude, or no number at all; 2 is a larger whole
  // number up to 2147483647 in magnitude; 0 is anything with a point or a taken exponent, or
  // beyond that range.
  int kind;
  int endP;
};

// P counts consumed characters: a scan that stops leaves P on the character
// that ended the number, one that runs out of text leaves P = length + 1.
const ScanCase kScanCases[] = {
    {"  12abc", 0, 12, 1, 5},
    {"12", 0, 12, 1, 3},
    {"1,5", 0, 1, 1, 2},
    {"1,5", 2, 5, 1, 4},
    {"x-5", 0, -5, 1, 4},
    {"- 5", 0, -5, 1, 4},
    {"5-3", 0, 5, 1, 2},
    {"+7", 0, 7, 1, 3},
    {"3.0", 0, 3, 0, 4},
    {"1e-3", 0, 0.001, 0, 5},
    {"2e3 ", 0, 2000, 0, 4},
    {"12E", 0, 12, 1, 3},
    {"12Ex", 0, 0, 0, 4},  // "E" with something after it is taken; "12E" is no number
    {"E5", 0, 5, 1, 3},
    {".5", 0, 0.5, 0, 3},
    {"..5", 0, 0.5, 0, 4},
    {"1.2.3", 0, 1.2, 0, 4},
    {"--5", 0, 0, 1, 4},
    {"-", 0, 0, 1, 2},
    {"5E+", 0, 0, 0, 4},
    {"1E5E3", 0, 0, 0, 6},
    {"1E400", 0, 0, 0, 6},
    {"32767", 0, 32767, 1, 6},
    {"-32768", 0, -32768, 2, 7},
    {"40000", 0, 40000, 2, 6},
    {"2147483647", 0, 2147483647.0, 2, 11},
    {"-2147483648", 0, -2147483648.0, 0, 12},
    {"3000000000", 0, 3e9, 0, 11},
    {"", 0, 0, 1, 1},
    {"abc", 0, 0, 1, 4},
    {"ab12", 2, 12, 1, 5},
    {"12", 5, 0, 1, 6},  // already past the end
    {"7", -3, 7, 1, 2},  // a position before the line reads from its start
};

TEST(ScanNumberTest, FollowsTheDocumentedCases) {
  for (const ScanCase& c : kScanCases) {
    SCOPED_TRACE(std::string("text '") + c.text + "' from " + std::to_string(c.startP));
    int p = c.startP;
    // No case expects 99, so a scan that failed to set the kind would show.
    std::uint8_t kind = 99;
    const double value = ScanNumber(c.text, kind, p);
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(p, c.endP);
  }
}

TEST(ScanNumberTest, ReadsSuccessiveNumbersOfALine) {
  const std::string line = "  6  2  12.011";
  int p = 0;
  EXPECT_EQ(ScanInt(line, p), 6);
  // Since p counts consumed characters, the one that stopped the scan is at p - 1: after the 6, p
  // is 4 and line[3] is the blank.
  EXPECT_EQ(line[p - 1], ' ');
  EXPECT_EQ(ScanInt(line, p), 2);
  std::uint8_t kind = 1;
  EXPECT_DOUBLE_EQ(ScanNumber(line, kind, p), 12.011);
  EXPECT_EQ(kind, 0);
  EXPECT_GT(p, static_cast<int>(line.size()));
  EXPECT_EQ(ScanInt(line, p), 0);
}

// The dash that ends the first number is already consumed, so the next scan starts at the 5 and
// gives 5, not -5. A caller that needs to know about the range must look at text[p - 1] between
// the two calls.
TEST(ScanNumberTest, LeavesThePositionOnTheRangeDash) {
  const std::string text = "C2-5H12";
  int p = 1;
  EXPECT_EQ(ScanInt(text, p), 2);
  EXPECT_EQ(text[p - 1], '-');
  EXPECT_EQ(ScanInt(text, p), 5);
  EXPECT_EQ(text[p - 1], 'H');
}

TEST(ScanNumberTest, ConvertsExactlyLikeTheDecimalText) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"99.985", 99.985}, {"0.01492", 0.01492}, {"1.107", 1.107}, {"-0.1E-2", -0.001},
               {"12345678901234567890123", 12345678901234567890123.0}, {"0.1", 0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int p = 0;
    std::uint8_t kind = 0;
    // EXPECT_DOUBLE_EQ would let a difference of a few units in the last place pass, so plain
    // equality is used.
    EXPECT_EQ(ScanNumber(c.text, kind, p), c.value);  // bit for bit
  }
}

TEST(ScanNumberTest, AgreesWithTheFullConversionOnRandomDecimals) {
  // Short plain decimals take a shortcut; it must give the double the full conversion gives,
  // at every length around the shortcut's limit and with exponents, signs and lone points.
  std::mt19937 rng(4711);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (pick(0, 3) == 0) text += pick(0, 1) ? '-' : '+';
    const int digits = pick(1, 18);
    // With 3 digits, 0 puts the point in front, 1 and 2 inside, 3 at the end through the check
    // after the loop, and 4 or 5 leave it out.
    const int point = pick(0, digits + 2);  // beyond the digits: no point
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + pick(0, 9));
    }
    if (point == digits) text += '.';
    if (pick(0, 9) == 0) text += "E" + std::to_string(pick(-30, 30));
    // std::from_chars takes a leading minus but no leading plus, so the plus is cut for the
    // reference only.
    std::string plain = text[0] == '+' ? text.substr(1) : text;
    double expected = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    int p = 0;
    std::uint8_t kind = 0;
    const double value = ScanNumber(text, kind, p);
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;  // bit for bit, signed zeros too
  }
}

struct WrapperCase {
  const char* text;
  int asInt;
  int asLong;
};

// A number of the wrong kind gives a sentinel, but missing digits give plain 0, so a caller cannot
// tell an empty field from a written zero. 40000 is too large for ScanInt yet fits ScanLong;
// 3000000000 fits neither.
TEST(ScanIntTest, AnswersTheSentinelsForNumbersOfTheWrongKind) {
  const WrapperCase cases[] = {
      {"3.0", NoIntValue, NoLongValue}, {"40000", NoIntValue, 40000},
      {"3000000000", NoIntValue, NoLongValue}, {"-12", -12, -12},
      {"", 0, 0}, {"no digits here", 0, 0},
      {"1e2", NoIntValue, NoLongValue}, {"-2147483647", NoIntValue, -2147483647},
  };
  for (const WrapperCase& c : cases) {
    SCOPED_TRACE(c.text);
    int p = 0;
    EXPECT_EQ(ScanInt(c.text, p), c.asInt);
    // Both wrappers must consume the same text, even when one of them answers with its sentinel.
    const int afterInt = p;
    p = 0;
    EXPECT_EQ(ScanLong(c.text, p), c.asLong);
    EXPECT_EQ(p, afterInt);
  }
}

TEST(ScanNumberTest, IgnoresACommaLocale) {
  ASSERT_EQ(ScanDecimalPoint, '.');
  // A null argument only asks for the current locale. The answer is copied because later setlocale
  // calls may overwrite the returned string.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
    KELSOR_SKIP_OUTSIDE_CI("no de_DE.UTF-8 locale on this machine (scripts/setup generates it)");
  // The locale is in force: the C library now reads a comma as the decimal point.
  const double byCLibrary = std::strtod("2,5", nullptr);
  int p = 0;
  std::uint8_t kind = 1;
  const double dotted = ScanNumber("12.011", kind, p);
  p = 0;
  const double commaed = ScanNumber("2,5", kind, p);
  // The locale belongs to the whole process, so it is put back before the checks and does not
  // reach later tests.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(byCLibrary, 2.5);
  EXPECT_DOUBLE_EQ(dotted, 12.011);
  EXPECT_DOUBLE_EQ(commaed, 2);
  EXPECT_EQ(p, 2);
}

TEST(ScanNumberTest, ColumnScanAgreesWithTheScanOfTheCutColumns) {
  // Fields of a fixed-column line: numbers with blanks, signs, points, exponents, commas, tabs
  // and letters around them, columns past the line's end and long digit runs.
  const std::string alphabet = "   0123456789012345+-..Ex,\tA";
  std::mt19937 random(2024);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<std::string> lines = {"", " ", "    1.2345   -0.5000    0.0000 C   0  0", "  -0.0", "1234567890123456",
                                    "12345678901234.5", "  +7", "- 5", "5.", ".5", "32768", "99999999999", "3E2", "1 2"};
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (int n = pick(14); n > 0; --n) line += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    for (int k = 0; k < 6; ++k) {
      const std::size_t first = 1 + static_cast<std::size_t>(pick(12));
      // Random lines have at most 13 characters while last can reach 23, so many fields lie partly
      // or wholly past the end.
      const std::size_t last = first + static_cast<std::size_t>(pick(12));
      SCOPED_TRACE("\"" + line + "\" columns " + std::to_string(first) + ".." + std::to_string(last));
      int position = 0;
      std::uint8_t kind = 9;
      const double expected = ScanNumber(Columns(line, first, last), kind, position);
      std::uint8_t columnKind = 9;
      const double value = ScanNumberInColumns(line, first, last, columnKind);
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
      ASSERT_EQ(columnKind, kind);
      // The scan above moved the position, and this one has to start at the beginning of the
      // cut-out field again.
      position = 0;
      ASSERT_EQ(ScanIntInColumns(line, first, last), ScanInt(Columns(line, first, last), position));
    }
  }
}

TEST(IntToTextTest, PadsOnTheLeftAndNeverCuts) {
  EXPECT_EQ(IntToText(7, 3), "  7");
  EXPECT_EQ(IntToText(-12, 0), "-12");
  EXPECT_EQ(IntToText(-5, 4), "  -5");
  EXPECT_EQ(IntToText(12345, 3), "12345");
  // Written as a difference because 2147483648 does not fit an int, so its negation would not be
  // an int literal.
  EXPECT_EQ(IntToText(-2147483647 - 1, 0), "-2147483648");
  std::string out = "old";
  IntToText(42, 5, out);
  EXPECT_EQ(out, "   42");
}

TEST(SignOfTest, TreatsBothZerosAndNotANumberAsZero) {
  EXPECT_EQ(SignOf(-0.0), 0);
  EXPECT_EQ(SignOf(0.0), 0);
  EXPECT_EQ(SignOf(std::nan("")), 0);
  // A value this small would become zero if narrowed to float, so the sign must be taken from the
  // double.
  EXPECT_EQ(SignOf(1e-300), 1);
  EXPECT_EQ(SignOf(-2.5), -1);
}

TEST(MillisecondsTodayTest, StaysWithinOneDay) {
  const int ms = MillisecondsToday();
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 24 * 3600 * 1000);
}

}  // namespace
}  // namespace kelsor
