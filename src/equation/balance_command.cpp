#include "equation/balance_command.h"

#include <cstddef>
#include <ostream>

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
    if (result.Solved()) out << '\t' << result.CoefficientTexts[k];
    out << '\n';
  }
  if (!result.Solved()) {
    err << result.Message << '\n';
    return 1;
  }
  return 0;
}

}  // namespace kelsor
