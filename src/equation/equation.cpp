/*
 * Turns the text of a chemical equation into whole-number coefficients by treating it as a
 * homogeneous linear system. SplitEquation cuts the text into terms that carry their side as a
 * sign, BalanceEquation parses them and builds rows of signed amounts, and SmallestWholeSolution
 * does the arithmetic. A refused equation gets a Message and keeps Coefficients empty.
 */
#include "equation/equation.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "chem/line_source.h"
#include "chem/quoted_text.h"
#include "equation/whole_numbers.h"

namespace kelsor {

int FindFrom(int start, const std::string& text, const std::string& pattern) {
  // Start 0 searches the whole text, last character included, so a first separator at the very
  // end, as in "A + ", is still found.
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
  // Found counts from 0 within the part, whose first character is position Start. In "A + B" with
  // Start 2 the part is " + ", found is 0 and the result is 2.
  return found == std::string::npos ? 0 : static_cast<int>(found) + start;
}

std::vector<TEquationTerm> SplitEquation(const std::string& text) {
  std::vector<TEquationTerm> terms;
  if (text.empty()) return terms;
  const int length = static_cast<int>(text.size());
  int start = 0;
  int side = 1;
  auto piece = [&text](int from, int end) {  // positions from..end - 1, 1-based
    // Start is 0 for the first component. A separator at the very beginning gives end 1, hence an
    // empty component, which is still listed.
    from = std::max(from, 1);
    if (end <= from) return std::string();
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(end - from));
  };
  for (;;) {
    const int d = FindFrom(start, text, " + ");
    // "->" separates the sides as "=" does; the earlier of the two ends the component.
    const int equals = FindFrom(start, text, " = ");
    const int arrow = FindFrom(start, text, " -> ");
    // 0 means absent, so a plain minimum would pick the separator that is missing.
    const int e = equals == 0 ? arrow : arrow == 0 ? equals : std::min(equals, arrow);
    const int separatorLength = e != 0 && e == arrow ? 4 : 3;
    bool found = true;
    bool endedAtSide = false;
    std::string component;
    if (d > 0 && (e == 0 || e > d)) {
      component = piece(start, d);
      // Start moves to the closing blank of the separator, which may also open the next one. In "A
      // + B = C" d is 2 and Start becomes 4, so the second component is " B" with its leading
      // blank.
      start = d + 2;
    } else if (e > 0) {
      component = piece(start, e);
      start = e + separatorLength - 1;
      endedAtSide = true;
    } else {
      component = piece(start, length + 1);
      start = length;
      found = false;
    }
    terms.push_back({component, side, endedAtSide});
    if (endedAtSide && side == 1) side = -1;
    if (!found) break;
  }
  return terms;
}

namespace {

/// An element, or one isotope of it written as such.
struct TQuantity {
  std::uint8_t Element = 0;
  std::uint8_t Isotope = 0;
  friend bool operator==(const TQuantity&, const TQuantity&) = default;
};

std::string ComponentName(std::size_t number, const std::string& text) {
  return "Component " + std::to_string(number) + " (" + QuotedForMessage(TrimBlanks(text)) + ")";
}

}  // namespace

TBalanceResult BalanceEquation(const std::string& equation) {
  TBalanceResult result;
  if (equation.empty()) return result;

  const std::vector<TEquationTerm> terms = SplitEquation(equation);
  if (static_cast<int>(terms.size()) > MaxEquationTerms) {
    result.Message = TooManyTermsMessage;
    return result;
  }
  if (std::count_if(terms.begin(), terms.end(), [](const TEquationTerm& t) { return t.EndsSide; }) > 1) {
    result.Message = TwoSeparatorsMessage;
    return result;
  }
  for (std::size_t k = 0; k < terms.size(); ++k) {
    TComponent component;
    std::string error;
    if (!ParseComponent(terms[k].Text, component, error)) {
      // Components read before the refused one are dropped again, so the result holds the message
      // alone.
      result = TBalanceResult();
      result.Message = ComponentName(k + 1, terms[k].Text) + ": " + error + ".";
      return result;
    }
    result.ComponentTexts.push_back(ComponentToText(component));
    result.Components.push_back(std::move(component));
  }

  std::vector<TQuantity> quantities;
  std::vector<std::uint8_t> elements;
  bool charged = false;
  for (const TComponent& component : result.Components) {
    charged = charged || component.Charge != 0;
    for (const TComponentAtoms& atoms : component.Atoms) {
      const TQuantity quantity{atoms.Element, atoms.Isotope};
      if (std::find(quantities.begin(), quantities.end(), quantity) == quantities.end()) quantities.push_back(quantity);
      // Elements are gathered apart from the quantities because the limit counts an element once,
      // however many isotopes of it appear.
      if (std::find(elements.begin(), elements.end(), atoms.Element) == elements.end())
        elements.push_back(atoms.Element);
    }
  }
  if (static_cast<int>(elements.size()) > MaxEquationElements) {
    result.Message = TooManyElementsMessage;
    return result;
  }

  // One equation per quantity: what the left side holds equals what the right side holds.
  std::vector<std::vector<std::int64_t>> rows;
  // Amounts on the right enter negated, so balancing means that each row sums to 0. "H2 + O2 =
  // H2O" gives 2 0 -2 for H and 0 2 -1 for O, solved by 2 1 2.
  for (const TQuantity& quantity : quantities) {
    std::vector<std::int64_t> row;
    for (std::size_t k = 0; k < terms.size(); ++k)
      row.push_back(terms[k].Side * result.Components[k].AmountOf(quantity.Element, quantity.Isotope));
    rows.push_back(std::move(row));
  }
  // Charge is balanced like one more quantity, with its own sign times that of the side.
  if (charged) {
    std::vector<std::int64_t> row;
    for (std::size_t k = 0; k < terms.size(); ++k) row.push_back(terms[k].Side * result.Components[k].Charge);
    rows.push_back(std::move(row));
  }

  std::vector<std::int64_t> coefficients;
  switch (SmallestWholeSolution(rows, static_cast<int>(terms.size()), coefficients)) {
    case TWholeSolution::Found:
      result.Coefficients = std::move(coefficients);
      for (std::int64_t c : result.Coefficients) result.CoefficientTexts.push_back(std::to_string(c));
      break;
    case TWholeSolution::NotUnique:
      result.Message = EquationNotSolvable;
      break;
    case TWholeSolution::TooLarge:
      result.Message = CoefficientsTooLargeMessage;
      break;
  }
  return result;
}

}  // namespace kelsor
