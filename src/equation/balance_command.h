#pragma once
// The command-line front of the equation balancer: `kelsor --balance "EQUATION"`.

#include <iosfwd>
#include <string>

namespace kelsor {

/// Message of the command when the equation text is empty.
inline constexpr const char* NoEquationMessage = "No equation given.";

/// Balances Equation and writes one line per component to Out: its formula text, a tab and
/// its coefficient. Answers 0. When the equation cannot be balanced, the lines hold only the
/// components, the message goes to Err and the answer is 1 (also for an empty equation).
int RunBalanceCommand(const std::string& equation, std::ostream& out, std::ostream& err);

}  // namespace kelsor
