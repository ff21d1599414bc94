#pragma once
// Balancing a chemical equation: the text is split into components, each parsed as a molecular
// formula, and the coefficients that balance every element are found by solving a linear system
// with the first component's coefficient fixed to 1.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/formula.h"

namespace kelsor {

inline constexpr int MaxEquationTerms = 19;
inline constexpr int MaxEquationElements = 30;

inline constexpr const char* DefaultEquation = "KMnO4 + H2SO4 + C2O4H2 = K2SO4 + MnSO4 + CO2 + H2O";
/// Shown when no unique set of coefficients balances the equation.
inline constexpr const char* EquationNotSolvable = "Gleichung nicht l\xC3\xB6sbar !";
inline constexpr const char* TooManyTermsMessage = "The equation has more than 19 components.";
inline constexpr const char* TooManyElementsMessage = "The equation has more than 30 elements.";

/// Position (1-based) of Pattern in Text, 0 when absent. With Start > 0 only the part from
/// position Start up to the character before the last is searched; the position is still one
/// of the whole text.
int FindFrom(int start, const std::string& text, const std::string& pattern);

/// One component of an equation: its text as written and its side, +1 left of "=", -1 right.
struct TEquationTerm {
  std::string Text;
  int Side = 1;
};

/// Splits an equation at " + " and " = " (a blank on each side). A text without a separator is
/// a single component; an empty text gives none.
std::vector<TEquationTerm> SplitEquation(const std::string& text);

/// Every distinct element byte of the components' entries, in order of first appearance.
std::vector<std::uint8_t> CollectElementCodes(const std::vector<TFormula>& components);

/// Coefficients that balance the components, Sides holding +1 or -1 per component: the first
/// is 1, the others solve the element equations, and all are then divided by the smallest
/// fractional part among them (one pass); a result within rounding noise of a whole number
/// becomes that number. False when no unique solution exists (fewer
/// independent element equations than unknowns, fewer than two components, a pivot that cannot
/// be repaired) or when the solution leaves an element unbalanced.
bool ComputeCoefficients(const std::vector<TFormula>& components, const std::vector<int>& sides,
                         std::vector<double>& coefficients);

/// A coefficient in general format: up to 15 significant digits, no trailing zeros.
std::string CoefficientToText(double value, char decimalSeparator = '.');

/// What the equation dialog shows after Calculate.
struct TBalanceResult {
  std::vector<TFormula> Components;
  /// One line per component, as FormulaToText writes it.
  std::vector<std::string> ComponentTexts;
  /// One per component when solved, else empty.
  std::vector<double> Coefficients;
  std::vector<std::string> CoefficientTexts;
  /// The message to show; empty when solved or when the equation text is empty.
  std::string Message;

  bool Solved() const { return !Coefficients.empty(); }
};

/// Balances Equation. An empty text gives an empty result without a message.
TBalanceResult BalanceEquation(const std::string& equation, char decimalSeparator = '.');

}  // namespace kelsor
