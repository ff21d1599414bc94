/*
 * Turns the text of one component into atom counts and a charge, and back into text. The parser
 * moves one position through the text: a leading number is passed over, ParseSequence collects
 * elements and nested groups, and ParseCharge takes what is left. Add merges repeated elements, so
 * AmountOf can stop at its first match. A fault is stored where it is found and handed out by
 * Parse. Symbols are looked up in the element table, which has to be loaded first.
 */
#include "equation/component.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "chem/element_table.h"
#include "chem/line_source.h"
#include "chem/quoted_text.h"

namespace kelsor {
namespace {

constexpr std::uint8_t Deuterium = 2;
constexpr std::uint8_t LastElement = 118;

// Plain ASCII ranges: unlike the <cctype> functions they ignore the locale and accept negative
// char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

/// Reads one component from left to right; the first fault found is the one reported.
class TComponentParser {
 public:
  // Keeps only a view, so the text must outlive the parser.
  explicit TComponentParser(std::string_view text) : text_(text) {}

  // After a failure the component may hold the atoms read before the fault.
  bool Parse(TComponent& component, std::string& error) {
    component = TComponent();
    // A leading number is a coefficient written by the user; the balance finds its own.
    while (AtDigit()) ++pos_;
    SkipBlanks();
    if (AtEnd()) return Fail(error, "it holds no formula");
    // The test looks one character ahead so that "eu" is still read as an element. A bare "e" also
    // passes as an electron here, and is then refused below because its charge is 0.
    const bool electron = text_[pos_] == 'e' && (pos_ + 1 == text_.size() || IsChargeStart(text_[pos_ + 1]));
    if (electron) {
      ++pos_;
    } else if (!ParseSequence(component.Atoms, '\0')) {
      return Fail(error, fault_);
    }
    // ParseSequence stops without a fault only at the end or before a charge, so ParseCharge
    // starts on a sign or "^".
    if (!AtEnd() && !ParseCharge(component.Charge)) return Fail(error, fault_);
    if (electron && component.Charge != -1) return Fail(error, "an electron is written \"e-\"");
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string fault_;

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool AtDigit() const { return !AtEnd() && IsDigit(text_[pos_]); }
  static bool IsChargeStart(char c) { return IsSign(c) || c == '^'; }
  void SkipBlanks() {
    while (!AtEnd() && text_[pos_] == ' ') ++pos_;
  }
  static bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
  }
  // Keeps the first reason given and answers false, so a caller can return it directly.
  bool Fault(std::string why) {
    if (fault_.empty()) fault_ = std::move(why);
    return false;
  }

  /// A run of digits; false when it is larger than MaxComponentAmount.
  bool ReadNumber(std::int64_t& value, const char* what) {
    const std::size_t start = pos_;
    value = 0;
    bool tooLarge = false;
    for (; AtDigit(); ++pos_) {
      value = value * 10 + (text_[pos_] - '0');
      // Starting again from 0 keeps a long run of digits from overflowing, while the loop goes on
      // so that the message quotes the whole number. For "12345678" the limit is passed at
      // 1234567; 1000000 itself is still accepted.
      if (value > MaxComponentAmount) {
        tooLarge = true;
        value = 0;
      }
    }
    if (tooLarge)
      return Fault(std::string(what) + " " + std::string(text_.substr(start, pos_ - start)) + " is above " +
                   std::to_string(MaxComponentAmount));
    return true;
  }

  // Merges by element and isotope, so "CH3COOH" becomes C 2, H 4, O 2, while D stays apart from H.
  // An amount from a group is at most 1000000 times 1000000, which fits the 64-bit sum before the
  // limit is checked.
  bool Add(std::vector<TComponentAtoms>& atoms, std::uint8_t element, std::uint8_t isotope, std::int64_t amount) {
    for (TComponentAtoms& entry : atoms) {
      if (entry.Element != element || entry.Isotope != isotope) continue;
      entry.Amount += amount;
      return entry.Amount <= MaxComponentAmount || TooManyAtoms(element);
    }
    atoms.push_back({element, isotope, amount});
    return amount <= MaxComponentAmount || TooManyAtoms(element);
  }
  bool TooManyAtoms(std::uint8_t element) {
    return Fault("it holds more than " + std::to_string(MaxComponentAmount) + " atoms of " + ElementToSymbol(element));
  }

  /// Elements and groups up to Close (not taken), or up to a charge or the end when Close is 0.
  bool ParseSequence(std::vector<TComponentAtoms>& atoms, char close) {
    for (;;) {
      SkipBlanks();
      if (AtEnd()) {
        if (close != '\0') return Fault(std::string("a \"") + (close == ')' ? '(' : '[') + "\" has no \"" + close + "\"");
        return true;
      }
      const char c = text_[pos_];
      if (c == close) return true;
      if (c == '(' || c == '[') {
        ++pos_;
        // The group is collected apart so that its count multiplies nothing outside it: "Ca(OH)2"
        // collects O 1 and H 1, then adds 2 of each to the Ca. The inner call leaves the closing
        // bracket for this level to step over. A count must follow the bracket directly, without a
        // blank.
        std::vector<TComponentAtoms> group;
        if (!ParseSequence(group, c == '(' ? ')' : ']')) return false;
        ++pos_;
        std::int64_t factor = 1;
        if (AtDigit() && !ReadNumber(factor, "the count")) return false;
        for (const TComponentAtoms& entry : group)
          if (!Add(atoms, entry.Element, entry.Isotope, entry.Amount * factor)) return false;
        continue;
      }
      if (c == ')' || c == ']') return Fault(std::string("a \"") + c + "\" has no \"" + (c == ')' ? '(' : '[') + "\"");
      if (IsUpper(c) || IsLower(c)) {
        if (!ParseElement(atoms)) return false;
        continue;
      }
      if (IsChargeStart(c)) {
        if (close != '\0') return Fault("a charge stands at the end of the component, not inside a group");
        return true;
      }
      if (c == '=') return Fault("\"=\" separates the sides with a blank on each side");
      return Fault("the character \"" + EscapedForMessage(std::string(1, c)) + "\" is not part of a formula");
    }
  }

  bool ParseElement(std::vector<TComponentAtoms>& atoms) {
    std::string symbol(1, static_cast<char>(IsLower(text_[pos_]) ? text_[pos_] - 'a' + 'A' : text_[pos_]));
    ++pos_;
    // A lower-case letter always joins the symbol before it: "CO" is carbon and oxygen, "Co" is
    // cobalt, and "hcl" fails on "Hc".
    if (!AtEnd() && IsLower(text_[pos_])) symbol += text_[pos_++];
    std::uint8_t isotope = 0;
    if (symbol == "D") {
      symbol = "H";
      isotope = Deuterium;
    } else if (symbol == "I") {
      symbol = "J";  // the table's symbol of iodine
    }
    const std::uint8_t element = SymbolToElement(symbol);
    if (element == 0 || element > LastElement)
      return Fault("\"" + std::string(text_.substr(pos_ - symbol.size(), symbol.size())) + "\" is not an element");
    std::int64_t count = 1;
    if (AtDigit() && !ReadNumber(count, "the count")) return false;
    return Add(atoms, element, isotope, count);
  }

  /// "+", "-", "+3", "-2" or "^", magnitude, sign, up to the end of the text.
  bool ParseCharge(std::int64_t& charge) {
    const std::string ambiguous =
        "a sign right after a count is ambiguous: write the charge after \"^\", as in \"Fe^3+\" or \"NH4^+\", or "
        "the sign before its magnitude, as in \"Fe+3\"";
    std::int64_t magnitude = 1;
    int sign = 0;
    if (text_[pos_] == '^') {
      ++pos_;
      if (AtDigit() && !ReadNumber(magnitude, "the charge")) return false;
      if (AtEnd() || !IsSign(text_[pos_])) return Fault("a charge after \"^\" ends with its sign, as in \"Fe^3+\"");
      sign = text_[pos_++] == '+' ? 1 : -1;
    } else {
      // Looked up before the position moves on; the text may begin with a sign, hence the test for
      // 0. "NH4+" is refused as ambiguous, "SO4-2" gives -2, and "H2+O2" gets past the ambiguity
      // test, since text follows the sign, to the message about "+" inside a component.
      const bool afterCount = pos_ > 0 && IsDigit(text_[pos_ - 1]);
      const char written = text_[pos_];
      sign = text_[pos_++] == '+' ? 1 : -1;
      if (AtDigit()) {
        if (!ReadNumber(magnitude, "the charge")) return false;
      } else if (afterCount && AtEnd()) {
        return Fault(ambiguous);
      }
      if (!AtEnd() && written == '+')
        return Fault("\"+\" inside a component: components are separated by \" + \" with a blank on each side");
      if (!AtEnd() && written == '-' && text_[pos_] == '>')
        return Fault("\"->\" separates the sides with a blank on each side");
    }
    if (!AtEnd()) return Fault("a charge stands at the end of the component");
    charge = sign * magnitude;
    return true;
  }
};

}  // namespace

std::int64_t TComponent::AmountOf(std::uint8_t element, std::uint8_t isotope) const {
  for (const TComponentAtoms& entry : Atoms)
    if (entry.Element == element && entry.Isotope == isotope) return entry.Amount;
  return 0;
}

bool ParseComponent(const std::string& text, TComponent& component, std::string& error) {
  // Needs a name of its own: the parser only views it.
  const std::string trimmed = TrimBlanks(text);
  return TComponentParser(trimmed).Parse(component, error);
}

std::string ComponentToText(const TComponent& component) {
  std::string text;
  for (const TComponentAtoms& entry : component.Atoms) {
    // A count written as 0, as in "H0", is stored but not shown.
    if (entry.Amount == 0) continue;
    if (!text.empty()) text += ' ';
    if (entry.Isotope != 0) text += std::to_string(entry.Isotope);
    text += ElementToSymbol(entry.Element) + std::to_string(entry.Amount);
  }
  if (component.Charge != 0) {
    // A charge without atom entries is written as the electron.
    if (component.Atoms.empty()) text += 'e';
    const std::int64_t magnitude = component.Charge < 0 ? -component.Charge : component.Charge;
    text += '^';
    if (magnitude != 1) text += std::to_string(magnitude);
    text += component.Charge < 0 ? '-' : '+';
  }
  return text;
}

}  // namespace kelsor
