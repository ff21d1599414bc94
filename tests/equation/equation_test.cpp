/*
 * Checks the way from an equation's text to its coefficients: splitting at separators, reading the
 * components, balancing, and the command that prints the answer. A balance result has three
 * outcomes: coefficients with an empty message, components with a message but no coefficients, or
 * nothing at all for empty input. The tables of cases are sorted by outcome, and each loop
 * compares what its outcome promises. The element table must be loaded before an equation is
 * balanced, which the fixture does; the plain string search is tested without it.
 */
#include "equation/equation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chem/element_table.h"
#include "equation/balance_command.h"

namespace kelsor {
namespace {

class EquationTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadElementTable(); }
};

// Components are the normalised texts, not the input: each count is written out, groups are
// multiplied through and charges follow "^". "Fe2(SO4)3" becomes "Fe2 S3 O12", since 3 * 1 gives
// the sulphur and 3 * 4 the oxygen. Coefficients stand in the same order as Components.
struct Balanced {
  const char* Equation;
  std::vector<std::string> Components;
  std::vector<std::string> Coefficients;
};

// The numbers are the smallest whole ones. For "C100H202", 2 molecules give 200 carbon and 404
// hydrogen, hence 200 CO2 and 202 H2O; these hold 400 + 202 = 602 oxygen, or 301 O2. With 1
// molecule the O2 would be 150.5. Charges are checked the same way: in the permanganate case both
// sides sum to 17, as -1 + 5 * 2 + 8 on the left and 2 + 5 * 3 on the right.
TEST_F(EquationTest, BalancesWithTheSmallestWholeNumbers) {
  const Balanced cases[] = {
      {DefaultEquation,
       {"K1 Mn1 O4", "H2 S1 O4", "C2 O4 H2", "K2 S1 O4", "Mn1 S1 O4", "C1 O2", "H2 O1"},
       {"2", "3", "5", "1", "2", "10", "8"}},
      {"H2 + O2 = H2O", {"H2", "O2", "H2 O1"}, {"2", "1", "2"}},
      {"C3H8 + O2 = CO2 + H2O", {"C3 H8", "O2", "C1 O2", "H2 O1"}, {"1", "5", "3", "4"}},
      {"KClO3 = KCl + O2", {"K1 Cl1 O3", "K1 Cl1", "O2"}, {"2", "2", "3"}},
      {"O3 = O2", {"O3", "O2"}, {"2", "3"}},
      {"Fe + O2 = Fe2O3", {"Fe1", "O2", "Fe2 O3"}, {"4", "3", "2"}},
      {"H2O2 = H2O + O2", {"H2 O2", "H2 O1", "O2"}, {"2", "2", "1"}},
      // Five elements, three unknowns: every element balances.
      {"NaCl + AgNO3 = AgCl + NaNO3", {"Na1 Cl1", "Ag1 N1 O3", "Ag1 Cl1", "Na1 N1 O3"}, {"1", "1", "1", "1"}},
      // A count above 99 is a count.
      {"C100H202 + O2 = CO2 + H2O", {"C100 H202", "O2", "C1 O2", "H2 O1"}, {"2", "301", "200", "202"}},
      // Groups nest, in parentheses and brackets.
      {"((H))2 + O2 = H2O", {"H2", "O2", "H2 O1"}, {"2", "1", "2"}},
      {"K4[Fe(CN)6] + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O",
       {"K4 Fe1 C6 N6", "K1 Mn1 O4", "H2 S1 O4", "K1 H1 S1 O4", "Fe2 S3 O12", "Mn1 S1 O4", "H1 N1 O3", "C1 O2",
        "H2 O1"},
       {"10", "122", "299", "162", "5", "122", "60", "60", "188"}},
      {"K4(Fe(CN)6) = K4Fe(CN)6", {"K4 Fe1 C6 N6", "K4 Fe1 C6 N6"}, {"1", "1"}},
      {"CH4 + O2 -> CO2 + H2O", {"C1 H4", "O2", "C1 O2", "H2 O1"}, {"1", "2", "1", "2"}},
      // A leading number is the user's coefficient and is passed over.
      {"2H2 + O2 = 2H2O", {"H2", "O2", "H2 O1"}, {"2", "1", "2"}},
      // Deuterium is balanced as itself.
      {"D2 + O2 = D2O", {"2H2", "O2", "2H2 O1"}, {"2", "1", "2"}},
      {"H2 + D2 = HD", {"H2", "2H2", "H1 2H1"}, {"1", "1", "2"}},
      // Charges balance like one more element.
      {"OH- + H+ = H2O", {"O1 H1^-", "H1^+", "H2 O1"}, {"1", "1", "1"}},
      {"Fe^3+ + e- = Fe^2+", {"Fe1^3+", "e^-", "Fe1^2+"}, {"1", "1", "1"}},
      {"MnO4^- + Fe+2 + H+ = Mn+2 + Fe+3 + H2O", {"Mn1 O4^-", "Fe1^2+", "H1^+", "Mn1^2+", "Fe1^3+", "H2 O1"},
       {"1", "5", "8", "1", "5", "4"}},
      {"Cr2O7^2- + H+ + e- = Cr^3+ + H2O", {"Cr2 O7^2-", "H1^+", "e^-", "Cr1^3+", "H2 O1"},
       {"1", "14", "6", "2", "7"}},
      {"NH4^+ + OH- = NH3 + H2O", {"N1 H4^+", "O1 H1^-", "N1 H3", "H2 O1"}, {"1", "1", "1", "1"}},
  };
  for (const Balanced& c : cases) {
    SCOPED_TRACE(c.Equation);
    const TBalanceResult result = BalanceEquation(c.Equation);
    EXPECT_EQ(result.ComponentTexts, c.Components);
    EXPECT_EQ(result.CoefficientTexts, c.Coefficients);
    // A solved equation carries no message, so any text here means that the balance failed.
    EXPECT_EQ(result.Message, "");
  }
}

// Gives count components on one side with no equals sign; a count of 1 gives just "H2". It is used
// on both sides of the limit: 19 components are still read, 20 are refused.
std::string ManyTerms(int count) {
  std::string text = "H2";
  for (int i = 1; i < count; ++i) text += " + H2";
  return text;
}

// An equation whose components can all be read, but which has no balance or more than one.
struct Unsolvable {
  const char* Name;
  std::string Equation;
  std::vector<std::string> Components;
};

// Not solvable covers too many answers as well as none. "C + O2 = CO + CO2" balances as 3, 2, 2, 1
// and also as 4, 3, 2, 2, which are not multiples of each other, so neither is given. The
// components are still listed, as the caller shows them without coefficients.
TEST_F(EquationTest, ListsTheComponentsOfAnEquationWithoutAUniqueBalance) {
  const Unsolvable cases[] = {
      {"more unknowns than elements", "C + O2 = CO + CO2", {"C1", "O2", "C1 O1", "C1 O2"}},
      {"different elements on both sides", "H2 = O2", {"H2", "O2"}},
      {"contradicting equations", "H2O = H2O2", {"H2 O1", "H2 O2"}},
      {"dependent equations", "H2 + O2 = H2O + H2O2", {"H2", "O2", "H2 O1", "H2 O2"}},
      {"an element that cannot balance", "NaCl + AgNO3 = AgCl + NaNO3Cl",
       {"Na1 Cl1", "Ag1 N1 O3", "Ag1 Cl1", "Na1 N1 O3 Cl1"}},
      {"a charge that cannot balance", "Na+ = Na", {"Na1^+", "Na1"}},
      {"the first component takes no part", "He + H2 + O2 = H2O", {"He1", "H2", "O2", "H2 O1"}},
      {"a single component", "H2O", {"H2 O1"}},
      {"nineteen components", ManyTerms(19), std::vector<std::string>(19, "H2")},
  };
  for (const Unsolvable& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBalanceResult result = BalanceEquation(c.Equation);
    EXPECT_EQ(result.ComponentTexts, c.Components);
    EXPECT_FALSE(result.Solved());
    EXPECT_TRUE(result.CoefficientTexts.empty());
    EXPECT_EQ(result.Message, EquationNotSolvable);
  }
  // The other tests compare with the constant, so this is the line that notices a change to its
  // wording.
  EXPECT_EQ(std::string(EquationNotSolvable), "Gleichung nicht l\u00f6sbar !");
}

// An equation that is turned down with a message of its own instead of the general one for
// unsolvable equations.
struct Refused {
  const char* Name;
  std::string Equation;
  std::string Message;
};

// Messages are compared whole. They name a component by its place, counted from 1 across both
// sides, and quote it as written; a control character is quoted as an escape, so that it cannot
// act on a terminal.
TEST_F(EquationTest, RefusesWhatItCannotReadWithAMessageNamingTheComponent) {
  // "Fe3+" could mean three iron atoms with one charge or one iron atom with three, so the reader
  // asks for a clearer form instead of choosing.
  const std::string ambiguous =
      "a sign right after a count is ambiguous: write the charge after \"^\", as in \"Fe^3+\" or \"NH4^+\", or the "
      "sign before its magnitude, as in \"Fe+3\".";
  const Refused cases[] = {
      {"unknown element", "Xy + O2 = XyO2", "Component 1 (\"Xy\"): \"Xy\" is not an element."},
      {"unknown element in a group", "Ca(Ox)2 = Ca", "Component 1 (\"Ca(Ox)2\"): \"Ox\" is not an element."},
      {"query atom", "Q2 = Q2", "Component 1 (\"Q2\"): \"Q\" is not an element."},
      {"count too large", "C999999999H2 + O2 = CO2 + H2O",
       "Component 1 (\"C999999999H2\"): the count 999999999 is above 1000000."},
      {"amount too large", "(C1000000)2 = C", "Component 1 (\"(C1000000)2\"): it holds more than 1000000 atoms of C."},
      {"sign after a count", "Fe3+ + e- = Fe2+", "Component 1 (\"Fe3+\"): " + ambiguous},
      {"sign after a group count", "Ca(OH)2- = Ca", "Component 1 (\"Ca(OH)2-\"): " + ambiguous},
      {"plus without blanks", "KMnO4+H2SO4",
       "Component 1 (\"KMnO4+H2SO4\"): \"+\" inside a component: components are separated by \" + \" with a blank on "
       "each side."},
      {"arrow without blanks", "CH4 + O2->CO2",
       "Component 2 (\"O2->CO2\"): \"->\" separates the sides with a blank on each side."},
      {"equals without blanks", "H2=H2", "Component 1 (\"H2=H2\"): \"=\" separates the sides with a blank on each side."},
      {"range", "C2-5H12 = C", "Component 1 (\"C2-5H12\"): a charge stands at the end of the component."},
      {"charge inside a group", "(OH-)2 = O2H2",
       "Component 1 (\"(OH-)2\"): a charge stands at the end of the component, not inside a group."},
      {"caret without sign", "Fe^3 = Fe", "Component 1 (\"Fe^3\"): a charge after \"^\" ends with its sign, as in \"Fe^3+\"."},
      {"open group", "Ca(OH2 = H2O", "Component 1 (\"Ca(OH2\"): a \"(\" has no \")\"."},
      {"closing without opening", "H2O] = H2O", "Component 1 (\"H2O]\"): a \"]\" has no \"[\"."},
      {"mismatched brackets", "K4[Fe(CN)6) = K", "Component 1 (\"K4[Fe(CN)6)\"): a \")\" has no \"(\"."},
      {"empty component", "H2 +  = H2O", "Component 2 (\"\"): it holds no formula."},
      {"electron without charge", "e + H+ = H", "Component 1 (\"e\"): an electron is written \"e-\"."},
      {"state in parentheses", "H2O(l) = H2O", "Component 1 (\"H2O(l)\"): \"l\" is not an element."},
      {"control character quoted", std::string("H2\x1B[2J = H2"),
       "Component 1 (\"H2\\x1B[2J\"): the character \"\\x1B\" is not part of a formula."},
      {"two equals signs", "H2 = H2 = H2", TwoSeparatorsMessage},
      {"equals and arrow", "H2 = H2 -> H2", TwoSeparatorsMessage},
      {"twenty components", ManyTerms(20), TooManyTermsMessage},
      // Four counts without common factors: the balance needs their product, beyond 64 bits.
      {"coefficients beyond 64 bits", "H999983 + O999979 + C999961 + N999959 = HOCN", CoefficientsTooLargeMessage},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBalanceResult result = BalanceEquation(c.Equation);
    EXPECT_EQ(result.Message, c.Message);
    EXPECT_FALSE(result.Solved());
    EXPECT_TRUE(result.CoefficientTexts.empty());
  }
}

// The limit lies between 30 and 31 different elements, and both sides of it are tested.
TEST_F(EquationTest, MoreThanThirtyElementsAreReported) {
  // Elements 1..Split on the left, Split + 1..Last on the right, as "H1He1Li1...".
  auto equation = [](int split, int last) {
    std::string text;
    for (int z = 1; z <= last; ++z) {
      // The separator goes in just before the first element of the right side: a split of 1 and a
      // last of 3 give "H1 = He1Li1".
      if (z == split + 1) text += " = ";
      text += ElementToSymbol(static_cast<std::uint8_t>(z)) + "1";
    }
    return text;
  };
  const TBalanceResult thirtyOne = BalanceEquation(equation(16, 31));
  EXPECT_EQ(thirtyOne.Message, TooManyElementsMessage);
  // Both components had been read when the limit was found, so they are still listed.
  EXPECT_EQ(thirtyOne.ComponentTexts.size(), 2u);
  // Thirty elements pass the limit. The answer is then "not solvable", because no element stands
  // on both sides.
  EXPECT_EQ(BalanceEquation(equation(15, 30)).Message, EquationNotSolvable);
}

// An empty equation gives no message and yet is not solved, so an empty message alone does not
// mean success. The command puts its own message in this place.
TEST_F(EquationTest, EmptyEquationDoesNothing) {
  const TBalanceResult result = BalanceEquation("");
  EXPECT_TRUE(result.ComponentTexts.empty());
  EXPECT_TRUE(result.Message.empty());
  EXPECT_FALSE(result.Solved());
}

TEST_F(EquationTest, SplitsAtBlankedSeparatorsAndTracksTheSide) {
  const auto terms = SplitEquation("2H2 + O2 = 2H2O + X");
  ASSERT_EQ(terms.size(), 4u);
  EXPECT_EQ(terms[0].Text, "2H2");
  // A separator takes its first blank and its sign with it; the blank after the sign stays at the
  // front of the next term.
  EXPECT_EQ(terms[1].Text, " O2");
  EXPECT_EQ(terms[2].Text, " 2H2O");
  EXPECT_EQ(terms[3].Text, " X");
  // The side is a sign, 1 for the left and -1 for the right, and it changes at "=" or "->", not at
  // "+".
  EXPECT_EQ(terms[0].Side, 1);
  EXPECT_EQ(terms[1].Side, 1);
  EXPECT_EQ(terms[2].Side, -1);
  EXPECT_EQ(terms[3].Side, -1);
  const auto arrow = SplitEquation("A -> B + C");
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_EQ(arrow[1].Text, " B");
  // The last term before the arrow is marked as the one that closes its side.
  EXPECT_TRUE(arrow[0].EndsSide);
  EXPECT_EQ(arrow[1].Side, -1);
  // Without blanks around it the "=" is no separator, and the text stays one term.
  EXPECT_EQ(SplitEquation("A=B").size(), 1u);
  EXPECT_TRUE(SplitEquation("").empty());
}

// Positions count from 1, so 0 is free to mean "not found". The start is included: from 3 the
// match at 3 is found, from 4 the next one at 8. Starts below 1 begin at the front, and a start
// past the end finds nothing.
TEST(FindFromTest, SearchesFromStartWithoutTheLastCharacter) {
  const std::string text = "ab + cd + e";  // " + " at 3 and 8
  EXPECT_EQ(FindFrom(0, text, " + "), 3);
  EXPECT_EQ(FindFrom(-5, text, " + "), 3);
  EXPECT_EQ(FindFrom(3, text, " + "), 3);
  EXPECT_EQ(FindFrom(4, text, " + "), 8);
  EXPECT_EQ(FindFrom(9, text, " + "), 0);
  EXPECT_EQ(FindFrom(0, text, " = "), 0);
  // The last character is outside the searched part.
  EXPECT_EQ(FindFrom(1, "a +", " +"), 0);
  // Start 0 searches the whole text, last character included, so the same " +" that start 1 misses
  // is found at 2.
  EXPECT_EQ(FindFrom(0, "a +", " +"), 2);
  EXPECT_EQ(FindFrom(50, text, " + "), 0);
}

// Each component gets a line of its own, with a tab before the coefficient; success returns 0 and
// leaves the error stream empty.
TEST_F(EquationTest, BalanceCommandWritesComponentsAndCoefficients) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunBalanceCommand("H2 + O2 = H2O", out, err), 0);
  EXPECT_EQ(out.str(), "H2\t2\nO2\t1\nH2 O1\t2\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(EquationTest, BalanceCommandFailsWithTheMessage) {
  struct TCase {
    const char* Equation;
    const char* Out;
    std::string Err;
  };
  const TCase cases[] = {
      {"C + O2 = CO + CO2", "C1\nO2\nC1 O1\nC1 O2\n", std::string(EquationNotSolvable) + "\n"},
      {"Xy + O2 = XyO2", "", "Component 1 (\"Xy\"): \"Xy\" is not an element.\n"},
      {"", "", std::string(NoEquationMessage) + "\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Equation);
    // Fresh streams for each case: shared ones would still hold the text of the cases before.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunBalanceCommand(c.Equation, out, err), 1);
    EXPECT_EQ(out.str(), c.Out);
    EXPECT_EQ(err.str(), c.Err);
  }
}

}  // namespace
}  // namespace kelsor
