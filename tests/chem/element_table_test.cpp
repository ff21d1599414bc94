/*
 * Checks the built-in element table against lists written out here, and the lookups
 * SymbolToElement, ElementToSymbol and MainIsotopeMass that read it. The table's own consistency
 * is tested as well, such as isotope order and abundance sums. SymbolToElement is also compared
 * with a plain scan of the table over all texts of up to two bytes. Some tests alter the shared
 * table through TElementTableStorage, which is why the fixture loads the built-in one before and
 * after each test.
 */
#include "chem/element_table.h"
#include "chem/element_table_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kelsor {
namespace {

class ElementTableTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }
  void TearDown() override { LoadElementTable(); }
};

// Looks for the exact spelling and returns a reference into the live table. On a miss it records a
// failure and returns an all-zero record, so the calling test can go on without a null check.
const TElementRecord& Entry(const std::string& symbol) {
  for (int k = 0; k < ElementCount; ++k)
    if (ElementTable[k].Symbol.ToString() == symbol) return ElementTable[k];
  static const TElementRecord none{};
  ADD_FAILURE() << "no entry " << symbol;
  return none;
}

// Position and atomic number part ways at the gaps: 43 is absent, so Ru with 44 stands at index
// 42, and 61, 84 to 89 and 91 are absent too. Iodine has the symbol "J".
TEST_F(ElementTableTest, HoldsTheEightyThreeElementsInOrder) {
  const struct {
    const char* symbol;
    int atomicNumber;
  } expected[] = {
      {"H", 1},   {"He", 2},  {"Li", 3},  {"Be", 4},  {"B", 5},   {"C", 6},   {"N", 7},   {"O", 8},
      {"F", 9},   {"Ne", 10}, {"Na", 11}, {"Mg", 12}, {"Al", 13}, {"Si", 14}, {"P", 15},  {"S", 16},
      {"Cl", 17}, {"Ar", 18}, {"K", 19},  {"Ca", 20}, {"Sc", 21}, {"Ti", 22}, {"V", 23},  {"Cr", 24},
      {"Mn", 25}, {"Fe", 26}, {"Co", 27}, {"Ni", 28}, {"Cu", 29}, {"Zn", 30}, {"Ga", 31}, {"Ge", 32},
      {"As", 33}, {"Se", 34}, {"Br", 35}, {"Kr", 36}, {"Rb", 37}, {"Sr", 38}, {"Y", 39},  {"Zr", 40},
      {"Nb", 41}, {"Mo", 42}, {"Ru", 44}, {"Rh", 45}, {"Pd", 46}, {"Ag", 47}, {"Cd", 48}, {"In", 49},
      {"Sn", 50}, {"Sb", 51}, {"Te", 52}, {"J", 53},  {"Xe", 54}, {"Cs", 55}, {"Ba", 56}, {"La", 57},
      {"Ce", 58}, {"Pr", 59}, {"Nd", 60}, {"Sm", 62}, {"Eu", 63}, {"Gd", 64}, {"Tb", 65}, {"Dy", 66},
      {"Ho", 67}, {"Er", 68}, {"Tm", 69}, {"Yb", 70}, {"Lu", 71}, {"Hf", 72}, {"Ta", 73}, {"W", 74},
      {"Re", 75}, {"Os", 76}, {"Ir", 77}, {"Pt", 78}, {"Au", 79}, {"Hg", 80}, {"Tl", 81}, {"Pb", 82},
      {"Bi", 83}, {"Th", 90}, {"U", 92},
  };
  ASSERT_EQ(std::size(expected), 83u);
  ASSERT_EQ(ElementCount, 83);
  for (int k = 0; k < 83; ++k) {
    SCOPED_TRACE(expected[k].symbol);
    EXPECT_EQ(ElementTable[k].Symbol.ToString(), expected[k].symbol);
    EXPECT_EQ(ElementTable[k].AtomicNumber, expected[k].atomicNumber);
  }
  // The records after the last element must be zero in all their bytes, padding included.
  const TElementRecord zero{};
  for (int k = 83; k < MaxElements; ++k)
    EXPECT_EQ(std::memcmp(&ElementTableResource[k], &zero, sizeof zero), 0) << "record " << k + 1;
}

TEST_F(ElementTableTest, EveryElementHasAscendingIsotopesAddingUpToHundred) {
  int fullRecords = 0;
  for (int k = 0; k < ElementCount; ++k) {
    const TElementRecord& e = ElementTable[k];
    SCOPED_TRACE(e.Symbol.ToString());
    double sum = 0;
    int used = 0;
    int previous = 0;
    // A record with fewer than MaxIsotopes isotopes ends at mass number 0. A full one has no such
    // end mark, so the index bound must be tested first.
    while (used < MaxIsotopes && e.MassNumber[used] != 0) {
      // Starting from 0, the strict comparison rules out equal mass numbers as well as a wrong
      // order.
      EXPECT_GT(e.MassNumber[used], previous);
      EXPECT_GT(e.Abundance[used], 0);
      previous = e.MassNumber[used];
      sum += e.Abundance[used];
      ++used;
    }
    EXPECT_GE(used, 1);
    for (int i = used; i < MaxIsotopes; ++i) EXPECT_EQ(e.Abundance[i], 0) << "slot " << i + 1;
    // The stored abundances need not add up exactly: sulfur gives 95.0 + 0.76 + 4.22 + 0.014 =
    // 99.994, hence the margin.
    EXPECT_NEAR(sum, 100, 0.2);
    if (used == MaxIsotopes) ++fullRecords;
  }
  EXPECT_EQ(fullRecords, 1);  // tin
}

TEST_F(ElementTableTest, HoldsTheReferenceCompositions) {
  const struct {
    const char* symbol;
    std::vector<std::pair<int, double>> isotopes;
  } rows[] = {
      {"H", {{1, 99.985}, {2, 0.01492}}},
      {"C", {{12, 98.893}, {13, 1.107}}},
      {"N", {{14, 99.6337}, {15, 0.3663}}},
      {"O", {{16, 99.759}, {17, 0.0374}, {18, 0.2039}}},
      {"S", {{32, 95.0}, {33, 0.76}, {34, 4.22}, {36, 0.014}}},
      {"Cl", {{35, 75.529}, {37, 24.471}}},
      {"Br", {{79, 50.537}, {81, 49.463}}},
      {"Sn", {{112, 0.96}, {114, 0.66}, {115, 0.35}, {116, 14.3}, {117, 7.61}, {118, 24.03},
              {119, 8.58}, {120, 32.85}, {122, 4.72}, {124, 5.94}}},
      {"U", {{234, 0.0056}, {235, 0.7205}, {238, 99.2739}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.symbol);
    const TElementRecord& e = Entry(row.symbol);
    for (std::size_t i = 0; i < row.isotopes.size(); ++i) {
      EXPECT_EQ(e.MassNumber[i], row.isotopes[i].first);
      EXPECT_EQ(e.Abundance[i], row.isotopes[i].second);
    }
    // Tin's ten isotopes fill the record, and reading a slot after them would go past the array.
    if (row.isotopes.size() < MaxIsotopes) {
      EXPECT_EQ(e.MassNumber[row.isotopes.size()], 0);
    }
  }
}

// Only the first two characters count, so "Cl2" is read as "Cl". "I" gives 0 because the table
// spells iodine "J". In "Q1" the digit is moved up by 32 like a letter, from 49 to 81, which is
// 'Q'.
TEST_F(ElementTableTest, SymbolToElementIgnoresCaseAndExtraCharacters) {
  const struct {
    const char* symbol;
    int atomicNumber;
  } cases[] = {
      {"CL", 17}, {"cL", 17}, {"Cl", 17}, {"cl", 17}, {"Cl2", 17}, {"c", 6},  {"J", 53},
      {"I", 0},   {"Xx", 0},  {"", 0},    {"q", QueryAtomQ},       {"A", QueryAtomA},
      {"a", QueryAtomA},      {"Q1", 0},  // "Q1" becomes 'QQ', not 'Q'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(SymbolToElement(c.symbol), c.atomicNumber);
  }
}

/// SymbolToElement as the table reads: the first valid entry whose symbol equals the text's first
/// two characters, the first in upper case and the second in lower case (a non-letter moved up
/// by 32 with it), else a query atom for "Q" and "A".
std::uint8_t SymbolByScan(const std::string& text) {
  TElementSymbol wanted{static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 2)), {0, 0}};
  // Unlike std::toupper this does not depend on the locale, and bytes outside a to z stay as they
  // are.
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  if (wanted.Length >= 1) wanted.Chars[0] = upper(text[0]);
  // The cast to an unsigned byte keeps high bytes from being negative before the addition. A sum
  // above 255 wraps, so byte 230 becomes 262 - 256 = 6.
  if (wanted.Length == 2) wanted.Chars[1] = static_cast<char>(static_cast<std::uint8_t>(upper(text[1])) + 32);
  for (int k = 0; k < ElementCount; ++k)
    if (ElementTable[k].Symbol == wanted) return ElementTable[k].AtomicNumber;
  // Reached only when no entry matched, so an element named "Q" in the table goes before the query
  // atom.
  if (wanted == TElementSymbol::FromText("Q")) return QueryAtomQ;
  if (wanted == TElementSymbol::FromText("A")) return QueryAtomA;
  return 0;
}

// Every text of up to two bytes, against the built-in table and against tables changed the way an
// element file changes them: fewer entries, a symbol given twice, an entry named "Q".
TEST_F(ElementTableTest, SymbolToElementAnswersEveryShortTextAsTheTableReads) {
  // Length 3 repeats the two-byte texts with an 'x' behind them, to show that a third character
  // changes nothing. That makes 1 + 256 + 65536 + 65536 = 131329 texts per call, so only the first
  // five mismatches are reported.
  auto expectAllAgree = [] {
    int mismatches = 0;
    for (int length = 0; length <= 3; ++length) {
      for (int a = 0; a < (length >= 1 ? 256 : 1); ++a) {
        for (int b = 0; b < (length >= 2 ? 256 : 1); ++b) {
          std::string text;
          if (length >= 1) text += static_cast<char>(a);
          if (length >= 2) text += static_cast<char>(b);
          if (length == 3) text += 'x';
          if (SymbolToElement(text) != SymbolByScan(text) && ++mismatches <= 5)
            ADD_FAILURE() << "text of " << length << " bytes " << a << " " << b;
        }
      }
    }
  };
  expectAllAgree();
  TElementTableStorage::SetCount(20);
  expectAllAgree();
  TElementRecord record = Entry("C");
  record.AtomicNumber = 99;
  // Set counts entries from 1. Entry 12 lies within the 20 valid ones but behind carbon at 6, so
  // "C" must still answer 6, not 99.
  TElementTableStorage::Set(12, record);  // a second "C", after the first
  record.Symbol = TElementSymbol::FromText("Q");
  TElementTableStorage::Set(13, record);
  record.Symbol = TElementSymbol::FromText("");
  record.AtomicNumber = 0;
  TElementTableStorage::Set(14, record);
  expectAllAgree();
  EXPECT_EQ(SymbolToElement("q"), 99);
  TElementTableStorage::Set(1, Entry("C"));  // now the first "C" is entry 1, which was H
  EXPECT_EQ(SymbolToElement("H"), 0);
  expectAllAgree();
}

// "X" is the answer for a number with no entry, such as 43 in a gap of the table, or 0.
TEST_F(ElementTableTest, ElementToSymbolTranslatesQueryAtomsAndUnknowns) {
  EXPECT_EQ(ElementToSymbol(17), "Cl");
  EXPECT_EQ(ElementToSymbol(53), "J");
  EXPECT_EQ(ElementToSymbol(43), "X");
  EXPECT_EQ(ElementToSymbol(0), "X");
  EXPECT_EQ(ElementToSymbol(QueryAtomQ), "Q");
  EXPECT_EQ(ElementToSymbol(QueryAtomA), "A");
}

// The most abundant natural isotope of every element of the built-in table, as the chemistry
// gives it; each must also be the isotope of greatest abundance in the element's own record.
TEST_F(ElementTableTest, MainIsotopeMassTakesTheMostAbundant) {
  const struct {
    const char* symbol;
    int atomicNumber;
    int main;
  } rows[] = {
      {"H", 1, 1},      {"He", 2, 4},     {"Li", 3, 7},     {"Be", 4, 9},     {"B", 5, 11},     {"C", 6, 12},
      {"N", 7, 14},     {"O", 8, 16},     {"F", 9, 19},     {"Ne", 10, 20},   {"Na", 11, 23},   {"Mg", 12, 24},
      {"Al", 13, 27},   {"Si", 14, 28},   {"P", 15, 31},    {"S", 16, 32},    {"Cl", 17, 35},   {"Ar", 18, 40},
      {"K", 19, 39},    {"Ca", 20, 40},   {"Sc", 21, 45},   {"Ti", 22, 48},   {"V", 23, 51},    {"Cr", 24, 52},
      {"Mn", 25, 55},   {"Fe", 26, 56},   {"Co", 27, 59},   {"Ni", 28, 58},   {"Cu", 29, 63},   {"Zn", 30, 64},
      {"Ga", 31, 69},   {"Ge", 32, 74},   {"As", 33, 75},   {"Se", 34, 80},   {"Br", 35, 79},   {"Kr", 36, 84},
      {"Rb", 37, 85},   {"Sr", 38, 88},   {"Y", 39, 89},    {"Zr", 40, 90},   {"Nb", 41, 93},   {"Mo", 42, 98},
      {"Ru", 44, 102},  {"Rh", 45, 103},  {"Pd", 46, 106},  {"Ag", 47, 107},  {"Cd", 48, 114},  {"In", 49, 115},
      {"Sn", 50, 120},  {"Sb", 51, 121},  {"Te", 52, 130},  {"J", 53, 127},   {"Xe", 54, 132},  {"Cs", 55, 133},
      {"Ba", 56, 138},  {"La", 57, 139},  {"Ce", 58, 140},  {"Pr", 59, 141},  {"Nd", 60, 142},  {"Sm", 62, 152},
      {"Eu", 63, 153},  {"Gd", 64, 158},  {"Tb", 65, 159},  {"Dy", 66, 164},  {"Ho", 67, 165},  {"Er", 68, 166},
      {"Tm", 69, 169},  {"Yb", 70, 174},  {"Lu", 71, 175},  {"Hf", 72, 180},  {"Ta", 73, 181},  {"W", 74, 184},
      {"Re", 75, 187},  {"Os", 76, 192},  {"Ir", 77, 193},  {"Pt", 78, 195},  {"Au", 79, 197},  {"Hg", 80, 202},
      {"Tl", 81, 205},  {"Pb", 82, 208},  {"Bi", 83, 209},  {"Th", 90, 232},  {"U", 92, 238},
  };
  ASSERT_EQ(std::size(rows), 83u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.symbol);
    EXPECT_EQ(MainIsotopeMass(static_cast<std::uint8_t>(row.atomicNumber)), row.main);
    const TElementRecord& e = Entry(row.symbol);
    EXPECT_EQ(e.AtomicNumber, row.atomicNumber);
    // Stays at -1 if the record lacks the expected isotope, which the assertion below turns into a
    // clear message.
    double mainAbundance = -1;
    for (int i = 0; i < MaxIsotopes; ++i)
      if (e.MassNumber[i] == row.main) mainAbundance = e.Abundance[i];
    ASSERT_GT(mainAbundance, 0) << "no isotope " << row.main;
    for (int i = 0; i < MaxIsotopes && e.MassNumber[i] != 0; ++i) {
      if (e.MassNumber[i] != row.main) {
        // Strictly less, so the built-in table may hold no ties and the rule for equal maxima is
        // not needed here.
        EXPECT_LT(e.Abundance[i], mainAbundance) << "isotope " << int{e.MassNumber[i]};
      }
    }
  }
  EXPECT_EQ(MainIsotopeMass(43), 0);
  EXPECT_EQ(MainIsotopeMass(0), 0);
  EXPECT_EQ(MainIsotopeMass(QueryAtomQ), 0);
}

TEST_F(ElementTableTest, LookupsSeeOnlyTheValidEntries) {
  // Carbon is entry 6, just past the count, so all three lookups must treat it as absent.
  TElementTableStorage::SetCount(5);  // H .. B
  EXPECT_EQ(SymbolToElement("B"), 5);
  EXPECT_EQ(SymbolToElement("C"), 0);
  EXPECT_EQ(ElementToSymbol(6), "X");
  EXPECT_EQ(MainIsotopeMass(6), 0);
}

}  // namespace
}  // namespace kelsor
