#pragma once
// A molecular formula as a list of (element, amount, isotope) entries.

#include <cstdint>
#include <string>

namespace kelsor {

inline constexpr int MaxFormulaEntries = 29;
/// Bit 7 of an element code marks the upper bound of a range ('C2-5').
inline constexpr std::uint8_t RangeUpperBound = 0x80;

class TFormula {
 public:
  std::uint8_t EntryCount = 0;
  std::uint8_t Elements[MaxFormulaEntries] = {};  ///< Elements[i - 1] is entry i
  std::uint8_t Amounts[MaxFormulaEntries] = {};
  std::uint8_t Isotopes[MaxFormulaEntries] = {};

  TFormula() = default;
  /// Parses 'KMnO4', 'Ca(OH)2', 'C2-5H12', 'D2O' ...
  static TFormula CreateFromText(const std::string& text);
};

/// 'C1 H4', '13C1', 'C2-5 H12': entry order, every amount written.
std::string FormulaToText(const TFormula& formula);
/// "C6H6O": the formula with amounts of 1 left out and no isotopes.
std::string CompactFormulaText(const TFormula& formula);
/// Adds Factor times every entry of Other to Formula, merging equal element and isotope.
void AddFormula(TFormula& formula, const TFormula& other, int factor);
/// Sum of the amounts of the entries whose element byte equals Element.
int AmountOf(const TFormula& formula, std::uint8_t element);

}  // namespace kelsor
