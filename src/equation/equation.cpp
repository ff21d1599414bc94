#include "equation/equation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

#include "equation/matrix.h"

namespace kelsor {

int FindFrom(int start, const std::string& text, const std::string& pattern) {
  if (start <= 0) {
    const std::size_t found = text.find(pattern);
    return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
  }
  const int length = static_cast<int>(text.size());
  if (start > length) return 0;
  // From position Start, one character shorter than the rest of the text.
  const std::string part = text.substr(static_cast<std::size_t>(start - 1),
                                       static_cast<std::size_t>(length - start));
  const std::size_t found = part.find(pattern);
  return found == std::string::npos ? 0 : static_cast<int>(found) + start;
}

std::vector<TEquationTerm> SplitEquation(const std::string& text) {
  std::vector<TEquationTerm> terms;
  if (text.empty()) return terms;
  const int length = static_cast<int>(text.size());
  int start = 0;
  int side = 1;
  auto piece = [&text](int from, int end) {  // positions from..end - 1, 1-based
    from = std::max(from, 1);
    if (end <= from) return std::string();
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(end - from));
  };
  for (;;) {
    const int d = FindFrom(start, text, " + ");
    const int e = FindFrom(start, text, " = ");
    bool found = true;
    bool endedAtEquals = false;
    std::string component;
    if (d > 0 && (e == 0 || e > d)) {
      component = piece(start, d);
      start = d + 2;
    } else if (e > 0) {
      component = piece(start, e);
      start = e + 2;
      endedAtEquals = true;
    } else {
      component = piece(start, length + 1);
      start = length;
      found = false;
    }
    terms.push_back({component, side});
    if (endedAtEquals && side == 1) side = -1;
    if (!found) break;
  }
  return terms;
}

std::vector<std::uint8_t> CollectElementCodes(const std::vector<TFormula>& components) {
  std::vector<std::uint8_t> codes;
  for (const TFormula& formula : components)
    for (int i = 0; i < formula.EntryCount; ++i)
      if (std::find(codes.begin(), codes.end(), formula.Elements[i]) == codes.end())
        codes.push_back(formula.Elements[i]);
  return codes;
}

namespace {

/// Relative rounding noise of the elimination: a coefficient this close to a whole number is
/// that number, and an element whose amounts on both sides differ by no more balances.
constexpr double WholeNumberNoise = 1e-9;

/// Every element balances: the amounts on both sides agree up to rounding.
bool Balances(const std::vector<TFormula>& components, const std::vector<int>& sides,
              const std::vector<double>& coefficients, const std::vector<std::uint8_t>& codes) {
  for (std::uint8_t code : codes) {
    double sum = 0;
    double scale = 0;
    for (std::size_t k = 0; k < components.size(); ++k) {
      const double term = coefficients[k] * sides[k] * AmountOf(components[k], code);
      sum += term;
      scale += std::fabs(term);
    }
    if (std::fabs(sum) > WholeNumberNoise * scale) return false;
  }
  return true;
}

}  // namespace

bool ComputeCoefficients(const std::vector<TFormula>& components, const std::vector<int>& sides,
                         std::vector<double>& coefficients) {
  coefficients.clear();
  const int termCount = static_cast<int>(components.size());
  const int n = termCount - 1;
  const std::vector<std::uint8_t> codes = CollectElementCodes(components);
  if (n < 1 || n > static_cast<int>(codes.size()) || static_cast<int>(sides.size()) != termCount)
    return false;

  // The first component is the reference: coefficient 1, its amounts on the right-hand side.
  TMatrix matrix(n);
  std::vector<double> rhs(static_cast<std::size_t>(n), 0.0);
  int row = 0;
  for (std::uint8_t code : codes) {
    // Further equations than rows stay out of the matrix; the final check covers them.
    if (row >= n) break;
    auto& target = matrix.Rows[static_cast<std::size_t>(row)];
    rhs[static_cast<std::size_t>(row)] = -AmountOf(components[0], code);
    for (int k = 1; k < termCount; ++k)
      target[static_cast<std::size_t>(k - 1)] =
          AmountOf(components[static_cast<std::size_t>(k)], code) * sides[static_cast<std::size_t>(k)];
    if (matrix.RowMultiple(row, rhs) == 0) ++row;
  }
  // A repeated equation leaves fewer independent ones than unknowns.
  if (row < n) return false;
  if (!matrix.Solve(rhs)) return false;

  std::vector<double> result;
  result.reserve(static_cast<std::size_t>(termCount));
  result.push_back(1.0);
  result.insert(result.end(), rhs.begin(), rhs.end());

  // Dividing by the smallest fractional part makes the coefficients whole in one pass for the
  // usual equations (a half becomes 1, so 1.5 becomes 3).
  double smallestFraction = 1;
  for (double c : result) {
    double whole;
    const double fraction = std::modf(std::fabs(c), &whole);
    if (fraction < smallestFraction && fraction > 1e-8) smallestFraction = fraction;
  }
  for (double& c : result) {
    c /= smallestFraction;
    // Rounding in the elimination leaves whole coefficients a few units of the last digit
    // off (8.0000000000000071); such noise is not part of the answer.
    const double whole = std::nearbyint(c);
    if (std::fabs(c - whole) <= WholeNumberNoise * std::max(1.0, std::fabs(c))) c = whole;
  }

  if (!Balances(components, sides, result, codes)) return false;
  coefficients = std::move(result);
  return true;
}

std::string CoefficientToText(double value, char decimalSeparator) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::general, 15);
  std::string text = error == std::errc() ? std::string(buffer, end) : std::string("?");
  if (text == "-0") text = "0";
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

TBalanceResult BalanceEquation(const std::string& equation, char decimalSeparator) {
  TBalanceResult result;
  if (equation.empty()) return result;

  const std::vector<TEquationTerm> terms = SplitEquation(equation);
  if (static_cast<int>(terms.size()) > MaxEquationTerms) {
    result.Message = TooManyTermsMessage;
    return result;
  }
  std::vector<int> sides;
  for (const TEquationTerm& term : terms) {
    result.Components.push_back(TFormula::CreateFromText(term.Text));
    result.ComponentTexts.push_back(FormulaToText(result.Components.back()));
    sides.push_back(term.Side);
  }
  if (static_cast<int>(CollectElementCodes(result.Components).size()) > MaxEquationElements) {
    result.Message = TooManyElementsMessage;
    return result;
  }

  std::vector<double> coefficients;
  if (!ComputeCoefficients(result.Components, sides, coefficients)) {
    result.Message = EquationNotSolvable;
    return result;
  }
  result.Coefficients = coefficients;
  for (double c : coefficients) result.CoefficientTexts.push_back(CoefficientToText(c, decimalSeparator));
  return result;
}

}  // namespace kelsor
