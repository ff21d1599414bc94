/*
 * Tests how a formula text becomes a list of entries with element, amount and isotope, how that
 * list is written back as text, and how formulas are added and counted. The formulas all come from
 * CreateFromText, so a change in the parser can show up in any test here. An amount above 255 or
 * more than 29 entries raises EKelsorException.
 */
#include "chem/formula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/kelsor_exception.h"

namespace kelsor {
namespace {

struct Entry {
  int Element;
  int Amount;
  int Isotope;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> EntriesOf(const TFormula& f) {
  std::vector<Entry> entries;
  for (int i = 0; i < f.EntryCount; ++i) entries.push_back({f.Elements[i], f.Amounts[i], f.Isotopes[i]});
  return entries;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Entry's namespace;
// otherwise failures show raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << "(" << e.Element << "," << e.Amount << "," << e.Isotope << ")"; }

constexpr int H = 1, C = 6, O = 8, S = 16, Cl = 17, K = 19, Ca = 20, Mn = 25, Co = 27, J = 53, Eu = 63;
// Combined with an element number, this marks the entry that holds the upper end of a range: C2-5
// is stored as C with 2 and C | Upper with 5.
constexpr int Upper = RangeUpperBound;

struct ParseCase {
  const char* Text;
  std::vector<Entry> Entries;
  const char* Written;
};

class FormulaParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FormulaParse, GivesEntriesAndText) {
  const ParseCase& c = GetParam();
  const TFormula f = TFormula::CreateFromText(c.Text);
  EXPECT_EQ(EntriesOf(f), c.Entries);
  EXPECT_EQ(FormulaToText(f), c.Written);
}

// When a number above 99 stands before an element, its last two digits are that atom's isotope:
// C513C is five C and one 13C. At the end of the text, as in H122, the number stays whole. A
// leading factor as in 2H2O is dropped, a reversed range is put in order and an unclosed
// parenthesis counts once.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormulaParse,
    testing::Values(
        ParseCase{"KMnO4", {{K, 1, 0}, {Mn, 1, 0}, {O, 4, 0}}, "K1 Mn1 O4"},
        ParseCase{"C2O4H2", {{C, 2, 0}, {O, 4, 0}, {H, 2, 0}}, "C2 O4 H2"},
        ParseCase{"H2SO4", {{H, 2, 0}, {S, 1, 0}, {O, 4, 0}}, "H2 S1 O4"},
        ParseCase{"CH3COOH", {{C, 2, 0}, {H, 4, 0}, {O, 2, 0}}, "C2 H4 O2"},
        ParseCase{"Ca(OH)2", {{Ca, 1, 0}, {O, 2, 0}, {H, 2, 0}}, "Ca1 O2 H2"},
        ParseCase{"(CH2)3", {{C, 3, 0}, {H, 6, 0}}, "C3 H6"},
        ParseCase{"C(CH3)4", {{C, 5, 0}, {H, 12, 0}}, "C5 H12"},
        ParseCase{"D2O", {{H, 2, 2}, {O, 1, 0}}, "2H2 O1"},
        ParseCase{"I2", {{J, 2, 0}}, "J2"},
        ParseCase{"  2H2O ", {{H, 2, 0}, {O, 1, 0}}, "H2 O1"},
        ParseCase{"C2-5H12", {{C, 2, 0}, {C | Upper, 5, 0}, {H, 12, 0}}, "C2-5 H12"},
        ParseCase{"C5-2", {{C, 2, 0}, {C | Upper, 5, 0}}, "C2-5"},
        ParseCase{"Xy3", {}, ""},
        ParseCase{"", {}, ""},
        ParseCase{"OCH4", {{O, 1, 0}, {C, 1, 0}, {H, 4, 0}}, "O1 C1 H4"},
        ParseCase{"C513C", {{C, 5, 0}, {C, 1, 13}}, "C5 13C1"},
        ParseCase{"C60H122", {{C, 60, 0}, {H, 122, 0}}, "C60 H122"},
        ParseCase{"cl2 co", {{Cl, 2, 0}, {Co, 1, 0}}, "Cl2 Co1"},
        ParseCase{"C2Eu", {{C, 2, 0}, {Eu, 1, 0}}, "C2 Eu1"},
        ParseCase{"C2-H4", {{C, 2, 0}, {H, 4, 0}}, "C2 H4"},
        ParseCase{"Ca(OH", {{Ca, 1, 0}, {O, 1, 0}, {H, 1, 0}}, "Ca1 O1 H1"},
        // An isotope label also in front of a range: the bound is written after the dash only.
        ParseCase{"H20013C2-5", {{H, 200, 0}, {C, 2, 13}, {C | Upper, 5, 13}}, "H200 13C2-5"}));

TEST(Formula, RefusesMoreThanItsFieldsHold) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"(CH2)200", "Formula too large: an amount is above 255."},
      {"C99C99C99", "Formula too large: an amount is above 255."},
      {"C2-300", "Formula too large: an amount is above 255."},
      {"(C)99999999999999999999", "Formula too large: an amount is above 255."},
      // Every count above 99 labels the next carbon with a new isotope: 31 distinct entries.
      {"C101C102C103C104C105C106C107C108C109C110C111C112C113C114C115C116C117C118C119C120C121C122C123C124C125"
       "C126C127C128C129C130C",
       "Formula too large: more than 29 element entries."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      TFormula::CreateFromText(c.Text);
      ADD_FAILURE() << "no error";
    } catch (const EKelsorException& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// Amounts are scaled, then merged: C gives 2 + 3 = 5 and H gives 6 + 3 = 9, while O and 13C become
// new entries at the end. The second call would need 9 + 250 = 259 hydrogens and must leave the 9
// untouched.
TEST(Formula, AddFormulaMergesScalesAndLeavesFormulaUnchangedOnOverflow) {
  TFormula f = TFormula::CreateFromText("C2H6");
  AddFormula(f, TFormula::CreateFromText("HOC113C"), 3);  // H1 O1 C1 13C1
  EXPECT_EQ(EntriesOf(f), (std::vector<Entry>{{C, 5, 0}, {H, 9, 0}, {O, 3, 0}, {C, 3, 13}}));
  EXPECT_THROW(AddFormula(f, TFormula::CreateFromText("H"), 250), EKelsorException);
  EXPECT_EQ(AmountOf(f, H), 9);
}

TEST(Formula, AmountOfSumsPlainEntriesOnly) {
  const TFormula f = TFormula::CreateFromText("C2-5H12C513C");
  // Carbon-13 counts towards C, but the upper bound 5 does not, as it is found only under C |
  // Upper.
  EXPECT_EQ(AmountOf(f, C), 2 + 5 + 1);  // the two plain C entries (C2 merged with C5) and carbon-13
  EXPECT_EQ(AmountOf(f, C | Upper), 5);
  EXPECT_EQ(AmountOf(f, O), 0);
}

}  // namespace
}  // namespace kelsor
