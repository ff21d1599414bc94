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

struct Balanced {
  const char* Equation;
  std::vector<std::string> Components;
  std::vector<std::string> Coefficients;
};

TEST_F(EquationTest, BalancesEquations) {
  const Balanced cases[] = {
      {DefaultEquation,
       {"K1 Mn1 O4", "H2 S1 O4", "C2 O4 H2", "K2 S1 O4", "Mn1 S1 O4", "C1 O2", "H2 O1"},
       {"2", "3", "5", "1", "2", "10", "8"}},
      {"H2 + O2 = H2O", {"H2", "O2", "H2 O1"}, {"2", "1", "2"}},
      {"C3H8 + O2 = CO2 + H2O", {"C3 H8", "O2", "C1 O2", "H2 O1"}, {"1", "5", "3", "4"}},
      {"KClO3 = KCl + O2", {"K1 Cl1 O3", "K1 Cl1", "O2"}, {"2", "2", "3"}},
      {"O3 = O2", {"O3", "O2"}, {"2", "3"}},
      // One scaling pass: 1, 0.75, 0.5 divided by 0.5.
      {"Fe + O2 = Fe2O3", {"Fe1", "O2", "Fe2 O3"}, {"2", "1.5", "1"}},
      {"H2O2 = H2O + O2", {"H2 O2", "H2 O1", "O2"}, {"2", "2", "1"}},
      // Five elements, three unknowns: the equations beyond the matrix agree with the solution.
      {"NaCl + AgNO3 = AgCl + NaNO3", {"Na1 Cl1", "Ag1 N1 O3", "Ag1 Cl1", "Na1 N1 O3"},
       {"1", "1", "1", "1"}},
  };
  for (const Balanced& c : cases) {
    SCOPED_TRACE(c.Equation);
    const TBalanceResult result = BalanceEquation(c.Equation);
    EXPECT_EQ(result.ComponentTexts, c.Components);
    EXPECT_EQ(result.CoefficientTexts, c.Coefficients);
    EXPECT_TRUE(result.Message.empty());
  }
}

struct Unsolvable {
  const char* Name;
  std::string Equation;
  std::vector<std::string> Components;
  const char* Message;
};

std::string ManyTerms(int count) {
  std::string text = "H2";
  for (int i = 1; i < count; ++i) text += " + H2";
  return text;
}

TEST_F(EquationTest, ReportsEquationsWithoutASolution) {
  const Unsolvable cases[] = {
      {"more unknowns than elements", "C + O2 = CO + CO2", {"C1", "O2", "C1 O1", "C1 O2"},
       EquationNotSolvable},
      {"no blanks around the plus: one component", "KMnO4+H2SO4", {"K1 Mn1 O8 H2 S1"},
       EquationNotSolvable},
      {"different elements on both sides", "H2 = O2", {"H2", "O2"}, EquationNotSolvable},
      // The hydrogen and the oxygen equation differ in their right-hand side only.
      {"contradicting repeated equation", "H2O = H2O2", {"H2 O1", "H2 O2"}, EquationNotSolvable},
      // Three unknowns, two elements that are multiples: no unique answer.
      {"dependent equations", "H2 + O2 = H2O + H2O2", {"H2", "O2", "H2 O1", "H2 O2"},
       EquationNotSolvable},
      // Five elements, three unknowns: the nitrogen equation, left out of the full matrix,
      // does not hold for the solution of the first three (1, 0, 0, 1).
      {"equation beyond the matrix contradicts", "NaCl + AgNO3 = AgCl + NaNO3Cl",
       {"Na1 Cl1", "Ag1 N1 O3", "Ag1 Cl1", "Na1 N1 O3 Cl1"}, EquationNotSolvable},
      {"twenty components", ManyTerms(20), {}, TooManyTermsMessage},
  };
  for (const Unsolvable& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBalanceResult result = BalanceEquation(c.Equation);
    EXPECT_EQ(result.ComponentTexts, c.Components);
    EXPECT_FALSE(result.Solved());
    EXPECT_TRUE(result.CoefficientTexts.empty());
    EXPECT_EQ(result.Message, c.Message);
  }
  EXPECT_EQ(std::string(EquationNotSolvable), "Gleichung nicht l\u00f6sbar !");
}

TEST_F(EquationTest, NineteenComponentsAreAccepted) {
  const TBalanceResult result = BalanceEquation(ManyTerms(19));
  EXPECT_EQ(result.ComponentTexts.size(), 19u);
  EXPECT_EQ(result.Message, EquationNotSolvable);  // 18 unknowns, one element
}

TEST_F(EquationTest, MoreThanThirtyElementsAreReported) {
  // Elements 1..Split on the left, Split + 1..Last on the right, as "H1He1Li1...".
  auto equation = [](int split, int last) {
    std::string text;
    for (int z = 1; z <= last; ++z) {
      if (z == split + 1) text += " = ";
      text += ElementToSymbol(static_cast<std::uint8_t>(z)) + "1";
    }
    return text;
  };
  const TBalanceResult thirtyOne = BalanceEquation(equation(16, 31));
  EXPECT_EQ(thirtyOne.Message, TooManyElementsMessage);
  EXPECT_EQ(thirtyOne.ComponentTexts.size(), 2u);
  EXPECT_EQ(BalanceEquation(equation(15, 30)).Message, EquationNotSolvable);
}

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
  EXPECT_EQ(terms[1].Text, " O2");
  EXPECT_EQ(terms[2].Text, " 2H2O");
  EXPECT_EQ(terms[3].Text, " X");
  EXPECT_EQ(terms[0].Side, 1);
  EXPECT_EQ(terms[1].Side, 1);
  EXPECT_EQ(terms[2].Side, -1);
  EXPECT_EQ(terms[3].Side, -1);
  EXPECT_EQ(SplitEquation("A=B").size(), 1u);
  EXPECT_TRUE(SplitEquation("").empty());
}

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
  EXPECT_EQ(FindFrom(0, "a +", " +"), 2);
  EXPECT_EQ(FindFrom(50, text, " + "), 0);
}

TEST(CoefficientTextTest, GeneralFormatWithDecimalSeparator) {
  EXPECT_EQ(CoefficientToText(8), "8");
  EXPECT_EQ(CoefficientToText(1.5), "1.5");
  EXPECT_EQ(CoefficientToText(1.5, ','), "1,5");
  EXPECT_EQ(CoefficientToText(1.0 / 3), "0.333333333333333");
}

TEST_F(EquationTest, BalanceCommandWritesComponentsAndCoefficients) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunBalanceCommand("H2 + O2 = H2O", out, err), 0);
  EXPECT_EQ(out.str(), "H2\t2\nO2\t1\nH2 O1\t2\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(EquationTest, BalanceCommandFailsWithTheMessage) {
  {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_NE(RunBalanceCommand("C + O2 = CO + CO2", out, err), 0);
    EXPECT_EQ(out.str(), "C1\nO2\nC1 O1\nC1 O2\n");
    EXPECT_EQ(err.str(), std::string(EquationNotSolvable) + "\n");
  }
  {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_NE(RunBalanceCommand("", out, err), 0);
    EXPECT_EQ(err.str(), std::string(NoEquationMessage) + "\n");
  }
}

}  // namespace
}  // namespace kelsor
