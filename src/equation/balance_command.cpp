/*
 * Balances an equation given as text or as command-line arguments, writing the components to one
 * stream and the failure message to another, so that the output can be piped without messages in
 * it.
 */
#include "equation/balance_command.h"

#include <cstddef>
#include <cstring>
#include <iostream>
#include <ostream>

#include "chem/element_table.h"
#include "equation/equation.h"

namespace kelsor {

int RunBalanceCommand(const std::string& equation, std::ostream& out, std::ostream& err) {
  if (equation.empty()) {
    err << NoEquationMessage << '\n';
    return 1;
  }
  const TBalanceResult result = BalanceEquation(equation);
  for (std::size_t k = 0; k < result.ComponentTexts.size(); ++k) {
    out << result.ComponentTexts[k];
    // CoefficientTexts runs parallel to ComponentTexts and is read only for a solved equation.
    if (result.Solved()) out << '\t' << result.CoefficientTexts[k];
    out << '\n';
  }
  if (!result.Solved()) {
    err << result.Message << '\n';
    return 1;
  }
  return 0;
}

bool IsBalanceCommandLine(int argc, const char* const* argv) {
  return argc >= 2 && std::strcmp(argv[1], BalanceOption) == 0;
}

int RunBalanceFromCommandLine(int argc, const char* const* argv) {
  // Counts arguments only: an empty quoted equation passes here and is answered with 1 by
  // RunBalanceCommand, not with the usage line and 2.
  if (argc < 3) {
    std::cerr << "usage: kelsor --balance \"EQUATION\"\n"
                 "Balances a chemical equation such as \"H2 + O2 = H2O\": one line per component"
                 " with its coefficient.\n";
    return 2;
  }
  std::string equation = argv[2];
  for (int i = 3; i < argc; ++i) {
    equation += ' ';
    equation += argv[i];
  }
  LoadElementTable();
  return RunBalanceCommand(equation, std::cout, std::cerr);
}

}  // namespace kelsor
