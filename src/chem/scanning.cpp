#include "chem/scanning.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string_view>
#include <system_error>

#include "chem/line_source.h"

namespace kelsor {

namespace {

/// Powers of ten that a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common case without allocation or library call: an optional sign, then at most 15 digits
// with at most one decimal point among them (at least one digit), no exponent. Their digits form
// an integer below 2^53 and the point divides by an exact power of ten, so the one division is
// rounded once, to the nearest double, as the full conversion rounds the decimal value. False
// when the text is not of this form (the full conversion then decides).
bool ConvertPlainDecimal(std::string_view text, double& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t digits = 0;
  int digitCount = 0;
  int fractionDigits = 0;
  bool pointSeen = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsAsciiDigit(c)) {
      if (++digitCount > 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      fractionDigits += pointSeen;
    } else if (c == ScanDecimalPoint && !pointSeen && c != 'E') {
      pointSeen = true;
    } else {
      return false;
    }
  }
  if (digitCount == 0) return false;
  const double magnitude = static_cast<double>(digits) / ExactPowersOfTen[fractionDigits];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Converts the collected text of a scan: an optional sign, digits with at most
// one decimal point among them (at least one digit), then optionally "E", an
// optional sign and at least one digit. The grammar is checked here and the
// checked text, with "." as its point, goes to std::from_chars, which never
// looks at the locale. False for anything else and for a value out of range.
bool ConvertCollected(std::string_view text, double& value) {
  std::string plain;
  plain.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  int mantissaDigits = 0;
  bool pointSeen = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (IsAsciiDigit(text[i])) {
      plain += text[i];
      ++mantissaDigits;
    } else if (text[i] == ScanDecimalPoint && !pointSeen) {
      plain += '.';
      pointSeen = true;
    } else {
      return false;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size()) {
    plain += 'E';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    int exponentDigits = 0;
    for (; i < text.size(); ++i) {
      if (!IsAsciiDigit(text[i])) return false;
      plain += text[i];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return false;
  }
  double result = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), result,
                                         std::chars_format::general);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(result)) return false;
  value = result;
  return true;
}

}  // namespace

double ScanNumber(const std::string& text, std::uint8_t& numberKind, int& position) {
  const int length = static_cast<int>(text.size());
  if (position < 0) position = 0;  // a position before the line would read outside it
  // The characters of the number; a longer text than the buffer holds goes on in Overflow.
  char buffer[32];
  std::size_t used = 0;
  std::string overflow;
  bool digitSeen = false;
  bool stop = false;
  bool signAllowed = true;
  numberKind = NumberKindShort;

  while (position < length) {
    ++position;
    const char c = AsciiUpper(text[static_cast<std::size_t>(position - 1)]);
    bool taken = false;
    if (IsAsciiDigit(c)) {
      taken = true;
      digitSeen = true;
      signAllowed = false;
    } else if ((c == '+' || c == '-') && signAllowed) {
      taken = true;
    } else if (c == ScanDecimalPoint && numberKind == NumberKindShort) {
      taken = true;
    } else if (c == 'E' && digitSeen && position < length) {
      // An "E" counts only with something after it; at the end of the line it ends the number.
      taken = true;
      signAllowed = true;
      numberKind = NumberKindReal;
    }
    if (taken) {
      if (used < sizeof(buffer)) {
        buffer[used++] = c;
      } else {
        if (overflow.empty()) overflow.assign(buffer, used);
        overflow += c;
      }
    } else if (digitSeen) {
      stop = true;
    }
    if (c == ScanDecimalPoint) numberKind = NumberKindReal;
    if (stop) break;
  }

  const std::string_view collected = overflow.empty() ? std::string_view(buffer, used) : std::string_view(overflow);
  double value = 0;
  if (!ConvertPlainDecimal(collected, value) && !ConvertCollected(collected, value)) value = 0;
  if (!stop) ++position;

  const double magnitude = std::fabs(value);
  if (magnitude > 32767.0 && numberKind == NumberKindShort) numberKind = NumberKindLong;
  if (!(magnitude <= 2147483647.0)) numberKind = NumberKindReal;
  return value;
}

int ScanInt(const std::string& text, int& position) {
  std::uint8_t kind = 0;
  const double value = ScanNumber(text, kind, position);
  return kind == NumberKindShort ? static_cast<int>(std::lround(value)) : NoIntValue;
}

namespace {

/// A plain number of a fixed-column field: its digits read as one whole number, with how many
/// of them follow the decimal point.
struct TPlainColumnNumber {
  bool Negative = false;
  bool Point = false;
  std::uint64_t Digits = 0;
  int FractionDigits = 0;
};

/// Reads columns First..Last of Line when they hold nothing but blanks (Number stays 0), or
/// blanks, an optional sign, at most 15 digits with at most one decimal point after the first
/// digit, and then a blank or the end of the columns: the common fields of a structure file,
/// read without the full scanner. False for anything else.
bool ScanPlainColumns(std::string_view line, std::size_t first, std::size_t last, TPlainColumnNumber& number) {
  number = {};
  if (first < 1 || last < first) return false;
  if (line.size() < first) return true;
  const char* p = line.data() + (first - 1);
  const char* const end = line.data() + std::min(line.size(), last);
  while (p < end && *p == ' ') ++p;
  if (p == end) return true;
  if (*p == '+' || *p == '-') number.Negative = *p++ == '-';
  int digitCount = 0;
  for (; p < end && IsAsciiDigit(*p); ++p, ++digitCount)
    number.Digits = number.Digits * 10 + static_cast<std::uint64_t>(*p - '0');
  if (digitCount > 0 && p < end && *p == '.') {
    number.Point = true;
    for (++p; p < end && IsAsciiDigit(*p); ++p, ++digitCount, ++number.FractionDigits)
      number.Digits = number.Digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  // A blank after the digits ends the scan; anything else takes the full scanner.
  return digitCount > 0 && digitCount <= 15 && (p == end || *p == ' ');
}

}  // namespace

double ScanNumberInColumns(std::string_view line, std::size_t first, std::size_t last, std::uint8_t& numberKind) {
  TPlainColumnNumber number;
  if (ScanPlainColumns(line, first, last, number)) {
    const double magnitude = static_cast<double>(number.Digits) / ExactPowersOfTen[number.FractionDigits];
    numberKind = number.Point ? NumberKindReal : NumberKindShort;
    if (magnitude > 32767.0 && numberKind == NumberKindShort) numberKind = NumberKindLong;
    if (!(magnitude <= 2147483647.0)) numberKind = NumberKindReal;
    return number.Negative ? -magnitude : magnitude;
  }
  int position = 0;
  return ScanNumber(Columns(line, first, last), numberKind, position);
}

int ScanIntInColumns(std::string_view line, std::size_t first, std::size_t last) {
  // The common case answered as ScanNumberInColumns and ScanInt's rounding would answer it: a
  // decimal point makes a real number, more than 32767 a long one.
  TPlainColumnNumber number;
  if (ScanPlainColumns(line, first, last, number)) {
    if (number.Point || number.Digits > 32767) return NoIntValue;
    const int value = static_cast<int>(number.Digits);
    return number.Negative ? -value : value;
  }
  int position = 0;
  return ScanInt(Columns(line, first, last), position);
}

int ScanLong(const std::string& text, int& position) {
  std::uint8_t kind = 0;
  const double value = ScanNumber(text, kind, position);
  return (kind == NumberKindShort || kind == NumberKindLong) ? static_cast<int>(std::lround(value))
                                                             : NoLongValue;
}

void IntToText(int value, int width, std::string& text) {
  text = std::to_string(value);
  if (width > 0 && static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
}

std::string IntToText(int value, int width) {
  std::string text;
  IntToText(value, width, text);
  return text;
}

int SignOf(double x) {
  if (x > 0) return 1;
  if (x < 0) return -1;
  return 0;
}

int MillisecondsToday() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000) + static_cast<int>(millis);
}

}  // namespace kelsor
