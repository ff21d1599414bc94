// `kelsor --balance "EQUATION"` through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equation/balance_command.h"
#include "equation/equation.h"
#include "support/run_kelsor.h"
#include "support/temp_folder.h"

namespace kelsor {
namespace {

using testing::RunKelsor;
using testing::TTempFolder;

// One run of the program: its arguments, and the exact exit status and output expected from it.
struct TBalanceRunCase {
  const char* Name;
  std::vector<std::string> Arguments;
  int Status;
  std::string Out;
  std::string Err;
};

// An equation that is read but has no unique balance still lists its components on standard
// output, with the message on standard error. One that cannot be read leaves standard output
// empty. Both end with status 1.
TEST(BalanceBinaryTest, AnswersWithCoefficientsOrTheMessage) {
  const std::string notSolvable = std::string(EquationNotSolvable) + "\n";
  const TBalanceRunCase cases[] = {
      {"quoted equation", {"--balance", "H2 + O2 = H2O"}, 0, "H2\t2\nO2\t1\nH2 O1\t2\n", ""},
      // The shell split the equation at its blanks: the words are joined again.
      {"unquoted equation", {"--balance", "O3", "=", "O2"}, 0, "O3\t2\nO2\t3\n", ""},
      {"unsolvable", {"--balance", "C + O2 = CO + CO2"}, 1, "C1\nO2\nC1 O1\nC1 O2\n", notSolvable},
      {"empty equation", {"--balance", ""}, 1, "", std::string(NoEquationMessage) + "\n"},
      {"charges and an arrow", {"--balance", "OH- + H+ -> H2O"}, 0, "O1 H1^-\t1\nH1^+\t1\nH2 O1\t1\n", ""},
      {"unknown element", {"--balance", "Xy + O2 = XyO2"}, 1, "", "Component 1 (\"Xy\"): \"Xy\" is not an element.\n"},
      {"count too large", {"--balance", "C999999999H2 + O2 = CO2 + H2O"}, 1, "",
       "Component 1 (\"C999999999H2\"): the count 999999999 is above 1000000.\n"},
  };
  TTempFolder folder;
  for (const TBalanceRunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto run = RunKelsor(folder, c.Arguments);
    // The status is compared first, but a mismatch does not stop the case: both outputs are still
    // compared and reported.
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, c.Err);
  }
}

// A missing argument is a usage error with status 2, unlike the empty string given as an equation,
// which ends with status 1.
TEST(BalanceBinaryTest, WithoutAnEquationPrintsUsage) {
  TTempFolder folder;
  const auto run = RunKelsor(folder, {"--balance"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  // Only the start of the usage text is fixed; the rest may change freely.
  EXPECT_NE(run.Err.find("usage: kelsor --balance"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace kelsor
