#include "chem/formula.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "chem/element_table.h"
#include "chem/kelsor_exception.h"
#include "chem/scanning.h"

namespace kelsor {
namespace {

constexpr int MaxAmount = 255;
constexpr std::uint8_t Hydrogen = 1;
// Digit runs saturate here: far above any amount that fits, far below overflow.
constexpr std::int64_t DigitRunLimit = 1'000'000'000;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

/// Reads the run of digits at Pos and leaves Pos after it.
std::int64_t ReadDigits(std::string_view text, std::size_t& pos) {
  std::int64_t value = 0;
  while (pos < text.size() && IsAsciiDigit(text[pos])) {
    if (value < DigitRunLimit) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value < DigitRunLimit ? value : DigitRunLimit;
}

[[noreturn]] void TooManyEntries() {
  throw EKelsorException(FormatMessage("Formula too large: more than %d element entries.", MaxFormulaEntries));
}

std::uint8_t CheckedAmount(std::int64_t amount) {
  if (amount < 0 || amount > MaxAmount)
    throw EKelsorException(FormatMessage("Formula too large: an amount is above %d.", MaxAmount));
  return static_cast<std::uint8_t>(amount);
}

/// Index of the first entry with exactly this element byte and isotope; -1 when there is none.
int FindEntry(const TFormula& formula, std::uint8_t element, std::uint8_t isotope) {
  for (int i = 0; i < formula.EntryCount; ++i)
    if (formula.Elements[i] == element && formula.Isotopes[i] == isotope) return i;
  return -1;
}

void AppendEntry(TFormula& formula, std::uint8_t element, std::int64_t amount, std::uint8_t isotope) {
  if (formula.EntryCount >= MaxFormulaEntries) TooManyEntries();
  const int i = formula.EntryCount;
  formula.Elements[i] = element;
  formula.Amounts[i] = CheckedAmount(amount);
  formula.Isotopes[i] = isotope;
  ++formula.EntryCount;
}

void ParseInto(TFormula& formula, std::string_view text) {
  std::uint8_t pendingIsotope = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = AsciiUpper(text[pos]);
    if (c == '(') {
      const std::size_t close = text.find(')', pos + 1);
      if (close == std::string_view::npos) {
        ++pos;
        continue;
      }
      TFormula group;
      ParseInto(group, text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
      const std::int64_t factor = (pos < text.size() && IsAsciiDigit(text[pos])) ? ReadDigits(text, pos) : 1;
      AddFormula(formula, group, static_cast<int>(factor));
      continue;
    }
    if (!IsUpper(c)) {
      ++pos;
      continue;
    }

    // A "(" also ends a one-letter symbol, so that 'C(CH3)4' reads as chemists mean it.
    std::string symbol(1, c);
    const bool oneLetter = pos + 1 >= text.size() || IsUpper(text[pos + 1]) || text[pos + 1] == ' ' ||
                           IsAsciiDigit(text[pos + 1]) || text[pos + 1] == '(';
    if (oneLetter) {
      pos += 1;
      if (c == 'D') {
        symbol = "H";
        pendingIsotope = 2;
      } else if (c == 'I') {
        symbol = "J";
      }
    } else {
      symbol += text[pos + 1];
      pos += 2;
    }
    const std::uint8_t element = SymbolToElement(symbol);

    // The count is a plain run of digits: 'C2Eu' is two carbons and one europium.
    std::int64_t amount = 1;
    std::int64_t bound = 0;
    if (pos < text.size() && IsAsciiDigit(text[pos])) {
      amount = ReadDigits(text, pos);
      if (pos + 1 < text.size() && text[pos] == '-' && IsAsciiDigit(text[pos + 1])) {
        ++pos;
        bound = ReadDigits(text, pos);
        if (bound < amount) std::swap(amount, bound);
      }
    }

    // 'C513C': a count above 99 (128 for hydrogen) carries the next element's isotope in its last two digits.
    std::uint8_t nextIsotope = 0;
    if (amount > (element == Hydrogen ? 128 : 99)) {
      nextIsotope = static_cast<std::uint8_t>(amount % 100);
      amount /= 100;
    }

    if (element != 0) {
      const int found = FindEntry(formula, element, pendingIsotope);
      if (found >= 0) {
        formula.Amounts[found] = CheckedAmount(formula.Amounts[found] + amount);
      } else {
        AppendEntry(formula, element, amount, pendingIsotope);
        if (bound > 0) AppendEntry(formula, element | RangeUpperBound, bound, pendingIsotope);
      }
    }
    pendingIsotope = nextIsotope;
  }
}

}  // namespace

TFormula TFormula::CreateFromText(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  TFormula formula;
  ParseInto(formula, std::string_view(text).substr(first, last - first));
  return formula;
}

std::string FormulaToText(const TFormula& formula) {
  std::string text;
  for (int i = 0; i < formula.EntryCount; ++i) {
    if (formula.Amounts[i] == 0) continue;
    if (formula.Elements[i] & RangeUpperBound) {
      // The bound continues the entry before it: 'C2 ' becomes 'C2-5 '. Its isotope was already written there.
      if (!text.empty()) text.pop_back();
      text += '-';
    } else {
      if (formula.Isotopes[i] != 0) text += std::to_string(formula.Isotopes[i]);
      text += ElementToSymbol(formula.Elements[i]);
    }
    text += std::to_string(formula.Amounts[i]);
    text += ' ';
  }
  if (!text.empty()) text.pop_back();
  return text;
}

void AddFormula(TFormula& formula, const TFormula& other, int factor) {
  // Work on a copy so that a formula too large for the fields is left unchanged.
  TFormula sum = formula;
  for (int i = 0; i < other.EntryCount; ++i) {
    const std::int64_t amount = std::int64_t{other.Amounts[i]} * factor;
    const int found = FindEntry(sum, other.Elements[i], other.Isotopes[i]);
    if (found >= 0)
      sum.Amounts[found] = CheckedAmount(sum.Amounts[found] + amount);
    else
      AppendEntry(sum, other.Elements[i], amount, other.Isotopes[i]);
  }
  formula = sum;
}

int AmountOf(const TFormula& formula, std::uint8_t element) {
  int total = 0;
  for (int i = 0; i < formula.EntryCount; ++i)
    if (formula.Elements[i] == element) total += formula.Amounts[i];
  return total;
}

}  // namespace kelsor

namespace kelsor {

std::string CompactFormulaText(const TFormula& formula) {
  std::string text;
  for (int i = 0; i < formula.EntryCount; ++i) {
    text += ElementToSymbol(formula.Elements[i] & 0x7F);
    if (formula.Amounts[i] != 1) text += std::to_string(formula.Amounts[i]);
  }
  return text;
}

}  // namespace kelsor
