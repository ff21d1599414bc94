#pragma once
// Balancing a chemical equation: the text is split into components, each read as a formula with
// an optional charge, and the smallest whole-number coefficients that balance every element,
// every isotope written as such ("D") and the charge are found exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "equation/component.h"

namespace kelsor {

inline constexpr int MaxEquationTerms = 19;
inline constexpr int MaxEquationElements = 30;

inline constexpr const char* DefaultEquation = "KMnO4 + H2SO4 + C2O4H2 = K2SO4 + MnSO4 + CO2 + H2O";
/// Shown when no unique set of coefficients balances the equation.
inline constexpr const char* EquationNotSolvable = "Gleichung nicht l\xC3\xB6sbar !";
inline constexpr const char* TooManyTermsMessage = "The equation has more than 19 components.";
inline constexpr const char* TooManyElementsMessage = "The equation has more than 30 elements.";
inline constexpr const char* TwoSeparatorsMessage =
    "The equation has more than one \"=\" (or \"->\"); it has two sides.";
inline constexpr const char* CoefficientsTooLargeMessage =
    "The coefficients of this equation are too large to be computed exactly.";

/// Position (1-based) of Pattern in Text, 0 when absent. With Start > 0 only the part from
/// position Start up to the character before the last is searched; the position is still one
/// of the whole text.
int FindFrom(int start, const std::string& text, const std::string& pattern);

/// One component of an equation: its text as written and its side, +1 left of "=", -1 right.
struct TEquationTerm {
  std::string Text;
  int Side = 1;
  /// The component ended at "=" or "->".
  bool EndsSide = false;
};

/// Splits an equation at " + " and at " = " or " -> " (a blank on each side). A text without a
/// separator is a single component; an empty text gives none.
std::vector<TEquationTerm> SplitEquation(const std::string& text);

/// What the equation dialog shows after Calculate.
struct TBalanceResult {
  std::vector<TComponent> Components;
  /// One line per component, as ComponentToText writes it; empty when a component was refused.
  std::vector<std::string> ComponentTexts;
  /// One per component when solved, else empty: the smallest whole numbers, the first positive.
  std::vector<std::int64_t> Coefficients;
  std::vector<std::string> CoefficientTexts;
  /// The message to show; empty when solved or when the equation text is empty.
  std::string Message;

  bool Solved() const { return !Coefficients.empty(); }
};

/// Balances Equation. An empty text gives an empty result without a message; a component that
/// does not read as a formula gives a message naming it ("Component 2 (\"OH-+\"): ...").
TBalanceResult BalanceEquation(const std::string& equation);

}  // namespace kelsor
