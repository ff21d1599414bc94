#pragma once
// The command-line front of the equation balancer: `kelsor --balance "EQUATION"`.

#include <iosfwd>
#include <string>

namespace kelsor {

/// Message of the command when the equation text is empty.
inline constexpr const char* NoEquationMessage = "No equation given.";

/// Balances Equation and writes one line per component to Out: its formula text, a tab and
/// its coefficient. Answers 0. When the equation has no single balance, the lines hold only the
/// components; when a component cannot be read, there are none. The message goes to Err and the
/// answer is 1 (also for an empty equation).
int RunBalanceCommand(const std::string& equation, std::ostream& out, std::ostream& err);

/// The first argument that asks for the balancer.
inline constexpr const char* BalanceOption = "--balance";

/// Whether the command line asks for the balancer: its first argument is "--balance".
bool IsBalanceCommandLine(int argc, const char* const* argv);

/// `kelsor --balance "EQUATION"`: loads the built-in element table and runs RunBalanceCommand on
/// standard output and error. The arguments after the option are joined with blanks, so an
/// equation the shell split at its blanks reads as typed. Answers 0 when solved, 1 when not,
/// 2 (with a usage line) when no equation follows the option.
int RunBalanceFromCommandLine(int argc, const char* const* argv);

}  // namespace kelsor
